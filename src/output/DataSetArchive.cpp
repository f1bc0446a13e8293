#include "output/DataSetArchive.h"

#include "output/DataSetLayout.h"
#include "output/ExportTarget.h"
#include "output/FilePaths.h"
#include "output/FolderUtils.h"
#include "output/ImportRecovery.h"
#include "storage/Database.h"
#include "storage/DatabaseFile.h"
#include "storage/Errors.h"
#include "storage/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>

namespace fs = std::filesystem;

namespace {

bool isFolder(const QString &path)
{
    std::error_code ec;
    return fs::is_directory(toPath(path), ec);
}

void copyFile(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::copy_file(toPath(from), toPath(to), fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw FileError(QStringLiteral("Impossible de copier %1 vers %2 : %3")
                            .arg(quoted(from), quoted(to), systemText(ec)));
}

void copyFolder(const QString &from, const QString &to)
{
    if (!CopyFolder(from, to))
        throw FileError(
            QStringLiteral("Impossible de copier le dossier %1 vers %2").arg(quoted(from), quoted(to)));
}

// Puts an unpacked folder in its prepared place: a rename, since the staging
// folder lies in the application folder; a copy where no rename can be made
// (the staging folder on a file system of its own).
void moveFolder(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::rename(toPath(from), toPath(to), ec);
    if (ec)
        copyFolder(from, to);
}

// The archive file is read after EXPORT has been emptied; one that lies in
// EXPORT is read from a copy.
bool liesIn(const QString &file, const QString &folder)
{
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(toPath(file), ec);
    const fs::path realFolder = fs::weakly_canonical(toPath(folder), ec);
    if (ec)
        return false;
    return isWithin(real, realFolder);
}

// The bytes of the data set in place: what its backup archive holds, stored
// as it is.
quint64 dataSetSize(const QString &dir)
{
    QList<ArchiveEntry> files = folderEntries(dir + pdfFolder) + folderEntries(dir + logoFolder);
    files.append({ dir + databaseName, databaseName });
    quint64 size = 0;
    for (const ArchiveEntry &file : std::as_const(files))
        size += quint64(std::max<qint64>(0, QFileInfo(file.file).size()));
    return size;
}

// What the import writes while the unpacked files (N bytes, base.db D of
// them) are in EXPORT: the private copy of base.db and the database rebuilt
// from it (2 D), then PDF and logos beside the new database (N in all,
// should they have to be copied rather than moved); and, once EXPORT is emptied, the backup of the data set
// in place (C) while the N bytes of the new one wait beside it. The larger of N, 2 D and C comes on top of
// the unpacked files; C only when the folder of backups lies on the same file system.
quint64 importWrites(const QString &dir, const QList<EntrySize> &files)
{
    constexpr quint64 most = std::numeric_limits<quint64>::max();
    quint64 unpacked = 0;
    quint64 database = 0;
    for (const EntrySize &file : files) {
        unpacked = file.size > most - unpacked ? most : unpacked + file.size;
        if (file.parts == QStringList { databaseName })
            database = std::max(database, file.size);
    }
    quint64 writes = std::max(unpacked, database > most / 2 ? most : 2 * database);
    const QString backups = dir + backupFolder;
    if (!exists(backups) || QStorageInfo(backups).device() == QStorageInfo(dir).device())
        writes = std::max(writes, dataSetSize(dir));
    return writes;
}

// Only what makes a data set is unpacked, and never so much that the disk
// would be left without room for every copy the import makes and for the
// program's own work.
UnzipBounds importBounds(const QString &dir, const std::function<void(int, int)> &progress)
{
    UnzipBounds bounds;
    // Entries under a base.db folder are taken too, so that such an archive
    // is refused for what it is.
    bounds.wanted = [](const QStringList &parts) {
        return parts.first() == databaseName || parts.first() == pdfFolder || parts.first() == logoFolder;
    };
    constexpr qint64 smallestReserve = 500LL * 1024 * 1024;
    const QStorageInfo disk(dir);
    bounds.reserve = quint64(std::max(smallestReserve, disk.bytesTotal() / 10));
    bounds.furtherWrites = [dir](const QList<EntrySize> &files) { return importWrites(dir, files); };
    bounds.progress = progress;
    return bounds;
}

// The name of the next archive of the folder "sauvegardes", from the date and
// time, never one already there.
QString backupName(const QString &folder)
{
    const QString stem = folder + QLatin1Char('/') + backupPrefix
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = stem + QStringLiteral(".zip");
    for (int n = 2; exists(name); ++n)
        name = stem + QStringLiteral("-%1.zip").arg(n);
    return name;
}

} // namespace

void exportDataSet(Database &connection, const QString &dir, const QString &zipFile,
    const std::function<void(int, int)> &progress)
{
    refuseApplicationFile(dir, zipFile);
    const QString staging = dir + stagingFolder;
    if (!DelDir(staging))
        throw FileError(QStringLiteral("Impossible de vider le dossier %1").arg(quoted(staging)));
    if (!QDir().mkdir(staging))
        throw FileError(QStringLiteral("Impossible de créer le dossier %1").arg(quoted(staging)));
    // Read through the engine: the file on disk alone may lack the changes
    // that a write-ahead log still holds.
    if (exists(dir + databaseName)) {
        const QString copy = staging + QLatin1Char('/') + databaseName;
        try {
            copyDatabaseInto(connection, copy);
        } catch (const DatabaseError &error) {
            throw FileError(QStringLiteral("Impossible de copier %1 vers %2 : %3")
                                .arg(quoted(dir + databaseName), quoted(copy), error.message()));
        }
    }
    for (const QString &folder : { pdfFolder, logoFolder }) {
        if (isFolder(dir + folder))
            copyFolder(dir + folder, staging + QLatin1Char('/') + folder);
    }
    ZipFolder(staging, zipFile, progress);
}

// Writes `target` as a database of the program rebuilt from the archive's
// base.db, or raises FileError naming the archive.
void rebuildDataSetDatabase(const QString &file, const QString &target, const QString &zipFile)
{
    QString problem;
    try {
        problem = rebuildDatabaseFile(file, target);
    } catch (const NewerSchemaError &error) {
        throw FileError(QStringLiteral("L'archive %1 ne peut pas être importée. %2")
                            .arg(quoted(zipFile), error.message()));
    }
    if (!problem.isEmpty())
        throw FileError(QStringLiteral("L'archive %1 ne contient pas une base de données Korvane valide "
                                       "(base.db : %2)")
                            .arg(quoted(zipFile), problem));
}

DataSetImport::DataSetImport(
    const QString &dir, const QString &zipFile, const std::function<void(int, int)> &progress)
    : m_dir(dir)
    , m_progress(progress)
{
    // The prepared items of an interrupted swap may be all that is left of
    // its new data set: they stay until the next start has dealt with them.
    if (importInterrupted(dir))
        throw FileError(
            QStringLiteral("Un import précédent, interrompu, n'est pas terminé ; relancez Korvane "
                           "pour le terminer avant d'importer une autre archive"));
    const QString staging = dir + stagingFolder;
    // What the archive held is copied beside the data set below, so the
    // unpacked files are of no further use, and those of a refused archive
    // must not linger. Emptying is best effort: it decides nothing. Should
    // the program stop before, the mark has the next start empty it.
    const QString mark = dir + importUnpackingMark;
    if (QFile markFile(mark); markFile.open(QIODevice::WriteOnly))
        markFile.close();
    const auto emptyStaging = qScopeGuard([&staging, &mark] {
        DelDir(staging);
        QFile::remove(mark);
    });
    QString archive = zipFile;
    std::optional<QTemporaryFile> copy;
    if (liesIn(zipFile, staging)) {
        copy.emplace(dir + importArchiveCopy);
        if (!copy->open())
            throw FileError(QStringLiteral("Impossible de copier l'archive %1 : %2")
                                .arg(quoted(zipFile), copy->errorString()));
        copy->close();
        copyFile(zipFile, copy->fileName());
        archive = copy->fileName();
    }

    if (!DelDir(staging))
        throw FileError(QStringLiteral("Impossible de vider le dossier %1").arg(quoted(staging)));
    unZipFolder(staging, archive, importBounds(dir, progress));
    const QString database = staging + QLatin1Char('/') + databaseName;
    // Without a database, an import would only wipe the PDFs and logos of
    // the current one.
    if (!exists(database))
        throw FileError(QStringLiteral("L'archive %1 ne contient pas de base de données (base.db) ; rien "
                                       "n'a été importé, les données actuelles sont conservées")
                            .arg(quoted(zipFile)));
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(toPath(database), ec)))
        throw FileError(QStringLiteral("L'archive %1 ne contient pas une base de données Korvane valide "
                                       "(base.db n'est pas un fichier)")
                            .arg(quoted(zipFile)));

    // The new items are prepared beside the current ones, in the same folder,
    // so that putting them in place is a rename. The database is never taken
    // as it comes: only its rows reach a file of the program's own making.
    discardPrepared();
    try {
        rebuildDataSetDatabase(database, dir + importNewPrefix + databaseName, zipFile);
        for (const QString &folder : { pdfFolder, logoFolder }) {
            const QString unpacked = staging + QLatin1Char('/') + folder;
            const QString prepared = dir + importNewPrefix + folder;
            if (isFolder(unpacked))
                moveFolder(unpacked, prepared);
            else if (!QDir().mkdir(prepared))
                throw FileError(QStringLiteral("Impossible de créer le dossier %1").arg(quoted(prepared)));
        }
        // On disk before the journal says that the new data set is complete.
        const auto notWritten = [](const QString &path) {
            const std::error_code error(errno, std::generic_category());
            return FileError(QStringLiteral("Impossible d'écrire %1 sur le disque : %2")
                                 .arg(quoted(path), systemText(error)));
        };
        for (const QString &item : { databaseName, pdfFolder, logoFolder }) {
            const QString prepared = dir + importNewPrefix + item;
            if (exists(prepared) && !syncTreeToDisk(prepared))
                throw notWritten(prepared);
        }
        if (!syncToDisk(dir))
            throw notWritten(dir);
    } catch (...) {
        discardPrepared();
        throw;
    }
}

