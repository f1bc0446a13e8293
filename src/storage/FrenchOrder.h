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

// frenchCompare on two UTF-8 texts, as SQLite hands them to a collation.
// Names in plain ASCII, the usual case, are compared without conversion.
int frenchCompareUtf8(const char *a, int aLength, const char *b, int bLength);

// The collation the program registers on each of its connections, so that
// "ORDER BY nom COLLATE francais" lists names in this order.
inline constexpr char frenchCollation[] = "francais";
