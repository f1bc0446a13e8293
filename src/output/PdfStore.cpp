#include "output/PdfStore.h"

#include "output/FolderUtils.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString pdfPath(const QString &dir, int id)
{
    return dir + QStringLiteral("PDF/") + QString::number(id) + QStringLiteral(".pdf");
}

void storePdf(const QString &source, const QString &dir, int id)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible de lire le fichier %1 : %2")
                            .arg(QDir::toNativeSeparators(source), from.errorString()));

    const QString folder = dir + QStringLiteral("PDF");
    if (!QDir().mkpath(folder))
        throw FileError(
            QStringLiteral("Impossible de créer le dossier %1").arg(QDir::toNativeSeparators(folder)));

    const QString target = pdfPath(dir, id);
    QSaveFile to(target);
    const auto failed = [&](const QString &why) {
        return FileError(QStringLiteral("Impossible d'enregistrer le PDF %1 : %2")
                             .arg(QDir::toNativeSeparators(target), why));
    };
    if (!to.open(QIODevice::WriteOnly))
        throw failed(to.errorString());
    for (;;) {
        const QByteArray chunk = from.read(1024 * 1024);
        if (from.error() != QFileDevice::NoError)
            throw failed(from.errorString());
        if (chunk.isEmpty())
            break;
        if (!writeFully(to, chunk))
            throw failed(to.errorString());
    }
    if (!to.commit())
        throw failed(to.errorString());
}
