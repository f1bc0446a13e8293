#pragma once

#include <QString>

// The folder of the given executable file, resolved to its real path and
// ending with exactly one separator.
QString applicationFolder(const QString &executableFile);
