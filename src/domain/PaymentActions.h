#pragma once

#include "domain/Outcome.h"

#include <QDate>
#include <QString>

class Database;

// Why a payment is not recorded on a quote.
inline const QString quotePaymentRefusal
    = QStringLiteral("Un paiement s'enregistre sur une facture, pas sur un devis.");

// A payment as the user typed it.
struct TypedPayment {
    qint64 invoiceId = 0;
    QDate date;
    QString amount; // as typed
    QString means; // one of paymentMeans; any other is recorded as not known
};

// Records the payment on its invoice, whose paid amount becomes the sum of
// its payments. Refused, in this order, when the invoice is gone, when it is
// a quote, when the amount is not a number or not above zero; an amount
// above what remains due is recorded only when the user says so to the
// question. Done with the invoice's id.
Outcome payInvoice(Database &db, const TypedPayment &payment, const Confirm &confirm);
