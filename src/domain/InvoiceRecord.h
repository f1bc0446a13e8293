#pragma once

#include "domain/Amounts.h"
#include "storage/InvoiceRows.h"

#include <vector>

// Everything one document states, read once and handed to whatever shows it:
// the printed page, the electronic invoice, the follow-up row and the
// accountant's files. Its totals are computed here, from its lines, by
// documentTotals: every one of them prints the same figures.
struct InvoiceRecord : InvoiceRows {
    DocumentTotals totals;
    // The document's number as its series prints it (Numbering.h); empty in
    // a record put together by hand, which printedNumber then prints plain.
    // The printed number is the one of the page, the e-invoice, the
    // follow-up and the names of the files that leave the program.
    QString numberText;
    QString printedNumber() const
    {
        return numberText.isEmpty() ? QString::number(document.numero) : numberText;
    }
    // Another invoice the document names: the invoice a credit note
    // cancels, a deposit invoice a final invoice deducts.
    struct Reference {
        QString numberText;
        QString date; // "yyyy-mm-dd"
        qint64 grossCents = 0;
    };
    // A credit note's invoice; empty for any other document.
    std::vector<Reference> credited;
    // The issued deposit invoices of the quote an invoice was made from,
    // which its amount due leaves out.
    std::vector<Reference> deposits;
    qint64 depositsCents() const
    {
        qint64 sum = 0;
        for (const Reference &deposit : deposits)
            sum += deposit.grossCents;
        return sum;
    }
};

// The totals of the document's lines, each line in its VAT situation at its
// discount, less the document's discount: the figures every output prints.
DocumentTotals linesTotals(const QList<Line> &lines, const Document &document);

// The record of document id; an empty document row, without lines, when
// there is none.
InvoiceRecord readInvoiceRecord(Database &db, qint64 id);

// The records of every document of the company, by id, as far as their
// figures go (readCompanyInvoiceRows): what the follow-up and the
// accountant's files need, not what a page prints: the references are left
// empty.
std::vector<InvoiceRecord> readInvoiceRecords(Database &db, qint64 entreprise);
