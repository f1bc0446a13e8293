#pragma once

#include "domain/InvoiceRecord.h"

#include <QDate>
#include <QString>

#include <vector>

// What the accountant is handed for a period of days (both ends included),
// from the records of the company's documents (readInvoiceRecords), whose
// totals are those of the printed pages. Each file is
// written under a temporary name and takes its own when whole, so a failure
// leaves an earlier file as it was. Both raise FileError.

// The sales journal (AccountantJournal.h) of the period's invoices, by date
// then number.
void writeAccountantJournal(
    const std::vector<InvoiceRecord> &documents, const QDate &from, const QDate &to, const QString &csvFile);

// An archive of the PDFs of the period's invoices (credit notes among them,
// quotes not) that have one,
// each named accountantPdfName(), followed by the document's id (and a count
// should that be taken too) where names would otherwise be the same, case
// aside: no PDF hides another. Gives the number of PDFs archived.
int writeAccountantPdfs(const std::vector<InvoiceRecord> &documents, const QDate &from, const QDate &to,
    const QString &dir, const QString &zipFile);

// "Facture 12 - Dupont SARL.pdf": the document's readable file name
// (DocumentFileName.h).
QString accountantPdfName(const InvoiceRecord &document);

// The most bytes of UTF-8 a file name may have on the usual file systems,
// beyond which an unpacking tool cannot create the file.
inline constexpr qsizetype maxEntryNameBytes = 255;

// `stem` followed by `ending`, the stem cut between two characters so that
// the whole holds at most maxEntryNameBytes of UTF-8.
QString withinNameLimit(const QString &stem, const QString &ending);
