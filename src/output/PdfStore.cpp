/*
 * Maps each document id to its file in the PDF store and copies a document's PDF into that store.
 * When a database opens, it moves the id sequence past every stored PDF, so a stored PDF is never
 * given to a new document.
 */
#include "output/PdfStore.h"

#include "output/DataSetLayout.h"
#include "output/DurableCopy.h"

#include "storage/UniqueIds.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

QString pdfPath(const QString &dir, qint64 id)
{
    // pdfFolder is appended straight after dir, which must already end with a separator. For
    // example, id 42 gives dir + pdfFolder + "/42.pdf".
    return dir + pdfFolder + QLatin1Char('/') + QString::number(id) + QStringLiteral(".pdf");
}

void storePdf(const QString &source, const QString &dir, qint64 id)
{
    const QString target = pdfPath(dir, id);
    // The error factory names the target in native separators, so a failed copy reports where the
    // PDF was meant to go.
    copyReplacing(source, target, [&target](const QString &why) {
        return FileError(QStringLiteral("Impossible d'enregistrer le PDF %1 : %2")
                             .arg(QDir::toNativeSeparators(target), why));
    });
}

void reserveStoredPdfIds(Database &db, const QString &pdfFolderPath)
{
    qint64 largest = 0;
    QDirIterator files(pdfFolderPath, { QStringLiteral("*.pdf") }, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QString name = files.nextFileInfo().completeBaseName();
        bool isNumber = false;
        const qint64 id = name.toLongLong(&isNumber);
        // Only names that print back as the same number count. "12.pdf" gives 12, while "007.pdf"
        // (it prints back as "7") and "12a.pdf" are skipped.
        if (isNumber && QString::number(id) == name)
            largest = std::max(largest, id);
    }
    // With no numbered PDF in the folder, largest stays 0.
    reserveIdsThrough(db, QStringLiteral("facture_devis"), largest);
}
