#pragma once

#include <QString>

class Database;

// Every number the program's tables hold is a whole number within the
// bounds the program states (storage/Bounds.h): ids,
// amounts, quantities and rates, and any other number column within the
// 32 bits the rows read it in. A real, an infinity, a text or a number out of
// bounds would otherwise print as an absurd figure, or stop every addition.
// No value is allowed but for a row's own id.

// The first value of `schema` ("main", or an attached database) out of
// bounds, as a French sentence naming its table, its row (by position, from
// 1) and its column; the empty text when there is none. The counters of the
// next ids and the amount of each line (quantity × price) are looked at too.
QString numberProblem(Database &db, const QString &schema = QStringLiteral("main"));

// Raises DatabaseError telling numberProblem when there is one: the schema
// step of version 6, and the import's check of the file it adopts.
void checkStoredNumbers(Database &db);
