#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDevice;
class QIODevice;

// Folder and archive routines of the export and the import. They show no
// message of their own: ZipFolder and unZipFolder raise FileError, DelDir and
// CopyFolder answer with a boolean.

// Told the number of files written so far and their total.
using FileProgress = std::function<void(int done, int total)>;

// Packs every file under sourceFolder, at any depth, into the ZIP archive
// zipFile: one deflated entry per file, named by its path relative to
// sourceFolder with "/" between the parts, in UTF-8 with the language-encoding
// flag, with the file's modification time and unix mode; no folder entry, no
// comment. The archive is written beside zipFile under a temporary name and
// takes that name at the end, so a failure leaves an earlier zipFile as it was.
void ZipFolder(const QString &sourceFolder, const QString &zipFile, const FileProgress &progress = {});

// An entry of an archive, named by its parts, with the size it declares.
struct EntrySize {
    QStringList parts;
    quint64 size = 0;
};

// What an unpacking takes from an archive, and what it leaves of the disk.
struct UnzipBounds {
    // Whether the entry, named by its parts, is unpacked; all are when unset.
    std::function<bool(const QStringList &parts)> wanted;
    // Bytes of the disk that must stay free once the entries are unpacked.
    quint64 reserve = 0;
    // The bytes that the work after the unpacking writes to the same disk
    // while the unpacked files are still there (copies of them, say), told
    // the files wanted; none when unset.
    std::function<quint64(const QList<EntrySize> &files)> furtherWrites;
    // Called with the number of files unpacked so far and their total.
    FileProgress progress;
};

// Unpacks the archive zipFile under destFolder, replacing files of the same
// name; files the archive does not hold stay. Nothing is written outside
// destFolder: entries with an absolute name or a ".." part, and symbolic-link
// entries, are skipped, and an existing symbolic link is never followed. The
// sizes the archive declares for the entries wanted, with the further writes
// and the reserve, are checked against the free space before anything is
// written; a shortage raises FileError about disk space.
void unZipFolder(const QString &destFolder, const QString &zipFile, const UnzipBounds &bounds = {});

// Deletes the folder Dir with everything in it, for good. True when it is
// gone, including when it did not exist.
bool DelDir(const QString &Dir);

// Copies the folder FromFld with everything in it, replacing existing files.
// When ToFld does not exist it becomes the copy; when it is an existing folder
// the copy goes inside it under FromFld's own name. Surrounding blanks and a
// trailing delimiter of either argument are ignored. True on success.
bool CopyFolder(const QString &FromFld, const QString &ToFld);

// One file to store and its entry name ("/" between the parts).
struct ArchiveEntry {
    QString file;
    QString name;
};

// The regular files under folder, at any depth, named by their path relative
// to it, each name preceded by prefix (empty, or ending with "/"), sorted by
// name. A missing folder gives none.
QList<ArchiveEntry> folderEntries(const QString &folder, const QString &prefix = QString());

// How the entries' content is kept in an archive: deflated, as zip tools
// do, or stored as it is, which costs no more than a copy.
enum class Packing { Deflated, Stored };

// Writes the archive zipFile holding the given files, in the form ZipFolder
// writes, with the same replacement at the end. Entries of the same name
// raise FileError before anything is written.
void writeArchive(const QList<ArchiveEntry> &entries, const QString &zipFile,
    Packing packing = Packing::Deflated, const FileProgress &progress = {});

// Makes what was written to the file or folder `path` durable: a file's
// content, or a folder's list of names (new, renamed and removed entries).
// True on success.
bool syncToDisk(const QString &path);

// The same for every file and folder under `path`, `path` included; on
// Linux, one sync of the whole file system that holds it.
bool syncTreeToDisk(const QString &path);

// The same for a file open for writing, before it is closed or committed.
bool syncToDisk(QFileDevice &file);

// Writes all of data to device, going on after a partial write: that is how
// a full disk or a file-size limit first shows, and the next write then fails
// with the reason, in the device's errorString(). True when all was written.
bool writeFully(QIODevice &device, const char *data, qint64 size);
bool writeFully(QIODevice &device, const QByteArray &data);
