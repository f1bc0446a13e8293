#pragma once

#include <QString>

class Database;

// No id is ever given a second time: the other tables, the PDF store and the
// accountant's files name companies, clients and documents by id, and keep
// naming them after they are deleted. A table keeps its next id in
// sqlite_sequence, which AUTOINCREMENT makes it consult.

// The largest id the table `table` of `schema` has or has had as far as the
// file tells: its own largest id and every id other tables' rows give for it
// (a column named after a table holds its ids). 0 when there is none.
qint64 largestIdNamed(Database &db, const QString &table, const QString &schema = QStringLiteral("main"));

// Makes the next id of `table` come after `id` too; a counter already past
// it stays.
void reserveIdsThrough(Database &db, const QString &table, qint64 id);

// The schema step for files written without AUTOINCREMENT, as the first
// releases' were: each table with an id is rebuilt with it, rows, indexes and
// triggers kept, and its next id comes after largestIdNamed.
void keepIdsUnique(Database &db);
