/*
 * Builds the records every output prints from, computing each document's totals from its lines and
 * its number from its series. readInvoiceRecord also looks up the other invoices the document
 * names. readInvoiceRecords reads a whole company with a single read of the counters and leaves
 * those references empty.
 */
#include "domain/InvoiceRecord.h"

#include "domain/Numbering.h"
#include "domain/VatCategories.h"

DocumentTotals linesTotals(const QList<Line> &lines, const Document &document)
{
    const bool vatApplies = document.tva == 1;
    std::vector<AmountLine> amounts;
    amounts.reserve(size_t(lines.size()));
    for (const Line &line : lines) {
        // Each line's VAT category and charged rate depend on whether the document applies VAT at
        // all, so the same line totals differently on a document without VAT.
        const VatCategory &category = lineVatCategory(line.categorie_tva, line.taux_tva, vatApplies);
        amounts.push_back(AmountLine { line.quantite_milliemes, line.prix_unitaire,
            chargedVatRate(category, line.taux_tva), QLatin1String(category.key), line.remise });
    }
    return documentTotals(
        amounts, vatApplies, DocumentDiscount { document.remise_pourcent, document.remise_montant });
}

namespace {
InvoiceRecord recordOf(InvoiceRows rows, const Counters &counters)
{
    const DocumentTotals totals = linesTotals(rows.lines, rows.document);
    const QString numberText = documentNumberText(rows.document, counters);
    return InvoiceRecord { std::move(rows), totals, numberText, {}, {} };
}

InvoiceRecord::Reference referenceTo(Database &db, const Document &document, const Counters &counters)
{
    // A referenced invoice's gross is recomputed from its own lines, the same way its own record
    // would compute it.
    return { documentNumberText(document, counters), document.date_,
        linesTotals(readLines(db, document.id), document).grossCents };
}
} // namespace

InvoiceRecord readInvoiceRecord(Database &db, qint64 id)
{
    InvoiceRows rows = readInvoiceRows(db, id);
    const Counters counters = readCounters(db, rows.document.entreprise);
    InvoiceRecord record = recordOf(std::move(rows), counters);
    const Document &document = record.document;
    // Quotes, and documents not made from another, name no other invoice.
    if (document.est_devis == 1 || document.origine == 0)
        return record;
    if (document.type_document == CreditNote) {
        const Document invoice = readDocument(db, document.origine);
        if (invoice.id != 0)
            record.credited.push_back(referenceTo(db, invoice, counters));
    } else if (document.type_document == Ordinary) {
        // For an ordinary invoice, origine is the quote it was made from. Only the issued deposit
        // invoices of that quote are deducted; their drafts are not.
        for (const Document &deposit : documentsMadeFrom(db, document.origine, DepositInvoice)) {
            if (deposit.emise == 1)
                record.deposits.push_back(referenceTo(db, deposit, counters));
        }
    }
    return record;
}

std::vector<InvoiceRecord> readInvoiceRecords(Database &db, qint64 entreprise)
{
    std::vector<InvoiceRows> read = readCompanyInvoiceRows(db, entreprise);
    const Counters counters = readCounters(db, entreprise);
    std::vector<InvoiceRecord> records;
    records.reserve(read.size());
    for (InvoiceRows &rows : read)
        records.push_back(recordOf(std::move(rows), counters));
    return records;
}
