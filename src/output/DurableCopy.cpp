#include "output/DurableCopy.h"

#include "output/FolderUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

void copyReplacing(const QString &source, const QString &target,
    const std::function<FileError(const QString &reason)> &writeFailed)
{
    QFile from(source);
    const auto readFailed = [&source](const QString &reason) {
        return FileError(QStringLiteral("Impossible de lire le fichier %1 : %2")
                             .arg(QDir::toNativeSeparators(source), reason));
    };
    if (!from.open(QIODevice::ReadOnly))
        throw readFailed(from.errorString());

    const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')));
    if (!QDir().mkpath(folder))
        throw FileError(
            QStringLiteral("Impossible de créer le dossier %1").arg(QDir::toNativeSeparators(folder)));

    QSaveFile to(target);
    if (!to.open(QIODevice::WriteOnly))
        throw writeFailed(to.errorString());
    for (;;) {
        const QByteArray chunk = from.read(1024 * 1024);
        if (from.error() != QFileDevice::NoError)
            throw readFailed(from.errorString());
        if (chunk.isEmpty())
            break;
        // A partial write (full disk) records no error of its own: the
        // commit would keep a truncated copy.
        if (!writeFully(to, chunk))
            throw writeFailed(to.errorString());
    }
    commitReplacing(to, writeFailed);
}

void commitReplacing(QSaveFile &file, const std::function<FileError(const QString &reason)> &writeFailed)
{
    // A write error met by the flush that commit() makes would not stop the
    // rename.
    if (!file.flush() || !file.commit())
        throw writeFailed(file.errorString());
    // The new name is only on disk once the folder's list of names is.
    if (!syncToDisk(QFileInfo(file.fileName()).absolutePath()))
        throw writeFailed(QString::fromLocal8Bit(std::strerror(errno)));
}
