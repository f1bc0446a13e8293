// Unpacking arbitrary archives, as an import does with a file the user picks.
//
// Each input is written to a file and unpacked into a fresh destination folder
// that is alone in a parent folder of its own. Properties:
// - unZipFolder returns or raises FileError; no other exception, no crash, no
//   sanitizer report;
// - afterwards the parent folder holds the destination folder and nothing
//   else, so no entry (such as "../x") landed beside it;
// - the destination holds only plain folders and regular files: no symbolic
//   link, which a later entry or a later import could write through;
// - no path that an entry name designates outside the destination, read with
//   "/" or with both "/" and "\" as separators, absolute names included, came
//   into existence (paths that existed before are not touched by the check).
#include "FuzzSupport.h"

#include "output/FolderUtils.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <filesystem>
#include <system_error>

namespace {
namespace fs = std::filesystem;

struct Places {
    QTemporaryDir work;
    QString archive = work.path() + QStringLiteral("/input.zip");
    QString parent = work.path() + QStringLiteral("/parent");
    QString destination = parent + QStringLiteral("/destination");
};

Places &places()
{
    static Places instance;
    return instance;
}

// The entry names as libzip gives them, raw and decoded.
QStringList entryNames(const QString &archive)
{
    QStringList names;
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return names;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        for (const zip_flags_t flags : { zip_flags_t(ZIP_FL_ENC_RAW), zip_flags_t(ZIP_FL_ENC_GUESS) }) {
            if (const char *name = zip_get_name(zip, zip_uint64_t(i), flags))
                names << QString::fromUtf8(name);
        }
    }
    zip_discard(zip);
    return names;
}

// Every place outside the destination that a name could designate, with the
// existence it had before the unpacking.
QList<std::pair<QString, bool>> placesOutside(const QStringList &names, const QString &destination)
{
    QList<std::pair<QString, bool>> outside;
    for (const QString &name : names) {
        QString backslashes = name;
        backslashes.replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (const QString &form : { name, backslashes }) {
            const QString path = QDir::cleanPath(
                form.startsWith(QLatin1Char('/')) ? form : destination + QLatin1Char('/') + form);
            if (path != destination && !path.startsWith(destination + QLatin1Char('/')))
                outside.append({ path, fs::exists(fs::symlink_status(path.toStdString())) });
        }
    }
    return outside;
}

QString listing(const fs::path &folder)
{
    QStringList names;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec))
        names << QString::fromStdString(entry.path().filename().string());
    return names.join(QLatin1Char('|'));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initialise();
    FUZZ_CHECK(places().work.isValid(), places().work.errorString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Places &at = places();
    const fs::path parent = at.parent.toStdString();
    const fs::path destination = at.destination.toStdString();
    std::error_code ec;
    fs::remove_all(parent, ec);
    FUZZ_CHECK(!ec && fs::create_directories(destination, ec), QString::fromStdString(ec.message()));

    QFile file(at.archive);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
        file.errorString());
    file.close();

    const QList<std::pair<QString, bool>> outside = placesOutside(entryNames(at.archive), at.destination);
    try {
        unZipFolder(at.destination, at.archive);
    } catch (const FileError &) {
    }

    FUZZ_CHECK(listing(parent) == QStringLiteral("destination")
            && !fs::is_symlink(fs::symlink_status(destination))
            && fs::is_directory(fs::symlink_status(destination)),
        QStringLiteral("parent folder holds: ") + listing(parent));
    for (fs::recursive_directory_iterator it(destination, ec), end; it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status();
        FUZZ_CHECK(fs::is_regular_file(status) || fs::is_directory(status),
            QStringLiteral("not a plain file or folder: ") + QString::fromStdString(it->path().string()));
    }
    FUZZ_CHECK(!ec, QString::fromStdString(ec.message()));
    for (const auto &[path, existed] : outside)
        FUZZ_CHECK(existed || !fs::exists(fs::symlink_status(path.toStdString())),
            QStringLiteral("written outside the destination: ") + path);
    return 0;
}
