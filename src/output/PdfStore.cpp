#include "output/PdfStore.h"

#include "output/DataSetLayout.h"
#include "output/DurableCopy.h"

#include <QDir>

QString pdfPath(const QString &dir, qint64 id)
{
    return dir + pdfFolder + QLatin1Char('/') + QString::number(id) + QStringLiteral(".pdf");
}

void storePdf(const QString &source, const QString &dir, qint64 id)
{
    const QString target = pdfPath(dir, id);
    copyReplacing(source, target, [&target](const QString &why) {
        return FileError(QStringLiteral("Impossible d'enregistrer le PDF %1 : %2")
                             .arg(QDir::toNativeSeparators(target), why));
    });
}
