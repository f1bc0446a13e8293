#pragma once

// File helpers the tests share: whole files read and written, the files of a
// folder tree or of an archive listed, and the data set of an application
// folder taken as bytes.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The bytes of the file, or "<absent>" when it cannot be read, so that a
// missing file never passes for an empty one.
QByteArray readFile(const QString &path);

// Writes the file whole, making its folders first; false when it cannot.
bool tryWriteFile(const QString &path, const QByteArray &bytes);

// The same for the set-up of a test: a file that cannot be written fails it.
void writeFile(const QString &path, const QByteArray &bytes);

// Every file under root, as relative paths, sorted; symbolic links included.
QStringList filesUnder(const QString &root);

// The entry names as libzip reads them, in archive order; "<unreadable>"
// alone when it cannot open the archive.
QStringList entryNames(const QString &zipFile);

// The same, sorted, to set beside a folder's files.
QStringList sortedEntryNames(const QString &zipFile);

// An archive entry exactly as given, name included; a link entry gets the
// unix kind of a symbolic link, its data being the target.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

// Adds the entries to the archive, which is made when missing.
void addRawEntries(const QString &zipFile, const QList<RawEntry> &entries);

// Writes an archive of exactly the entries, replacing any earlier file, to
// stand for one made elsewhere.
void writeRawArchive(const QString &zipFile, const QList<RawEntry> &entries);

// What a database holds, as text: its version, its schema and the rows of
// every table, sqlite_sequence included; two files holding the same read
// the same whatever their pages. A file that is no database reads as its
// bytes.
QByteArray databaseContent(const QString &file);

// The data set of the application folder `dir` (ending with "/") as files
// and their bytes: base.db (as its content), every file of PDF and logos,
// and a mark for each of the two folders that exists.
using DataSetSnapshot = QMap<QString, QByteArray>;

DataSetSnapshot dataSetSnapshot(const QString &dir);

// Leftovers of an import under way in the application folder, which a
// finished or refused import removes.
QStringList importLeftovers(const QString &dir);

Q_DECLARE_METATYPE(RawEntry)
