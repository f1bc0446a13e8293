#pragma once

#include "storage/Text.h"

#include <QString>
#include <QStringList>

struct sqlite3;
class Database;

// Every text the tables hold is kept cleaned (cleanText): by the store
// functions as they write, by the import as it copies rows in, and, for
// files written before, by the schema step below. A value looked up by name
// is cleaned the same way, so that it finds the row it was written as.

// Whether the column holds several lines: the addresses, a line's reference
// and description (typed in fields of several lines) and the additional
// information of a document. Every other text column holds one.
TextLines linesOf(const QString &table, const QString &column);

// The most characters the column takes (storage/Bounds.h), after the kind of
// field it is typed in.
int maxTextLength(const QString &table, const QString &column);

// The number of characters of the text, as the engine's length() counts
// them: a character beyond U+FFFF is one.
qsizetype characterCount(const QString &text);

// Raises DatabaseError naming the table, the row (by position, from 1) and
// the column of the first text longer than its column takes: the import's
// check of the file it adopts.
void checkTextLengths(Database &db);

// `text` as the column keeps it.
QString storedText(const QString &table, const QString &column, const QString &text);

// The columns of the table that the schema declares TEXT; `schema` names an
// attached database ("main" by default).
QStringList textColumnsOf(Database &db, const QString &table, const QString &schema = QStringLiteral("main"));

// The SQL expression that gives the value of `quotedColumn` (a quoted
// identifier, or a longer expression) as the column keeps it: a text
// cleaned, any other value as it is. Uses the function that
// registerTextCleaning makes.
QString cleanedColumnSql(const QString &table, const QString &column, const QString &quotedColumn);

// Makes that SQL function on the connection.
void registerTextCleaning(sqlite3 *handle);

// The schema step that cleans every text already stored, in every table;
// rows that need nothing are not written.
void cleanStoredTexts(Database &db);
