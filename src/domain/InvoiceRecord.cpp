#include "domain/InvoiceRecord.h"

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

InvoiceRecord recordOf(InvoiceRows rows)
{
    const DocumentTotals totals = linesTotals(rows.lines, rows.document.tva == 1);
    return InvoiceRecord { std::move(rows), totals };
}
} // namespace

InvoiceRecord readInvoiceRecord(Database &db, qint64 id)
{
    return recordOf(readInvoiceRows(db, id));
}

std::vector<InvoiceRecord> readInvoiceRecords(Database &db, qint64 entreprise)
{
    std::vector<InvoiceRows> read = readCompanyInvoiceRows(db, entreprise);
    std::vector<InvoiceRecord> records;
    records.reserve(read.size());
    for (InvoiceRows &rows : read)
        records.push_back(recordOf(std::move(rows)));
    return records;
}
