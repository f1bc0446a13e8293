#pragma once

#include "domain/Amounts.h"
#include "domain/PaymentStatus.h"

#include <QDate>
#include <QString>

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

// Every document of the company with its totals, computed from its lines as
// its printed page computes them; the status is where each stands on `today`.
// In no particular order.
std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today);
