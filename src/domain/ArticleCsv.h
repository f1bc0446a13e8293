#pragma once

#include "domain/Outcome.h"
#include "storage/Articles.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Database;

// A catalogue as a spreadsheet opens and saves it: UTF-8, fields separated
// by ';', decimal commas, a header line naming the columns, fields holding
// a ';', a quote or a line break between double quotes.

// The columns, in their order, as the header names them.
QStringList articleCsvColumns();

// The articles of the file, or the French reason the first bad value makes
// it refused, naming its line and column; a file with one such value gives
// no article at all.
struct ArticleCsv {
    QList<Article> articles;
    QString error;
};
ArticleCsv readArticleCsv(const QByteArray &bytes);

QByteArray writeArticleCsv(const QList<Article> &articles);

// The file read and imported into the company's catalogue (importArticles),
// or refused as a whole.
Outcome importArticleFile(Database &db, qint64 entreprise, const QString &path);
// The company's catalogue written to the file, replaced whole or not at all;
// refused for a file of the application folder `dir` (output/ExportTarget.h).
Outcome exportArticleFile(Database &db, const QString &dir, qint64 entreprise, const QString &path);
