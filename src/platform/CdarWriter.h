#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// What was cashed at one VAT rate.
struct CollectedAmount {
    qint64 cents = 0; // tax included
    int vatRate = 0; // hundredths of a percent: 20 % is 2000
};

// Everything the "Encaissée" (212) status of a paid invoice states. A
// company that pays VAT on receipts owes it when a services invoice is paid:
// the status tells the tax administration how much was cashed at which rate.
struct CollectedStatus {
    QString sellerSiren;
    QString sellerName;
    QString buyerSiren;
    QString buyerName;
    QString invoiceNumber;
    QDate invoiceDate;
    // When the platform received the invoice (its "Déposée" status); the
    // invoice's date when not known.
    QDateTime depositedAt;
    QDate paidOn;
    QList<CollectedAmount> amounts; // at least one
    QDateTime writtenAt; // when the message is made
};

// The status as a CDAR message about that one invoice, for the seller's
// platform to pass on to the buyer and the tax administration.
QByteArray writeCollectedStatus(const CollectedStatus &status);

// The name the message is sent under.
QString collectedStatusFileName(const CollectedStatus &status);
