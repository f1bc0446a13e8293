/*
 * Assembles the stored rows of documents. A single document is built from one read per table. A
 * whole company is read table by table: the company once, its clients into a hash, the document
 * heads in order, and then lines and payments dealt out to their documents. A map from document id
 * to position in the result does the dealing.
 */
#include "storage/InvoiceRows.h"

#include <QHash>

InvoiceRows readInvoiceRows(Database &db, qint64 id)
{
    InvoiceRows rows;
    rows.document = readDocument(db, id);
    rows.company = readCompany(db, rows.document.entreprise);
    rows.client = readClient(db, rows.document.client);
    rows.lines = readLines(db, id);
    rows.payments = readPayments(db, id);
    return rows;
}

std::vector<InvoiceRows> readCompanyInvoiceRows(Database &db, qint64 entreprise)
{
    const Company company = readCompany(db, entreprise);
    QHash<qint64, Client> clients;
    for (Client &client : readDocumentClients(db, entreprise))
        clients.insert(client.id, std::move(client));

    QList<Document> heads = readCompanyDocumentHeads(db, entreprise);
    std::vector<InvoiceRows> documents;
    documents.reserve(size_t(heads.size()));
    // The key is the document id and the value is the document's index in `documents`, so each
    // line and payment finds its document in constant time.
    QHash<qint64, size_t> at;
    at.reserve(heads.size());
    for (Document &document : heads) {
        at.insert(document.id, documents.size());
        InvoiceRows rows;
        rows.company = company;
        // A client id not among those read gives a default-constructed Client, the empty row the
        // header promises for a client that is gone.
        rows.client = clients.value(document.client);
        rows.document = std::move(document);
        documents.push_back(std::move(rows));
    }
    // Lines and payments come grouped by document, each group in its order.
    readCompanyLineAmounts(db, entreprise, [&](Line &&line) {
        // Appending in the order lines are handed keeps each document's lines in their order; a
        // line whose document is not among the heads is dropped.
        if (const auto found = at.constFind(line.facture_devis); found != at.cend())
            documents[*found].lines.append(std::move(line));
    });
    // Payments are dealt out the same way, so they keep the order in which readCompanyPayments
    // lists them.
    for (Payment &payment : readCompanyPayments(db, entreprise)) {
        if (const auto found = at.constFind(payment.facture_devis); found != at.cend())
            documents[*found].payments.append(std::move(payment));
    }
    return documents;
}
