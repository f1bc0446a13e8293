/*
 * Writes ZIP archives with libzip and reads them back, and copies, deletes and syncs folder trees.
 * An archive is first written under a temporary name beside the target. Once libzip has closed it,
 * flagNamesAsUtf8 patches the name-encoding flag of every entry in place, and the file is synced
 * to disk and then renamed over the target. Extraction plans every entry before writing any: it
 * drops links, unsafe names and unwanted entries and checks the free space against the declared
 * sizes. Each file is then written through folders that makeFolders has checked. Failures are
 * thrown as FileError with a French message naming the archive or file.
 */
#include "output/FolderUtils.h"

#include "output/FilePaths.h"

#include "storage/Errors.h"
#include "storage/Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Unix file kinds, as stored in the high 16 bits of the external attributes.
constexpr quint32 unixKindMask = 0170000;
// Joined with the permission bits and shifted into the upper 16 bits of each written entry's
// external attributes.
constexpr quint32 unixRegularFile = 0100000;
// unZipFolder skips entries of this kind, so the archive can never create a link.
constexpr quint32 unixSymbolicLink = 0120000;
// General-purpose flag: the name is in UTF-8.
constexpr quint16 languageEncodingFlag = 0x0800;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// What went wrong, in words the user can act on.
QString zipErrorText(zip_error_t *error)
{
    // The codes listed get French wording, followed by the system's errno text when libzip
    // recorded one. Any other code falls back to libzip's own text, without the system part.
    const int code = zip_error_code_zip(error);
    QString text;
    switch (code) {
    case ZIP_ER_NOZIP:
        text = QStringLiteral("ce n'est pas une archive ZIP");
        break;
    case ZIP_ER_INCONS:
        text = QStringLiteral("l'archive est incohérente ou endommagée");
        break;
    case ZIP_ER_EOF:
        text = QStringLiteral("l'archive est tronquée");
        break;
    case ZIP_ER_CRC:
        text = QStringLiteral("des données de l'archive sont endommagées (somme de contrôle fausse)");
        break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        text = QStringLiteral("des données compressées de l'archive sont endommagées");
        break;
    case ZIP_ER_COMPNOTSUPP:
        text = QStringLiteral("l'archive utilise une méthode de compression non prise en charge");
        break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        text = QStringLiteral("l'archive est chiffrée");
        break;
    case ZIP_ER_MULTIDISK:
        text = QStringLiteral("les archives en plusieurs volumes ne sont pas prises en charge");
        break;
    case ZIP_ER_NOENT:
        text = QStringLiteral("le fichier n'existe pas");
        break;
    case ZIP_ER_OPEN:
        text = QStringLiteral("le fichier ne peut pas être ouvert");
        break;
    case ZIP_ER_READ:
        text = QStringLiteral("erreur de lecture");
        break;
    case ZIP_ER_WRITE:
        text = QStringLiteral("erreur d'écriture");
        break;
    case ZIP_ER_SEEK:
        text = QStringLiteral("erreur de positionnement dans le fichier");
        break;
    case ZIP_ER_TMPOPEN:
        text = QStringLiteral("le fichier temporaire ne peut pas être créé");
        break;
    case ZIP_ER_RENAME:
        text = QStringLiteral("le fichier temporaire ne peut pas être renommé");
        break;
    case ZIP_ER_MEMORY:
        text = QStringLiteral("mémoire insuffisante");
        break;
    default:
        return QString::fromLocal8Bit(zip_error_strerror(error));
    }
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        text += QStringLiteral(" (%1)").arg(errnoText(zip_error_code_system(error)));
    return text;
}

// For zip_open, which reports only an int code. The zip_error_t built around it is released before
// returning.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

QString readError(const QString &zipFile, const QString &reason)
{
    return QStringLiteral("Impossible de lire l'archive %1 : %2").arg(quoted(zipFile), reason);
}

QString writeError(const QString &zipFile, const QString &reason)
{
    return QStringLiteral("Impossible d'écrire l'archive %1 : %2").arg(quoted(zipFile), reason);
}

// zip_discard drops an archive without writing it. An archive abandoned when an exception is
// thrown therefore produces no file at the temporary name.
struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};
using EntryReader = std::unique_ptr<zip_file_t, EntryCloser>;

