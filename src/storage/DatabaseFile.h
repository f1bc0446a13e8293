#pragma once

#include <QString>

// Makes `file`, a base.db that is about to take the place of the program's,
// ready for use: it must be an undamaged SQLite database holding the
// program's five tables, and is then brought to the current schema version
// (Schema.h). Gives an empty text once the file is ready, or what is wrong
// with it, in French, leaving it untouched. Raises NewerSchemaError, leaving
// it untouched too, for a file of a later version than the program's.
QString prepareDatabaseFile(const QString &file);
