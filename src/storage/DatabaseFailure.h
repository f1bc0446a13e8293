#pragma once

#include <QString>

// The text of a failed statement: the engine's own text, preceded, for the
// failures a user can do something about (a full disk, a folder or base.db
// that may not be written), by what they mean. `resultCode` is SQLite's
// result code, primary or extended.
QString databaseFailureText(int resultCode, const QString &engineText);
