#pragma once

#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Documents.h"
#include "storage/Lines.h"
#include "storage/Payments.h"

#include <vector>

// The rows one document is made of, as stored: its own, its company's, its
// client's (an empty row when the client is gone), its lines in their order
// and its payments oldest first.
struct InvoiceRows {
    Company company;
    Client client;
    Document document;
    QList<Line> lines;
    QList<Payment> payments;
};

// The rows of document id; an empty document row when there is none.
InvoiceRows readInvoiceRows(Database &db, qint64 id);

// The rows of every document of the company, by id, as far as its figures
// go: the lines carry their amounts without their texts, the documents no
// more than their follow-up and the accountant's files show
// (readCompanyDocumentHeads, readCompanyLineAmounts). A page is printed from
// readInvoiceRows. Read table by table rather than document by document: a
// company of twenty thousand documents is read in five statements, and
// without the lines' texts, which are most of its bytes.
std::vector<InvoiceRows> readCompanyInvoiceRows(Database &db, qint64 entreprise);
