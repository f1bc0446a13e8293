#pragma once

#include <QString>

class Database;

// The PDF store: the folder PDF of the application folder holds one file per
// document, named after the document's id. dir ends with a separator.

// The file of document id in the store, whether it exists or not.
QString pdfPath(const QString &dir, qint64 id);

// Makes a copy of the file source the PDF of document id, replacing the one
// it had. The copy is written beside its place under a temporary name and
// takes the place only when whole, so a failed copy leaves the earlier PDF as
// it was. Creates the folder PDF when it is missing. Raises FileError.
void storePdf(const QString &source, const QString &dir, qint64 id);

// Makes the next document id of the open database come after the id of
// every PDF in the folder pdfFolderPath, so that a new document never takes
// the PDF of a deleted one; files of other names are left aside.
void reserveStoredPdfIds(Database &db, const QString &pdfFolderPath);
