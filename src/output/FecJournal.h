#pragma once

#include "storage/LedgerAccounts.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// What the journal for the accountant is made from, in plain rows that any
// reading of the documents can fill.

// The amounts of a document at one VAT rate and of one nature, as the
// document shows them.
struct FecSaleAmount {
    bool goods = false; // sale of goods (707); services otherwise (706)
    int rate = 0; // hundredths of a percent: 2000 is 20 %
    qint64 net = 0; // cents, without VAT
    qint64 vat = 0; // cents
};

// An invoice or a credit note.
struct FecDocument {
    QString number; // as printed
    QDate date;
    bool creditNote = false; // its amounts, as printed, are reversed in the journal
    QString clientAccount; // the client's auxiliary account; empty: the collective account alone
    QString clientName;
    QList<FecSaleAmount> amounts;
};

// Money received for a document (or paid back, as a negative amount).
struct FecPayment {
    QString documentNumber;
    QDate date;
    qint64 amount = 0; // cents
    QString means; // "virement", "chèque"...; may be empty
    QString clientAccount;
    QString clientName;
};

// The 18 columns of the "fichier des écritures comptables", in their order.
extern const QStringList fecColumns;

// The journal of the period as an FEC file: the header of the 18 columns,
// then one line per account line, tab-separated, CRLF line ends, in
// ISO 8859-15 (a character it lacks becomes "?"), dates as AAAAMMJJ,
// amounts with a decimal comma and no thousands separator, never negative.
// Two journals, their entries in date order: the sales (VE), each document
// debiting its client with its total and crediting revenue per nature and
// rate and VAT collected per rate (a credit note the other way round); and
// the bank (BQ), each payment debiting the bank and crediting the client.
// A document whose payments in the period make its total has its client
// line and theirs lettered with one code, dated by the last payment.
QByteArray fecJournal(
    const LedgerAccounts &accounts, const QList<FecDocument> &documents, const QList<FecPayment> &payments);

// The name the file takes: the company's SIREN, "FEC" and the closing date
// of the period, e.g. "732829320FEC20251231.txt".
QString fecFileName(const QString &siren, const QDate &closing);
