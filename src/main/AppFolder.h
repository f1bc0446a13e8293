#pragma once

#include <QString>

// The folder of the given executable file, resolved to its real path and
// ending with exactly one separator.
QString applicationFolder(const QString &executableFile);

// The folder that holds the program's data (base.db, logos, PDF, html2pdf...),
// ending with exactly one separator.
//
// A program installed as a system package, whose converter lies in
// <executable's folder>/../share/korvane/html2pdf, cannot keep its data
// beside itself: it keeps it in userDataFolder, even when run by a user who
// could write into the system's folders. That folder is created when missing,
// and each file of the installed converter is copied into its html2pdf folder
// when the copy there is missing or differs, so that an upgrade of the package
// reaches it. Any other program keeps everything beside its executable, as a
// portable folder does, even when that folder cannot be written: its data is
// there, and the failing writes say so rather than a second, empty data folder
// silently taking its place. Failures are not reported here: the database and
// the converter report them when they are used.
QString prepareApplicationFolder(const QString &executableFile, const QString &userDataFolder);

// The same with the user's data folder of the running application
// (~/.local/share/Korvane).
QString prepareApplicationFolder(const QString &executableFile);
