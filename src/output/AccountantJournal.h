#pragma once

#include "domain/Amounts.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// One invoice of the sales journal handed to the accountant.
struct JournalEntry {
    QDate date;
    int number = 0;
    QString client;
    DocumentTotals totals;
    qint64 paidCents = 0;
    QDate dueDate; // invalid when the invoice has none
    QDate paidOn; // the day of its last payment; invalid when none was made
};

// The sales journal as French spreadsheets open it: UTF-8 with a byte-order
// mark, ";" between fields, a comma before the cents, CRLF line ends, fields
// quoted when they hold a separator, a quote or a line break, a client's name
// that a spreadsheet would run as a formula preceded by an apostrophe (amounts
// stay numbers, a refund's minus sign included). Columns: date,
// number, client, due date, the net amount of each rate the program knows
// (vatRates, highest first; zero where unused) then of any other rate met in
// the entries, the VAT of each of those rates, total incl. VAT, amount paid,
// date of the last payment. The columns stay the same from one period to
// the next, whatever the rates used, as long as the data use only the
// program's own rates.
QByteArray accountantJournal(const std::vector<JournalEntry> &entries);
