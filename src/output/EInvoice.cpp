#include "output/EInvoice.h"

DocumentTotals eInvoiceTotals(const EInvoice &invoice)
{
    std::vector<AmountLine> amounts;
    amounts.reserve(invoice.lines.size());
    for (const EInvoiceLine &line : invoice.lines)
        amounts.push_back(AmountLine { line.quantityMilli, line.unitPriceCents, line.vatRate });
    return documentTotals(amounts, invoice.vatApplies);
}
