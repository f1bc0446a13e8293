#include "output/LogoFile.h"

#include "output/FilePaths.h"

#include <QByteArrayList>
#include <QImageReader>

#include <filesystem>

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
} // namespace

QString pictureRefusal(const QString &path)
{
    std::error_code ec;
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
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."))
        && !name.contains(QChar(0)) && name != QLatin1String(".");
    if (!plainName)
        return QStringLiteral("le nom « %1 » n'est pas celui d'un fichier du dossier logos").arg(name);
    return pictureRefusal(logosFolder + QLatin1Char('/') + name);
}
