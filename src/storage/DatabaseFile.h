#pragma once

#include <QString>

class Database;

// Writes `target`, a new file, as a database of the program's own schema at
// the current version holding the rows of `source`, a base.db from elsewhere
// that is about to take the place of the program's. The source is only read:
// it must be an undamaged SQLite database (PRAGMA integrity_check) holding
// the program's five tables, whose last changes are in the file itself (no
// write-ahead log). A private copy of it, stripped of its triggers and views,
// is brought to the current version; its rows are then copied column by
// column, as the new schema names them, so that nothing of the source's
// schema (triggers, views, indexes, other tables) reaches the new file, and
// texts are cleaned as the store functions clean them (StoredText.h). Every
// number, ids included, must be within the program's bounds
// (NumberBounds.h), and every text within the length its field takes
// (StoredText.h); the next id given in each table comes after every id
// seen, the source's own counters included. Gives an empty
// text once the target is complete, or what is wrong, in French, with no
// target left. The private copy is the file `target` + "-source", gone
// afterwards. Raises NewerSchemaError, writing nothing, for a file of a
// later version than the program's.
QString rebuildDatabaseFile(const QString &source, const QString &target);

// Writes every committed change of the open database into the new file
// `target`, whatever the journal mode: a consistent copy for an archive.
// Raises DatabaseError.
void copyDatabaseInto(Database &db, const QString &target);
