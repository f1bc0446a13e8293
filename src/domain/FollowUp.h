#pragma once

#include "domain/Amounts.h"
#include "domain/InvoiceRecord.h"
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
    // A credit note counts against the revenue: its totals are negative.
    bool isCreditNote = false;
    int numero = 0;
    QString numberText; // the number as its series prints it
    QString nom;
    QString client; // the client's name; empty when the client is gone
    QDate date; // invalid when the stored date is not "yyyy-mm-dd"
    QDate dueDate; // invalid when the document has none
    bool vatApplies = false;
    // The record's, which the printed document carries.
    DocumentTotals totals;
    qint64 paidCents = 0; // deja_paye, the sum of the payments
    PaymentStatus status = PaymentStatus::Quote;
    // What the issued credit notes of an invoice take off it, incl. VAT.
    qint64 creditedCents = 0;

    qint64 remainingCents() const
    {
        return isQuote || isCreditNote ? 0 : totals.grossCents - paidCents - creditedCents;
    }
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

// The row of a document's record; the status is where it stands on `today`.
FollowUpRow followUpRow(const InvoiceRecord &record, const QDate &today);

// The row of every document of the company, from its record, the issued
// credit notes set against their invoices. In no particular order.
std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today);