quint16 le16(const char *p)
{
    // Read through unsigned bytes so that bytes of 0x80 and above are not sign-extended before
    // shifting.
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint16(u[0] | u[1] << 8);
}

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint64 le64(const char *p)
{
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

void setLe16(char *p, quint16 value)
{
    p[0] = char(value & 0xff);
    p[1] = char(value >> 8);
}

// libzip sets the language-encoding flag only on names that are not plain
// ASCII; every name written here is UTF-8, so every entry gets the flag, in
// its central record and in its local header. The headers carry no checksum.
// `written` is the file that is to become zipFile, which messages name.
void flagNamesAsUtf8(const QString &written, const QString &zipFile)
{
    // Opened read-write and patched in place; only the flag fields change, so no offset moves.
    QFile file(written);
    auto broken = [&zipFile](const QString &why) { return FileError(writeError(zipFile, why)); };
    if (!file.open(QIODevice::ReadWrite))
        throw broken(file.errorString());
    const qint64 size = file.size();
    // The end-of-central-directory record is 22 bytes plus a comment of at most 65535 bytes, so it
    // lies within this tail. Files shorter than that are read whole.
    const qint64 tailSize = std::min<qint64>(size, 22 + 0xffff);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\5\6", 4));
    // The last signature is taken, and it needs its full 22 bytes after it.
    if (at < 0 || tail.size() - at < 22)
        throw broken(QStringLiteral("fin de l'archive introuvable"));
    const char *end = tail.constData() + at;
    quint64 count = le16(end + 10);
    quint64 directorySize = le32(end + 12);
    quint64 directoryOffset = le32(end + 16);
    // All-ones values mean that the real figures are in the ZIP64 end record. Its locator is the
    // 20 bytes just before the classic record, and the locator holds the record's 64-bit offset at
    // +8.
    if (count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff) {
        const qint64 endOffset = size - tailSize + at;
        if (endOffset < 20 || !file.seek(endOffset - 20))
            throw broken(QStringLiteral("fin d'archive ZIP64 introuvable"));
        const QByteArray locator = file.read(20);
        if (locator.size() != 20 || !locator.startsWith(QByteArray("PK\6\7", 4)))
            throw broken(QStringLiteral("fin d'archive ZIP64 introuvable"));
        file.seek(qint64(le64(locator.constData() + 8)));
        const QByteArray end64 = file.read(56);
        if (end64.size() != 56 || !end64.startsWith(QByteArray("PK\6\6", 4)))
            throw broken(QStringLiteral("fin d'archive ZIP64 introuvable"));
        count = le64(end64.constData() + 32);
        directorySize = le64(end64.constData() + 40);
        directoryOffset = le64(end64.constData() + 48);
    }
    if (!file.seek(qint64(directoryOffset)))
        throw broken(QStringLiteral("répertoire central introuvable"));
    QByteArray directory = file.read(qint64(directorySize));
    if (quint64(directory.size()) != directorySize)
        throw broken(QStringLiteral("répertoire central incomplet"));

    qsizetype pos = 0;
    for (quint64 i = 0; i < count; ++i) {
        // Each central record has 46 fixed bytes and signature 0x02014b50. Its flags are at +8,
        // the name, extra and comment lengths at +28, +30 and +32, and the local header offset at
        // +42.
        if (directory.size() - pos < 46 || le32(directory.constData() + pos) != 0x02014b50)
            throw broken(QStringLiteral("répertoire central illisible"));
        char *record = directory.data() + pos;
        setLe16(record + 8, le16(record + 8) | languageEncodingFlag);
        const quint16 nameLength = le16(record + 28);
        const quint16 extraLength = le16(record + 30);
        const quint16 commentLength = le16(record + 32);
        if (directory.size() - pos < 46 + nameLength + extraLength + commentLength)
            throw broken(QStringLiteral("répertoire central illisible"));
        quint64 localOffset = le32(record + 42);
        if (localOffset == 0xffffffff) {
            // The real offset is in the ZIP64 extra field, after the sizes
            // that did not fit in their 32-bit fields.
            const char *extra = record + 46 + nameLength;
            bool found = false;
            for (int e = 0; e + 4 <= extraLength && !found;) {
                const quint16 id = le16(extra + e);
                const quint16 length = le16(extra + e + 2);
                if (id == 0x0001) {
                    // The ZIP64 field lists the uncompressed size (saturated at +24) before the
                    // compressed size (+20), and then the offset. With both sizes saturated, the
                    // offset sits 16 bytes into the field's data.
                    int field = e + 4;
                    if (le32(record + 24) == 0xffffffff)
                        field += 8;
                    if (le32(record + 20) == 0xffffffff)
                        field += 8;
                    if (field + 8 > e + 4 + length)
                        throw broken(QStringLiteral("répertoire central illisible"));
                    localOffset = le64(extra + field);
                    found = true;
                }
                e += 4 + length;
            }
            if (!found)
                throw broken(QStringLiteral("répertoire central illisible"));
        }
        if (!file.seek(qint64(localOffset)))
            throw broken(QStringLiteral("en-tête local introuvable"));
        QByteArray local = file.read(30);
        // A local header has 30 fixed bytes with signature 0x04034b50 and its flags at +6. Only
        // those two bytes are written back.
        if (local.size() != 30 || le32(local.constData()) != 0x04034b50)
            throw broken(QStringLiteral("en-tête local illisible"));
        setLe16(local.data() + 6, le16(local.constData() + 6) | languageEncodingFlag);
        file.seek(qint64(localOffset) + 6);
        if (!writeFully(file, local.constData() + 6, 2))
            throw broken(file.errorString());
        pos += 46 + nameLength + extraLength + commentLength;
    }
    // The whole central directory, with its patched flags, is written back over itself at its
    // original offset.
    file.seek(qint64(directoryOffset));
    if (!writeFully(file, directory))
        throw broken(file.errorString());
    file.close();
    // Close can still fail on buffered data, which is why the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw broken(file.errorString());
}

// The archive holding no entry: libzip writes no file at all for it.
void writeEmptyArchive(const QString &fileName, const QString &zipFile)
{
    // A bare end record: signature, then zero counts, sizes and offset. NewOnly refuses an
    // existing file; writeArchive frees the name before calling.
    QByteArray end(22, '\0');
    std::memcpy(end.data(), "PK\5\6", 4);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(end) != end.size())
        throw FileError(writeError(zipFile, file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw FileError(writeError(zipFile, file.errorString()));
}

// The parts of an entry name that may be placed under the destination, or
// nothing for a name that points outside it.
std::optional<QStringList> safeParts(const QString &name)
{
    // Example: "a\\..\\b" becomes "a/../b", and its ".." refuses the whole name. "dir//./f.txt"
    // gives ["dir", "f.txt"]. A name such as "./" gives an empty list, which the caller skips.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    QString unified = name;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    for (const QString &part : unified.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts.append(part);
    }
    // A drive letter ("C:") makes the name absolute on some systems.
    if (!parts.isEmpty() && parts.first().endsWith(QLatin1Char(':')))
        return std::nullopt;
    return parts;
}

// Creates the folders of parts under root, one level at a time, and gives the
// innermost one; nothing when a level is a symbolic link or not a folder, so
// that a link left in the destination is never followed.
std::optional<fs::path> makeFolders(const fs::path &root, const QStringList &parts)
{
    // An existing folder is accepted as it is. create_directory returning false without an error
    // means the folder already exists, which is also accepted.
    fs::path current = root;
    for (const QString &part : parts) {
        current /= toPath(part);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (fs::is_symlink(status))
            return std::nullopt;
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return std::nullopt;
            continue;
        }
        if (!fs::create_directory(current, ec) && ec)
            throw FileError(QStringLiteral("Impossible de créer le dossier %1 : %2")
                                .arg(quoted(fromPath(current)), systemText(ec)));
    }
    return current;
}

