#pragma once

#include "domain/Amounts.h"
#include "domain/PaymentStatus.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

class Database;

// A document as the follow-up of payments shows it.
struct FollowUpRow {
    qint64 id = 0;
    bool isQuote = false;
    int numero = 0;
    QString nom;
    QString client; // the client's name; empty when the client is gone
    QDate date; // invalid when the stored date is not "yyyy-mm-dd"
    QDate dueDate; // invalid when the document has none
    bool vatApplies = false;
    // As the printed document carries them.
    DocumentTotals totals;
    qint64 paidCents = 0; // deja_paye, the sum of the payments
    PaymentStatus status = PaymentStatus::Quote;

    qint64 remainingCents() const { return isQuote ? 0 : totals.grossCents - paidCents; }
};

// The number of documents and the sums of their amounts. A quote and the
// invoice made from it are one sale: the amounts are those of the invoices,
// or of the quotes when there are only quotes.
struct FollowUpSums {
    int count = 0;
    qint64 net = 0, gross = 0, paid = 0, remaining = 0;
};
FollowUpSums followUpSums(const std::vector<const FollowUpRow *> &rows);

// The total incl. VAT of the invoices of each month of the year.
std::array<qint64, 12> invoicedByMonth(const std::vector<FollowUpRow> &rows, int year);

// Every document of the company with its totals, computed from its lines as
// its printed page computes them; the status is where each stands on `today`.
// In no particular order.
std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today);
