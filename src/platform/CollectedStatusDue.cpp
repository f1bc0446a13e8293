/*
 * Decides whether a payment completes a services invoice that is taxed on receipts, which is when
 * the 212 status is owed.
 */
#include "platform/CollectedStatusDue.h"

#include "storage/Documents.h"

bool collectedStatusDue(const Document &invoice, qint64 totalCents, qint64 paidBefore, qint64 paidAfter)
{
    const bool services = invoice.nature == QLatin1String(documentNatures[1]);
    const bool vatOnReceipts = invoice.tva == 1 && invoice.tva_debits == 0;
    // The test is a crossing, so the status is due once: with a total of 10000, paying 6000 and
    // then 4000 gives true only for the second payment.
    return !invoice.est_devis && services && vatOnReceipts && totalCents > 0 && paidBefore < totalCents
        && paidAfter >= totalCents;
}