// The free space of the volume that holds path, or of its nearest existing
// parent; nothing when the system does not tell.
quint64 saturatedSum(quint64 a, quint64 b)
{
    // Clamps to the maximum instead of wrapping, so huge declared sizes cannot add up to a small
    // total that passes the space check.
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

std::optional<quint64> freeSpace(fs::path path)
{
    std::error_code ec;
    path = fs::absolute(path, ec);
    // The destination may not exist yet, so the walk climbs to the nearest existing ancestor. It
    // stops when parent_path no longer changes, which happens at the root.
    while (!path.empty() && !fs::exists(path, ec)) {
        const fs::path parent = path.parent_path();
        if (parent == path)
            break;
        path = parent;
    }
    const fs::space_info info = fs::space(path, ec);
    if (ec)
        return std::nullopt;
    return quint64(info.available);
}

QString withoutTrailingDelimiter(QString path)
{
    path = trimmed(path);
    // Drops one trailing separator but keeps a lone "/" so it still names the root: "/home/a/"
    // gives "/home/a".
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator())))
        path.chop(1);
    return path;
}

// A write of the same archive that was cut short (the program stopped)
// leaves its temporary files beside it: ours, and the one libzip renames to
// ours. They are of no use to anyone.
void removeStaleTemporaries(const QString &zipFile)
{
    const QFileInfo target(zipFile);
    const QDir folder = target.absoluteDir();
    // The glob filter is coarse; the expression keeps only names of the form target.XXXXXX.part,
    // optionally followed by .XXXXXX. Example: "out.zip.a1B2c3.part.Zz9yX8" is removed.
    const QRegularExpression ours(QStringLiteral("^%1\\.[A-Za-z0-9]{6}\\.part(\\.[A-Za-z0-9]{6})?$")
                                      .arg(QRegularExpression::escape(target.fileName())));
    const QString filter = target.fileName() + QStringLiteral(".*.part*");
    for (const QString &name : folder.entryList({ filter }, QDir::Files | QDir::Hidden | QDir::System)) {
        if (ours.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

QList<ArchiveEntry> folderEntries(const QString &folder, const QString &prefix)
{
    QList<ArchiveEntry> entries;
    const fs::path root = toPath(folder);
    std::error_code ec;
    // A missing folder, or a path that is not a folder, gives no entries instead of an error.
    if (!fs::is_directory(root, ec))
        return entries;
    fs::recursive_directory_iterator it(root, ec);
    if (ec)
        throw FileError(
            QStringLiteral("Impossible de lire le dossier %1 : %2").arg(quoted(folder), systemText(ec)));
    // An iteration error ends the loop, and the check after it turns that error into a FileError.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        // Only regular files: reading a pipe or a device would never end.
        if (!it->is_regular_file(ec))
            continue;
        const fs::path relative = it->path().lexically_relative(root);
        const std::u8string name = relative.generic_u8string();
        // The name uses forward slashes whatever the system, and it is taken from the UTF-8 form
        // so that non-ASCII names survive.
        entries.append({ fromPath(it->path()),
            prefix
                + QString::fromUtf8(reinterpret_cast<const char *>(name.data()), qsizetype(name.size())) });
    }
    if (ec)
        throw FileError(
            QStringLiteral("Impossible de lire le dossier %1 : %2").arg(quoted(folder), systemText(ec)));
    // Sorted by name, so the order of entries in the archive does not depend on the order the
    // directory was listed.
    std::sort(entries.begin(), entries.end(),
        [](const ArchiveEntry &a, const ArchiveEntry &b) { return a.name < b.name; });
    return entries;
}

void writeArchive(
    const QList<ArchiveEntry> &entries, const QString &zipFile, Packing packing, const FileProgress &progress)
{
    // Written under a temporary name beside the target, which it replaces
    // only once complete.
    // The reserved name is freed at once so that the archive is created with
    // the usual permissions of a new file; the guard removes what is left
    // under that name after a failure.
    // Two files under one name would leave only the last in the archive.
    QSet<QString> names;
    for (const ArchiveEntry &entry : entries) {
        // The check runs before anything touches the disk, so a refused list leaves no file
        // behind.
        if (names.contains(entry.name))
            throw FileError(writeError(zipFile,
                QStringLiteral("deux fichiers y porteraient le même nom %1, l'un aurait été perdu")
                    .arg(quoted(entry.name))));
        names.insert(entry.name);
    }
    removeStaleTemporaries(zipFile);
    // QTemporaryFile replaces XXXXXX with random characters. The name it produces is what
    // removeStaleTemporaries recognises later.
    QTemporaryFile temporary(zipFile + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        throw FileError(writeError(zipFile, temporary.errorString()));
    const QString temporaryName = temporary.fileName();
    temporary.close();
    QFile::remove(temporaryName);

    if (entries.isEmpty()) {
        writeEmptyArchive(temporaryName, zipFile);
    } else {
        int code = 0;
        Archive archive(
            zip_open(QFile::encodeName(temporaryName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!archive)
            throw FileError(writeError(zipFile, zipErrorText(code)));
        for (const ArchiveEntry &entry : entries) {
            const QByteArray path = QFile::encodeName(entry.file);
            const QByteArray name = entry.name.toUtf8();
            std::error_code ec;
            const fs::path file = toPath(entry.file);
            const fs::perms permissions = fs::status(file, ec).permissions();
            if (ec)
                throw FileError(QStringLiteral("Impossible de lire le fichier %1 : %2")
                                    .arg(quoted(entry.file), systemText(ec)));
            const qint64 modified = QFileInfo(entry.file).lastModified().toSecsSinceEpoch();

            // Length -1 takes the whole file. libzip only reads it during zip_close, which is why
            // progress is reported there.
            zip_source_t *source = zip_source_file(archive.get(), path.constData(), 0, -1);
            if (!source)
                throw FileError(QStringLiteral("Impossible de lire le fichier %1 : %2")
                                    .arg(quoted(entry.file), zipErrorText(zip_get_error(archive.get()))));
            const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // The archive takes the source only when the add succeeds, so it is freed here
                // only on failure.
                zip_source_free(source);
                throw FileError(writeError(zipFile, zipErrorText(zip_get_error(archive.get()))));
            }
            const auto i = zip_uint64_t(index);
            // Example: permissions 0644 give 0100644, which is stored as 0100644 << 16.
            const quint32 mode = unixRegularFile | (quint32(permissions) & 07777);
            // The usual level of zip tools: the library's own default is its
            // slowest (9), which takes twice as long for a few bytes less.
            const bool deflated = packing == Packing::Deflated;
            if (zip_set_file_compression(
                    archive.get(), i, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflated ? 6 : 0)
                    != 0
                || zip_file_set_mtime(archive.get(), i, time_t(modified), 0) != 0
                || zip_file_set_external_attributes(archive.get(), i, 0, ZIP_OPSYS_UNIX, mode << 16) != 0)
                throw FileError(writeError(zipFile, zipErrorText(zip_get_error(archive.get()))));
        }
        // The library writes every entry at the close, and tells how far it
        // is as a fraction of the whole.
        struct Counting {
            const FileProgress &progress;
            int total;
        } counting { progress, int(entries.size()) };
        if (progress) {
            progress(0, counting.total);
            zip_register_progress_callback_with_state(
                archive.get(), 0.01,
                [](zip_t *, double fraction, void *state) {
                    const auto *c = static_cast<const Counting *>(state);
                    c->progress(int(fraction * c->total), c->total);
                },
                nullptr, &counting);
        }
        // On failure the archive is still held, and the unique_ptr discards it.
        if (zip_close(archive.get()) != 0)
            throw FileError(writeError(zipFile, zipErrorText(zip_get_error(archive.get()))));
        // A successful zip_close frees the archive itself, so ownership is released without a
        // second free.
        archive.release();
        // Runs only after the close, because libzip writes the file during zip_close.
        flagNamesAsUtf8(temporaryName, zipFile);
    }

    // On disk before it takes the name, so that the name never leads to a
    // partly written archive, even after a power cut.
    if (!syncToDisk(temporaryName))
        throw FileError(writeError(zipFile, errnoText(errno)));
    std::error_code ec;
    // Replaces an existing target in one step.
    fs::rename(toPath(temporaryName), toPath(zipFile), ec);
    if (ec)
        throw FileError(writeError(zipFile, systemText(ec)));
    // Syncs the folder so that the rename itself is recorded; the result is not checked.
    syncToDisk(QFileInfo(zipFile).absolutePath());
}

void ZipFolder(const QString &sourceFolder, const QString &zipFile, const FileProgress &progress)
{
    std::error_code ec;
    if (!fs::is_directory(toPath(sourceFolder), ec))
        throw FileError(QStringLiteral("Le dossier %1 n'existe pas").arg(quoted(sourceFolder)));
    // The folder is checked first so that a missing folder gets its own message instead of
    // becoming an empty archive.
    writeArchive(folderEntries(sourceFolder), zipFile, Packing::Deflated, progress);
}

void unZipFolder(const QString &destFolder, const QString &zipFile, const UnzipBounds &bounds)
{
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code));
    if (!archive)
        throw FileError(readError(zipFile, zipErrorText(code)));

    struct Planned {
        zip_uint64_t index;
        QStringList parts;
        bool folder;
        zip_uint64_t size;
        std::optional<qint64> modified;
    };
    // The plan is complete and the space is checked before any file is written, so a refused
    // archive writes nothing.
    std::vector<Planned> plan;
    QList<EntrySize> sizes;
    quint64 needed = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t n = 0; n < count; ++n) {
        const auto i = zip_uint64_t(n);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0)
            throw FileError(readError(zipFile, zipErrorText(zip_get_error(archive.get()))));
        // With ZIP_FL_ENC_GUESS, libzip converts names not flagged as UTF-8 into UTF-8, so
        // fromUtf8 applies in every case.
        const char *rawName = zip_get_name(archive.get(), i, ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw FileError(readError(zipFile, zipErrorText(zip_get_error(archive.get()))));
        const QString name = QString::fromUtf8(rawName);

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & unixKindMask) == unixSymbolicLink)
            continue;
        const std::optional<QStringList> parts = safeParts(name);
        if (!parts || parts->isEmpty() || (bounds.wanted && !bounds.wanted(*parts)))
            continue;
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        // A size that is not stated counts as 0. Any data read for such an entry then fails the
        // declared-size check below.
        const zip_uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        if (!folder) {
            needed = saturatedSum(needed, size);
            sizes.append({ *parts, size });
        }
        std::optional<qint64> modified;
        if (stat.valid & ZIP_STAT_MTIME)
            modified = qint64(stat.mtime);
        plan.push_back({ i, *parts, folder, size, modified });
    }

    const fs::path root = toPath(destFolder);
    // The declared sizes, plus the fixed reserve, plus what bounds.furtherWrites reckons the
    // extracted files will need later, all clamped.
    const quint64 room = saturatedSum(
        saturatedSum(needed, bounds.reserve), bounds.furtherWrites ? bounds.furtherWrites(sizes) : 0);
    // When the free space cannot be read, no check is made.
    if (const std::optional<quint64> available = freeSpace(root); available && room > *available)
        throw FileError(QStringLiteral("Espace disque insuffisant pour décompresser l'archive %1 : "
                                       "%2 octets nécessaires, %3 disponibles")
                            .arg(quoted(zipFile))
                            .arg(room)
                            .arg(*available));
    const int files
        = int(std::count_if(plan.cbegin(), plan.cend(), [](const Planned &p) { return !p.folder; }));
    int done = 0;
    if (bounds.progress)
        bounds.progress(done, files);

    std::error_code ec;
    // Its error is ignored; the directory test that follows decides.
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec))
        throw FileError(QStringLiteral("Impossible de créer le dossier %1").arg(quoted(destFolder)));

    std::vector<char> buffer(1 << 16);
    for (const Planned &entry : plan) {
        if (entry.folder) {
            // Its result is ignored, so a folder entry blocked by a link or a file is dropped
            // without a message.
            makeFolders(root, entry.parts);
            continue;
        }
        // A file whose folders cannot be made safely is skipped, not written.
        const std::optional<fs::path> parent = makeFolders(root, entry.parts.mid(0, entry.parts.size() - 1));
        if (!parent)
            continue;
        const fs::path target = *parent / toPath(entry.parts.last());
        const QString targetName = fromPath(target);
        auto failed = [&targetName](const QString &why) {
            return FileError(
                QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(quoted(targetName), why));
        };
        // A link already there is replaced, never written through.
        if (fs::is_symlink(fs::symlink_status(target, ec)))
            fs::remove(target, ec);

        // Closed by EntryCloser at the end of each pass, including when an error is thrown.
        EntryReader reader(zip_fopen_index(archive.get(), entry.index, 0));
        if (!reader)
            throw FileError(readError(zipFile, zipErrorText(zip_get_error(archive.get()))));
        QFile out(targetName);
        // Unbuffered, so that a write that fails says why at once.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw failed(out.errorString());
        zip_uint64_t written = 0;
        for (;;) {
            // One 64 KiB buffer is reused for every entry.
            const zip_int64_t got = zip_fread(reader.get(), buffer.data(), buffer.size());
            if (got < 0)
                throw FileError(readError(zipFile, zipErrorText(zip_file_get_error(reader.get()))));
            if (got == 0)
                break;
            written += zip_uint64_t(got);
            // More data than declared: the free-space check would not hold.
            if (written > entry.size)
                throw FileError(
                    readError(zipFile, QStringLiteral("une entrée est plus grande que sa taille déclarée")));
            if (!writeFully(out, buffer.data(), got))
                throw failed(out.errorString());
        }
        // Written out first: a later flush would set the time again.
        if (!out.flush())
            throw failed(out.errorString());
        // An unknown time leaves the time of extraction in place.
        if (entry.modified)
            out.setFileTime(
                QDateTime::fromSecsSinceEpoch(*entry.modified), QFileDevice::FileModificationTime);
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw failed(out.errorString());
        if (bounds.progress)
            bounds.progress(++done, files);
    }
}

