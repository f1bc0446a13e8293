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
};

// The document's number as printed and named: on its page, in its
// e-invoice and in the names of the files that leave the program.
QString displayNumber(const InvoiceRecord &record);

// The totals of the document's lines, each line in its VAT situation at its
// discount, less the document's discount: the figures every output prints.
DocumentTotals linesTotals(const QList<Line> &lines, const Document &document);

// The record of document id; an empty document row, without lines, when
// there is none.
InvoiceRecord readInvoiceRecord(Database &db, qint64 id);

// The records of every document of the company, by id, as far as their
// figures go (readCompanyInvoiceRows): what the follow-up and the
// accountant's files need, not what a page prints.
std::vector<InvoiceRecord> readInvoiceRecords(Database &db, qint64 entreprise);
