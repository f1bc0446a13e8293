#pragma once

#include "domain/Outcome.h"
#include "storage/Articles.h"

#include <QList>

class Database;

// Adds to the document one line per article, in the order given, after its
// other lines: each a copy of the article's reference, description, unit,
// price and rate, for a quantity of 1. The line keeps its copy whatever
// becomes of the article. Refused when the document is gone.
Outcome addArticleLines(Database &db, qint64 documentId, const QList<Article> &articles);