bool DelDir(const QString &Dir)
{
    try {
        const fs::path path = toPath(Dir);
        std::error_code ec;
        // symlink_status makes a dangling link count as present, so it is removed too. A path that
        // is already absent counts as success.
        if (!fs::exists(fs::symlink_status(path, ec)))
            return true;
        fs::remove_all(path, ec);
        return !ec;
    } catch (const std::exception &) {
        return false;
    }
}

bool CopyFolder(const QString &FromFld, const QString &ToFld)
{
    try {
        const fs::path from = toPath(withoutTrailingDelimiter(FromFld));
        const fs::path to = toPath(withoutTrailingDelimiter(ToFld));
        std::error_code ec;
        if (from.empty() || to.empty() || !fs::is_directory(from, ec))
            return false;
        // If the destination folder already exists, the copy goes inside it under the source's
        // name: "/a/photos" copied to an existing "/b" becomes "/b/photos". Otherwise the
        // destination itself becomes the copy.
        fs::path target = to;
        if (fs::exists(to, ec)) {
            if (!fs::is_directory(to, ec))
                return false;
            target = to / from.filename();
        }
        // A folder copied into itself would grow without end.
        const fs::path realFrom = fs::weakly_canonical(from, ec);
        const fs::path realTarget = fs::weakly_canonical(target, ec);
        if (ec || isWithin(realTarget, realFrom))
            return false;
        fs::create_directories(target, ec);
        if (ec)
            return false;
        // Files already present at the target are overwritten.
        fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        return !ec;
    } catch (const std::exception &) {
        return false;
    }
}

