/*
 * Decides whether a picture may serve as a company logo, and turns an allowed logo into a data:
 * URI. logoRefusal accepts only a bare file name, then applies pictureRefusal, which checks by
 * path for a regular file that is not a link, within largestLogoFile and in a raster format.
 * logoDataUri runs that check, then reads the bytes through a descriptor that refuses links and
 * special files. It checks the format again on those bytes, so the URI holds exactly what was
 * checked.
 */
#include "output/LogoFile.h"

#include "output/FilePaths.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QFile>
#include <QImageReader>

#include <filesystem>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Raster formats only: a vector picture (SVG) may name other files, which
// the page and the picture reader would then fetch.
bool isRasterFormat(const QByteArray &format)
{
    static const QByteArrayList raster { "bmp", "cur", "gif", "ico", "jpeg", "jpg", "pbm", "pgm", "png",
        "ppm", "tif", "tiff", "webp", "xbm", "xpm" };
    return raster.contains(format.toLower());
}

// The bytes of a regular file, read through a descriptor that cannot be a
// link, a pipe or a device; empty past `limit` bytes or on any failure.
QByteArray regularFileBytes(const QString &path, qint64 limit)
{
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting on a pipe or
    // device, which fstat then rejects.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat status { };
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit) {
        // One byte more than the size read, to tell a file that grew since.
        bytes.resize(status.st_size + 1);
        qint64 total = 0;
        while (total < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                total = got < 0 ? -1 : total;
                break;
            }
            total += got;
        }
        // For a 100-byte file the buffer holds 101 bytes. Reading 100 then reaching the end keeps
        // 100; reading 101 means the file grew, and the result is empty, as it is after a read
        // error.
        bytes.resize(total >= 0 && total <= status.st_size ? total : 0);
    }
    ::close(fd);
    return bytes;
}
} // namespace

QString pictureRefusal(const QString &path)
{
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link is refused as not a regular file instead
    // of being followed.
    const fs::file_status status = fs::symlink_status(toPath(path), ec);
    if (ec || !fs::exists(status))
        return QStringLiteral("le fichier %1 est introuvable").arg(quoted(path));
    if (!fs::is_regular_file(status))
        return QStringLiteral("%1 n'est pas un fichier ordinaire").arg(quoted(path));
    const std::uintmax_t size = fs::file_size(toPath(path), ec);
    if (ec || size > std::uintmax_t(largestLogoFile))
        return QStringLiteral("le fichier %1 dépasse 10 Mo").arg(quoted(path));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !isRasterFormat(reader.format()))
        return QStringLiteral("le fichier %1 n'est pas une image d'un format reconnu (PNG, JPEG, GIF, BMP, "
                              "ICO, TIFF)")
            .arg(quoted(path));
    return {};
}

QString logoRefusal(const QString &logosFolder, const QString &name)
{
    // Without a separator, "..", a NUL or a lone ".", the name cannot lead out of the logos folder
    // once joined to it.
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."))
        && !name.contains(QChar(0)) && name != QLatin1String(".");
    if (!plainName)
        return QStringLiteral("le nom « %1 » n'est pas celui d'un fichier du dossier logos").arg(name);
    return pictureRefusal(logosFolder + QLatin1Char('/') + name);
}

QString logoDataUri(const QString &logosFolder, const QString &name)
{
    if (!logoRefusal(logosFolder, name).isEmpty())
        return {};
    QByteArray bytes = regularFileBytes(logosFolder + QLatin1Char('/') + name, largestLogoFile);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The format is checked again on the bytes actually read, since the file may have changed
    // after the check by path.
    if (bytes.isEmpty() || !reader.canRead() || !isRasterFormat(reader.format()))
        return {};
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(reader.format().toLower()))
        + QString::fromLatin1(bytes.toBase64());
}
