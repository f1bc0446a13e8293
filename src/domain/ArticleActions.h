#pragma once

#include "domain/Outcome.h"
#include "storage/Articles.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The rules of a company's catalogue. A reference names one article of the
// company: the completer, the chooser and the import find articles by it.

// A price typed in euros excluding VAT: digits with at most two decimals
// after a comma (or a point), an optional leading minus (a discount), blanks
// around ignored, within the 32 signed bits of cents a line's price is read
// in. None otherwise, and *refusal then says why.
std::optional<qint64> articlePrice(const QString &text, QString *refusal);

// A VAT rate typed as a percentage ("20", "5,5", "5.5 %"): one of the rates
// a line may carry (domain/Amounts.h), in hundredths. None otherwise.
std::optional<int> articleVatRate(const QString &text, QString *refusal);

// A unit by its code ("HUR") or its caption ("heure"), case and accents
// ignored: the unit's code. None for a unit a line cannot be counted in.
std::optional<QString> articleUnit(const QString &text, QString *refusal);

// The caption of a unit's code, the code itself for one the program does not know.
QString unitCaption(const QString &code);

// Why the article cannot be stored as it is, the reference looked up in its
// company apart from the article article.id: a missing reference or
// description, a reference another article has, a text longer than its
// field takes, a rate or unit a line cannot carry. Empty when it can.
QString articleRefusal(Database &db, const Article &article);

// Adds the article to its company (article.entreprise); done with its id.
Outcome addArticle(Database &db, const Article &article);
// Writes the article article.id, all but its company.
Outcome modifyArticle(Database &db, const Article &article);
Outcome removeArticle(Database &db, qint64 id);

// Stores the articles read from a file into the company's catalogue, in one
// transaction: an article whose reference the catalogue has takes its
// place, the others are added. Refused as a whole, with nothing written,
// when one of them is; the report says how many were added and replaced.
Outcome importArticles(Database &db, qint64 entreprise, const QList<Article> &articles);
