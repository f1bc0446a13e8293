#include "domain/InvoiceRecord.h"

#include "domain/Numbering.h"

namespace {
// The totals of the lines, at their rates when VAT applies.
DocumentTotals linesTotals(const QList<Line> &lines, bool vatApplies)
{
    std::vector<AmountLine> amounts;
    amounts.reserve(size_t(lines.size()));
    for (const Line &line : lines)
        amounts.push_back(AmountLine { line.quantite_milliemes, line.prix_unitaire, line.taux_tva });
    return documentTotals(amounts, vatApplies);
}

InvoiceRecord recordOf(InvoiceRows rows, const Counters &counters)
{
    const DocumentTotals totals = linesTotals(rows.lines, rows.document.tva == 1);
    const QString numberText = documentNumberText(rows.document, counters);
    return InvoiceRecord { std::move(rows), totals, numberText, {}, {} };
}

InvoiceRecord::Reference referenceTo(Database &db, const Document &document, const Counters &counters)
{
    return { documentNumberText(document, counters), document.date_,
        linesTotals(readLines(db, document.id), document.tva == 1).grossCents };
}
} // namespace

InvoiceRecord readInvoiceRecord(Database &db, qint64 id)
{
    InvoiceRows rows = readInvoiceRows(db, id);
    const Counters counters = readCounters(db, rows.document.entreprise);
    InvoiceRecord record = recordOf(std::move(rows), counters);
    const Document &document = record.document;
    if (document.est_devis == 1 || document.origine == 0)
        return record;
    if (document.type_document == CreditNote) {
        const Document invoice = readDocument(db, document.origine);
        if (invoice.id != 0)
            record.credited.push_back(referenceTo(db, invoice, counters));
    } else if (document.type_document == Ordinary) {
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
