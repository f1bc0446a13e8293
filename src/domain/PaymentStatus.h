#pragma once

#include <QDate>
#include <QString>

// Where a document stands for the follow-up of payments.
// An invoice whose credit notes cancel all of it is Cancelled.
enum class PaymentStatus { Quote, Paid, NotDue, Overdue, Cancelled };

// An invoice is paid once what was paid reaches its total, due on its due
// date and overdue from the day after. Without a due date it is due thirty
// days after its date, the delay the Code de commerce sets when none was
// agreed.
PaymentStatus paymentStatus(bool isQuote, qint64 grossCents, qint64 paidCents, const QDate &date,
    const QDate &dueDate, const QDate &today);

// "Devis", "Payée", "À échoir", "En retard".
QString paymentStatusText(PaymentStatus status);
