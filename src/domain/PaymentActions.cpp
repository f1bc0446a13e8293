/*
 * Checks a typed payment against its invoice, then records it. The user is asked any question
 * before the transaction; inside the transaction the invoice is read again and the payment is
 * written.
 */
#include "domain/PaymentActions.h"

#include "domain/Amounts.h"
#include "domain/DocumentActions.h"
#include "domain/InvoiceRecord.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Lines.h"
#include "storage/Payments.h"
#include "storage/Transaction.h"

#include <vector>

namespace {
// What remains due on the document, its total as its printed page computes it.
qint64 remainingCents(Database &db, const Document &document)
{
    // Gross total of the current lines minus deja_paye. It is negative when the invoice is
    // overpaid, so any positive payment then goes above it.
    return linesTotals(readLines(db, document.id), document).grossCents - document.deja_paye;
}
} // namespace

Outcome payInvoice(Database &db, const TypedPayment &payment, const Confirm &confirm)
{
    const Document invoice = readDocument(db, payment.invoiceId);
    if (invoice.id == 0)
        return Outcome::refused(goneDocument);
    if (invoice.est_devis == 1)
        return Outcome::refused(quotePaymentRefusal);
    const std::optional<int> cents = correctPrix(payment.amount);
    if (!cents)
        return Outcome::refused(QStringLiteral("Montant incorrect"));
    if (*cents <= 0)
        return Outcome::refused(QStringLiteral("Le montant doit être positif."));
    // Asked before the transaction: no lock is held while the user thinks.
    const qint64 remaining = remainingCents(db, invoice);
    // Example: with 5000 cents remaining, a payment of 6000 asks the question and 5000 does not.
    // Answering No gives up without a message.
    if (*cents > remaining
        && !confirm(QStringLiteral("Ce paiement dépasse le reste dû (%1). L'enregistrer quand même ?")
                        .arg(euroText(remaining))))
        return Outcome::givenUp();

    Transaction transaction(db);
    // Read again under the lock, because the invoice may have been deleted while the question was
    // open.
    if (readDocument(db, invoice.id).id == 0)
        return Outcome::refused(goneDocument);
    // A means that is not in paymentMeans is stored as empty text.
    recordPayment(db,
        Payment { 0, invoice.id, sqlite_date(payment.date), *cents,
            paymentMeans.contains(payment.means) ? payment.means : QString() });
    transaction.commit();
    return Outcome::done(invoice.id);
}
