#pragma once

#include "storage/NamedRow.h"

#include <QList>
#include <QString>

class Database;

// An article of a company's catalogue: what it sells, as a line copies it.
// A row of the table article. A line takes a copy of the values, never a
// link: changing the catalogue changes no document already written.
struct Article {
    qint64 id = 0;
    qint64 entreprise = 0; // the company's id
    QString reference;
    QString description;
    QString unite = QStringLiteral("C62"); // UN/ECE Recommendation 20 code, as a line's
    qint64 prix_unitaire = 0; // cents excluding VAT, within 32 signed bits as the entry reads prices
    int taux_tva = 2000; // hundredths of a percent
    QString famille {}; // a free grouping ("Main d'œuvre", "Fournitures"), empty for none

    bool operator==(const Article &) const = default;
};

// The schema step that brings in the table. Its ids come from AUTOINCREMENT,
// so that an article deleted never lends its id to another.
void createArticleTable(Database &db);

// The company's articles, by reference in French order.
QList<Article> readArticles(Database &db, qint64 entreprise);
// The article of that id; an empty row when there is none.
Article readArticle(Database &db, qint64 id);
// The id of the company's article of that reference, 0 when there is none;
// the reference is looked up as it is stored.
qint64 articleIdOfReference(Database &db, qint64 entreprise, const QString &reference);

// Gives the new article's id.
qint64 insertArticle(Database &db, const Article &article);
// Writes everything of the article article.id but its company.
void updateArticle(Database &db, const Article &article);
void deleteArticle(Database &db, qint64 id);
