/*
 * Builds the files handed to the accountant for a period from the document records. ofPeriod picks
 * the records whose stored date parses and lies between both ends, and orders them by date, number
 * and then id. writeAccountantJournal turns the non-quotes among them into journal entries and
 * writes the CSV through a QSaveFile. writeAccountantPdfs gathers the existing PDFs of the
 * non-quotes under names that stay distinct once case-folded, and archives them. withinNameLimit
 * shortens those names to the byte limit.
 */
#include "output/AccountantExport.h"

#include "output/AccountantJournal.h"
#include "output/DocumentFileName.h"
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
// A stored date as the period compares it; invalid when it is not one.
QDate dateOf(const InvoiceRecord &document)
{
    // An empty or malformed date gives an invalid QDate, which ofPeriod leaves out of every
    // period.
    return QDate::fromString(document.document.date_, Qt::ISODate);
}

// The documents dated in the period, by date, then number.
std::vector<const InvoiceRecord *> ofPeriod(
    const std::vector<InvoiceRecord> &documents, const QDate &from, const QDate &to)
{
    // The pointers lead into `documents`, so the caller's vector must outlive the result and stay
    // unchanged while it is used.
    std::vector<std::pair<QDate, const InvoiceRecord *>> period;
    for (const InvoiceRecord &document : documents) {
        const QDate date = dateOf(document);
        if (date.isValid() && date >= from && date <= to)
            period.emplace_back(date, &document);
    }
    // The id comes last so that two documents with the same date and number still get a fixed
    // order from one run to the next.
    std::sort(period.begin(), period.end(), [](const auto &a, const auto &b) {
        return std::tie(a.first, a.second->document.numero, a.second->document.id)
            < std::tie(b.first, b.second->document.numero, b.second->document.id);
    });
    std::vector<const InvoiceRecord *> sorted;
    sorted.reserve(period.size());
    for (const auto &[date, document] : period)
        sorted.push_back(document);
    return sorted;
}
} // namespace

QString accountantPdfName(const InvoiceRecord &document)
{
    return documentFileName(document, QStringLiteral(".pdf"));
}

QString withinNameLimit(const QString &stem, const QString &ending)
{
    // The ending is counted first so that it is always kept whole and only the stem gives way; an
    // ending of 255 bytes or more leaves no stem at all.
    qsizetype bytes = ending.toUtf8().size();
    qsizetype kept = 0;
    while (kept < stem.size()) {
        // A character written with two UTF-16 units stays whole.
        const qsizetype units
            = stem.at(kept).isHighSurrogate() && kept + 1 < stem.size() && stem.at(kept + 1).isLowSurrogate()
            ? 2
            : 1;
        // With the ending "-7.pdf" (6 bytes), the stem may use 249 bytes; a two-byte "é" that
        // would bring it to 250 is dropped, along with everything after it.
        const qsizetype size = stem.mid(kept, units).toUtf8().size();
        if (bytes + size > maxEntryNameBytes)
            break;
        bytes += size;
        kept += units;
    }
    return stem.left(kept) + ending;
}

void writeAccountantJournal(
    const std::vector<InvoiceRecord> &documents, const QDate &from, const QDate &to, const QString &csvFile)
{
    std::vector<JournalEntry> entries;
    for (const InvoiceRecord *document : ofPeriod(documents, from, to)) {
        // Credit notes are not quotes, so they stay in the journal.
        if (document->document.est_devis == 1)
            continue;
        // paidOn stays invalid when the document has no payment; otherwise std::max keeps the
        // latest payment date.
        QDate paidOn;
        for (const Payment &payment : document->payments)
            paidOn = std::max(paidOn, QDate::fromString(payment.date_, Qt::ISODate));
        entries.push_back(JournalEntry { dateOf(*document), document->document.numero, document->client.nom,
            document->totals, document->document.deja_paye,
            QDate::fromString(document->document.date_echeance, Qt::ISODate), paidOn });
    }
    const QByteArray journal = accountantJournal(entries);
    QSaveFile file(csvFile);
    const auto failed = [&csvFile](const QString &why) {
        return FileError(QStringLiteral("Impossible d'écrire le journal %1 : %2")
                             .arg(QDir::toNativeSeparators(csvFile), why));
    };
    // Each failure throws before the commit, and an uncommitted QSaveFile leaves the earlier
    // journal as it was.
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    if (!writeFully(file, journal))
        throw failed(file.errorString());
    commitReplacing(file, failed);
}

int writeAccountantPdfs(const std::vector<InvoiceRecord> &documents, const QDate &from, const QDate &to,
    const QString &dir, const QString &zipFile)
{
    QList<ArchiveEntry> pdfs;
    // Compared as a system that ignores case compares them, where the
    // accountant may well unpack the archive.
    QSet<QString> taken;
    for (const InvoiceRecord *document : ofPeriod(documents, from, to)) {
        // A quote is no entry of the books.
        const QString pdf = pdfPath(dir, document->document.id);
        if (document->document.est_devis == 1 || !QFileInfo(pdf).isFile())
            continue;
        // Two documents of the same type, number and client keep apart by
        // their ids; should that name be a third document's own, a count
        // follows.
        QString name = accountantPdfName(*document);
        // accountantPdfName always ends in ".pdf", which is four characters long.
        const QString stem = name.chopped(4);
        const QString id = QLatin1Char('-') + QString::number(document->document.id);
        // A second "Facture 12 - Dupont.pdf" of id 7 becomes "Facture 12 - Dupont-7.pdf"; if that
        // name is taken too, n = 2 gives "Facture 12 - Dupont-7-2.pdf".
        for (int n = 1; taken.contains(name.toCaseFolded()); ++n)
            name = withinNameLimit(
                stem, id + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".pdf"));
        taken.insert(name.toCaseFolded());
        pdfs.append(ArchiveEntry { pdf, name });
    }
    writeArchive(pdfs, zipFile);
    // The count covers only the PDFs written into the archive; skipped quotes and missing files
    // are not counted.
    return int(pdfs.size());
}