DataSetImport::~DataSetImport()
{
    // With a journal left by a failed swap, the next start needs them.
    if (!m_replaced && !importInterrupted(m_dir))
        discardPrepared();
}

void DataSetImport::discardPrepared()
{
    for (const QString &item : { databaseName, pdfFolder, logoFolder })
        DelDir(m_dir + importNewPrefix + item);
}

void DataSetImport::replace(Database &connection, const std::function<void()> &beforeSwap)
{
    connection.close();

    // The data set about to be replaced, kept so that an import made by
    // mistake can be undone by importing this archive. Stored rather than
    // deflated: deflating the whole data set took most of the import's time.
    const QString folder = m_dir + backupFolder;
    if (!QDir().mkpath(folder))
        throw FileError(
            QStringLiteral("Impossible de créer le dossier %1 ; rien n'a été importé").arg(quoted(folder)));
    const QString backup = backupName(folder);
    QList<ArchiveEntry> entries;
    if (exists(m_dir + databaseName))
        entries.append({ m_dir + databaseName, databaseName });
    entries += folderEntries(m_dir + pdfFolder, pdfFolder + QLatin1Char('/'));
    entries += folderEntries(m_dir + logoFolder, logoFolder + QLatin1Char('/'));
    try {
        writeArchive(entries, backup, Packing::Stored, m_progress);
    } catch (const FileError &error) {
        throw FileError(
            QStringLiteral("La sauvegarde des données actuelles a échoué, rien n'a été importé. %1")
                .arg(error.message()));
    }
    m_backupFile = backup;
    if (beforeSwap)
        beforeSwap();

    // Old items aside, new ones in, through a journal that lets the next
    // start finish the swap should the program stop half-way.
    QList<SwapItem> items { { databaseName, true } };
    // A journal of the old database must never meet the new one.
    for (const QString &companion : databaseCompanions)
        items.append({ companion, false });
    items.append({ pdfFolder, true });
    items.append({ logoFolder, true });
    swapPreparedItems(m_dir, items);
    m_replaced = true;
}
