#pragma once

#include "domain/Outcome.h"
#include "storage/Counters.h"
#include "storage/Documents.h"

#include <QDate>

class Database;

// The numbering of a company's clients, invoices, quotes, credit notes and
// deposit invoices, kept in its counters row. Every action that saves a
// number moves the counters through here, inside the action's own
// transaction.
enum class Series { Clients, Invoices, Quotes, CreditNotes, Deposits };

// The number proposed after a counter. The number fields keep it within
// their own range.
int followingNumber(int counter);

// The series a document is numbered in: deposit invoices follow the
// invoices unless the company gives them a series of their own.
Series seriesOf(const Document &document, const Counters &counters);

// The invoice types that share the numbers of an invoice series
// (documentTypeBit); 0 for the clients and the quotes.
int seriesTypeMask(Series series, const Counters &counters);

// Moves the counter of `series` after something numbered `numero` was saved:
// the client and quote counters only grow, the counters of invoices, credit
// notes and deposit invoices follow the last one saved, smaller or not. A
// company without a counters row gets one, with `start` (0 or 1) for the
// other counters.
void advanceCounter(Database &db, qint64 entreprise, Series series, int numero, int start);

// The counters and formats as the user sets them, higher or lower. Refused
// when a format is refused (numberFormatRefusal), or when the counter of a
// series of invoices goes below its highest issued number: the numbers
// after it are then given to new invoices only.
Outcome setCounters(Database &db, const Counters &counters);

// The first number after the counter of the series that no document of the
// series has.
int nextFreeNumber(Database &db, qint64 entreprise, Series series);
int nextFreeInvoiceNumber(Database &db, qint64 entreprise);

// Why the number format cannot be used; empty when it can. A format is a
// text of letters, digits, "-" and "_" with the marks {AAAA} (the year of the
// document's date), {AA} (its last two digits), {MM} (its month) and one
// {N…}, the number with at least as many digits as N's: "F-{AAAA}-{NNNN}".
// The empty format prints the plain number.
QString numberFormatRefusal(const QString &format);

// The number as the format prints it for a document of that date; the plain
// number for the empty format.
QString formattedNumber(const QString &format, int numero, const QDate &date);

// The document's number as its series prints it.
QString documentNumberText(const Document &document, const Counters &counters);
QString documentNumberText(Database &db, const Document &document);
