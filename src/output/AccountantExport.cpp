#include "output/AccountantExport.h"

#include "output/AccountantJournal.h"
#include "output/DurableCopy.h"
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
// The documents dated in the period, by date, then number.
std::vector<const FollowUpRow *> ofPeriod(
    const std::vector<FollowUpRow> &documents, const QDate &from, const QDate &to)
{
    std::vector<const FollowUpRow *> period;
    for (const FollowUpRow &document : documents) {
        if (document.date.isValid() && document.date >= from && document.date <= to)
            period.push_back(&document);
    }
    std::sort(period.begin(), period.end(), [](const FollowUpRow *a, const FollowUpRow *b) {
        return std::tie(a->date, a->numero, a->id) < std::tie(b->date, b->numero, b->id);
    });
    return period;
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

void writeAccountantJournal(
    const std::vector<FollowUpRow> &documents, const QDate &from, const QDate &to, const QString &csvFile)
{
    std::vector<JournalEntry> entries;
    for (const FollowUpRow *document : ofPeriod(documents, from, to)) {
        if (!document->isQuote)
            entries.push_back(JournalEntry {
                document->date, document->numero, document->client, document->totals, document->paidCents });
    }
    const QByteArray journal = accountantJournal(entries);
    QSaveFile file(csvFile);
    const auto failed = [&csvFile](const QString &why) {
        return FileError(QStringLiteral("Impossible d'écrire le journal %1 : %2")
                             .arg(QDir::toNativeSeparators(csvFile), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    if (!writeFully(file, journal))
        throw failed(file.errorString());
    commitReplacing(file, failed);
}

int writeAccountantPdfs(const std::vector<FollowUpRow> &documents, const QDate &from, const QDate &to,
    const QString &dir, const QString &zipFile)
{
    QList<ArchiveEntry> pdfs;
    QSet<QString> names;
    for (const FollowUpRow *document : ofPeriod(documents, from, to)) {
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
    writeArchive(pdfs, zipFile);
    return int(pdfs.size());
}
