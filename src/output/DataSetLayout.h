#pragma once

#include <QString>
#include <QStringList>

// What the data set is made of in the application folder, and the names the
// export, the import and the recovery of an interrupted import give to what
// they put beside it.

// The database of every company, and its two folders of files.
inline const QString databaseName = QStringLiteral("base.db");
inline const QString pdfFolder = QStringLiteral("PDF");
inline const QString logoFolder = QStringLiteral("logos");
// The files SQLite may keep beside the database.
inline const QStringList databaseCompanions { databaseName + QStringLiteral("-journal"),
    databaseName + QStringLiteral("-wal"), databaseName + QStringLiteral("-shm") };

// The folder of the PDF converter and the pages it converts.
inline const QString converterFolder = QStringLiteral("html2pdf");

// The staging folder of the export and the import.
inline const QString stagingFolder = QStringLiteral("EXPORT");

// The folder where an import keeps the data set it replaces, one archive per
// import named after this prefix, the date and the time.
inline const QString backupFolder = QStringLiteral("sauvegardes");
inline const QString backupPrefix = QStringLiteral("sauvegarde-");

// Every item an import leaves in the application folder while under way
// starts with importPrefix: the new items (importNewPrefix), the current ones
// set aside (importOldPrefix), the journal of the swap and the copy of an
// archive read from the staging folder.
inline const QString importPrefix = QStringLiteral(".import-");
inline const QString importNewPrefix = importPrefix + QStringLiteral("nouveau-");
inline const QString importOldPrefix = importPrefix + QStringLiteral("ancien-");
inline const QString importJournalName = importPrefix + QStringLiteral("journal");
inline const QString importArchiveCopy = importPrefix + QStringLiteral("archive-XXXXXX.zip");
// Lies in the application folder while an import fills the staging folder:
// found at a start, it says that the staging folder holds the remains of an
// import that was cut short.
inline const QString importUnpackingMark = importPrefix + QStringLiteral("depaquetage");
