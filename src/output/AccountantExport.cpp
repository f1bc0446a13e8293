#include "output/AccountantExport.h"

#include "output/AccountantJournal.h"
#include "output/FolderUtils.h"
#include "output/PdfStore.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {
void writeJournalFile(const QString &path, const QByteArray &journal)
{
    QSaveFile file(path);
    const auto failed = [&path](const QString &why) {
        return FileError(QStringLiteral("Impossible d'écrire le journal %1 : %2")
                             .arg(QDir::toNativeSeparators(path), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    if (!writeFully(file, journal) || !file.flush())
        throw failed(file.errorString());
    if (!file.commit())
        throw failed(file.errorString());
}
} // namespace

QString accountantPdfName(const FollowUpRow &document)
{
    QString name = (document.isQuote ? QStringLiteral("Devis-") : QStringLiteral("Facture-"))
        + QString::number(document.numero) + QLatin1Char('-') + document.client.trimmed();
    for (QChar &c : name) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}

int exportForAccountant(const std::vector<FollowUpRow> &documents, const QDate &from, const QDate &to,
    const QString &dir, const QString &csvFile, const QString &zipFile)
{
    std::vector<const FollowUpRow *> period;
    for (const FollowUpRow &document : documents) {
        if (document.date.isValid() && document.date >= from && document.date <= to)
            period.push_back(&document);
    }
    std::sort(period.begin(), period.end(), [](const FollowUpRow *a, const FollowUpRow *b) {
        return std::tie(a->date, a->numero, a->id) < std::tie(b->date, b->numero, b->id);
    });

    std::vector<JournalEntry> entries;
    QList<ArchiveEntry> pdfs;
    QSet<QString> names;
    for (const FollowUpRow *document : period) {
        if (!document->isQuote)
            entries.push_back(JournalEntry { document->date, document->numero, document->client,
                document->totals(), document->paidCents });
        const QString pdf = pdfPath(dir, int(document->id));
        if (!QFileInfo(pdf).isFile())
            continue;
        // Two documents of the same type, number and client keep apart.
        QString name = accountantPdfName(*document);
        if (names.contains(name))
            name.insert(name.size() - 4, QLatin1Char('-') + QString::number(document->id));
        names.insert(name);
        pdfs.append(ArchiveEntry { pdf, name });
    }
    writeJournalFile(csvFile, accountantJournal(entries));
    writeArchive(pdfs, zipFile);
    return int(pdfs.size());
}
