#include "domain/InvoiceRecord.h"

#include "domain/VatCategories.h"

QString displayNumber(const InvoiceRecord &record)
{
    return QString::number(record.document.numero);
}

DocumentTotals linesTotals(const QList<Line> &lines, const Document &document)
{
    const bool vatApplies = document.tva == 1;
    std::vector<AmountLine> amounts;
    amounts.reserve(size_t(lines.size()));
    for (const Line &line : lines) {
        const VatCategory &category = lineVatCategory(line.categorie_tva, line.taux_tva, vatApplies);
        amounts.push_back(AmountLine { line.quantite_milliemes, line.prix_unitaire,
            chargedVatRate(category, line.taux_tva), QLatin1String(category.key), line.remise });
    }
    return documentTotals(
        amounts, vatApplies, DocumentDiscount { document.remise_pourcent, document.remise_montant });
}

namespace {
InvoiceRecord recordOf(InvoiceRows rows)
{
    const DocumentTotals totals = linesTotals(rows.lines, rows.document);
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
