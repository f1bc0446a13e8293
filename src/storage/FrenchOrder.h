#pragma once

#include <QString>

// The order in which a French reader looks names up: case and accents are
// ignored first ("abc" < "Acme" < "Élodie" < "zèbre" < "Zoo"), the names'
// own bytes then break ties, so that two different names never compare equal.

// The text that carries the first criterion: letters without their accents,
// in lower case, ligatures spelt out ("Œuvre" gives "oeuvre").
QString frenchSortKey(const QString &name);

// Negative, zero or positive as a comes before, with or after b.
int frenchCompare(const QString &a, const QString &b);
