/*
 * Turns each document's record into the row the payment follow-up shows, and adds those rows up.
 * readFollowUp builds every row with followUpRow, then sets the issued credit notes against the
 * invoices they name, which can change an invoice's status. followUpSums and invoicedByMonth only
 * read rows already built. Credit-note rows carry negated totals, so sums over invoices and credit
 * notes net them out.
 */
#include "domain/FollowUp.h"

#include <algorithm>
#include <map>

FollowUpRow followUpRow(const InvoiceRecord &record, const QDate &today)
{
    const Document &document = record.document;
    FollowUpRow row;
    row.id = document.id;
    row.isQuote = document.est_devis == 1;
    row.isCreditNote = document.type_document == CreditNote;
    row.numero = document.numero;
    row.numberText = record.printedNumber();
    row.nom = document.nom;
    row.client = record.client.nom;
    row.date = QDate::fromString(document.date_, Qt::ISODate);
    row.dueDate = QDate::fromString(document.date_echeance, Qt::ISODate);
    row.vatApplies = document.tva == 1;
    row.paidCents = document.deja_paye;
    row.totals = record.totals;
    // A credit note's totals are turned negative so that it counts against the revenue, and it
    // owes nothing, so its status is Paid.
    if (row.isCreditNote) {
        row.totals.netCents = -row.totals.netCents;
        row.totals.vatCents = -row.totals.vatCents;
        row.totals.grossCents = -row.totals.grossCents;
        row.status = PaymentStatus::Paid;
        return row;
    }
    row.status
        = paymentStatus(row.isQuote, row.totals.grossCents, row.paidCents, row.date, row.dueDate, today);
    return row;
}

std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today)
{
    std::vector<FollowUpRow> rows;
    std::map<qint64, qint64> credited; // by invoice id
    for (const InvoiceRecord &record : readInvoiceRecords(db, entreprise)) {
        rows.push_back(followUpRow(record, today));
        const Document &document = record.document;
        // Only issued credit notes count. The record's totals are still positive here, so an
        // invoice of 12000 cents with a credit note of 2000 gets 2000.
        if (document.type_document == CreditNote && document.emise == 1)
            credited[document.origine] += record.totals.grossCents;
    }
    for (FollowUpRow &row : rows) {
        const auto found = credited.find(row.id);
        if (row.isQuote || row.isCreditNote || found == credited.end())
            continue;
        row.creditedCents = found->second;
        // A credit covering the whole gross cancels the invoice. Otherwise the status is taken on
        // what is left (12000 − 2000 = 10000 cents) against what was paid.
        row.status = row.creditedCents >= row.totals.grossCents
            ? PaymentStatus::Cancelled
            : paymentStatus(false, row.totals.grossCents - row.creditedCents, row.paidCents, row.date,
                row.dueDate, today);
    }
    return rows;
}

FollowUpSums followUpSums(const std::vector<const FollowUpRow *> &rows)
{
    FollowUpSums sums;
    // When any row is an invoice, only the invoices are summed, so a quote and its invoice are not
    // counted twice; with quotes alone, the quotes are summed. The count takes every row.
    const bool invoices
        = std::any_of(rows.begin(), rows.end(), [](const FollowUpRow *row) { return !row->isQuote; });
    for (const FollowUpRow *row : rows) {
        ++sums.count;
        if (row->isQuote == invoices)
            continue;
        sums.net += row->totals.netCents;
        sums.gross += row->totals.grossCents;
        sums.paid += row->paidCents;
        sums.remaining += row->remainingCents();
    }
    return sums;
}

std::array<qint64, 12> invoicedByMonth(const std::vector<FollowUpRow> &rows, int year)
{
    std::array<qint64, 12> months {};
    for (const FollowUpRow &row : rows) {
        // Credit notes are not quotes, so their negative totals lower their month. A row whose
        // date is invalid has year 0 and is left out.
        if (!row.isQuote && row.date.year() == year)
            months[size_t(row.date.month() - 1)] += row.totals.grossCents;
    }
    return months;
}
