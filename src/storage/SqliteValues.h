#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;
struct sqlite3_value;

// The one mapping between the program's values and the engine's. Read back,
// integer columns are qlonglong, real ones double, texts QString, blobs
// QByteArray, and no value a null QString. Bound, a null text or byte array
// and an invalid date or time are no value, numbers keep their kind and every
// other value goes as its text.

// A table or column name as a quoted identifier. Names come from the
// program's own schema or from the engine's catalogue, never from a value: a
// name cannot be a bound parameter.
QString quotedIdentifier(QString name);

// SQLite's status of the binding.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);
QVariant readValue(sqlite3_value *value);
// Whether the value is the text `known`, told without building a string
// when it is plain ASCII.
bool isSameText(sqlite3_value *value, const QString &known);
