/*
 * Sorts a document for the payment follow-up and gives each status its French label.
 */
#include "domain/PaymentStatus.h"

PaymentStatus paymentStatus(bool isQuote, qint64 grossCents, qint64 paidCents, const QDate &date,
    const QDate &dueDate, const QDate &today)
{
    if (isQuote)
        return PaymentStatus::Quote;
    // This is also Paid when overpaid, or when the total is zero or below.
    if (paidCents >= grossCents)
        return PaymentStatus::Paid;
    const QDate due = dueDate.isValid() ? dueDate : date.addDays(30);
    // Overdue only from the day after the due date. With a date of 1 March and no due date, the
    // document is due on 31 March and overdue from 1 April.
    return due.isValid() && today > due ? PaymentStatus::Overdue : PaymentStatus::NotDue;
}

QString paymentStatusText(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Quote:
        return QStringLiteral("Devis");
    case PaymentStatus::Paid:
        return QStringLiteral("Payée");
    case PaymentStatus::NotDue:
        return QStringLiteral("À échoir");
    case PaymentStatus::Overdue:
        return QStringLiteral("En retard");
    case PaymentStatus::Cancelled:
        return QStringLiteral("Annulée par avoir");
    }
    return {};
}