bool syncToDisk(const QString &path)
{
#ifdef Q_OS_UNIX
    // A read-only descriptor is enough for fsync and works on folders as well as files.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder and say so: nothing more can be
    // done there.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    // errno is saved across close so that a caller such as writeArchive can report the fsync
    // failure.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
#else
    // Only checks that the path exists; nothing is synced.
    return QFileInfo::exists(path);
#endif
}

bool syncTreeToDisk(const QString &path)
{
#ifdef Q_OS_LINUX
    // One sync of the file system that holds the tree writes every file and
    // folder of it at once: a sync per file took minutes for 100 000 PDFs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Linux only: syncs the whole file system that holds the path, not just the tree.
    const bool synced = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
#else
    const fs::path root = toPath(path);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(root, ec))) {
        fs::recursive_directory_iterator it(root, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            const fs::file_status status = it->symlink_status(ec);
            // Only files and folders are synced; links and special files are passed over.
            if ((fs::is_regular_file(status) || fs::is_directory(status))
                && !syncToDisk(fromPath(it->path())))
                return false;
        }
        if (ec)
            return false;
    }
    return syncToDisk(path);
#endif
}

bool syncToDisk(QFileDevice &file)
{
    // Qt's buffer is written first, so that fsync covers everything written through the device.
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

bool writeFully(QIODevice &device, const char *data, qint64 size)
{
    // A device may accept only part of the data per call; the loop resumes at the first byte left.
    // A write of 0 or -1 stops with false, so a stalled device cannot loop forever.
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeFully(QIODevice &device, const QByteArray &data)
{
    return writeFully(device, data.constData(), data.size());
}
