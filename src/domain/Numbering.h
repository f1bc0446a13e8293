#pragma once

#include "storage/Counters.h"

class Database;

// The numbering of a company's clients, invoices and quotes, kept in its
// counters row. Every action that saves a number moves the counters through
// here, inside the action's own transaction.
enum class Series { Clients, Invoices, Quotes };

// The number proposed after a counter. The number fields keep it within
// their own range.
int followingNumber(int counter);

// Moves the counter of `series` after something numbered `numero` was saved:
// the client and quote counters only grow, the invoice counter follows the
// last invoice saved, smaller or not. A company without a counters row gets
// one, with `start` (0 or 1) for the two other counters.
void advanceCounter(Database &db, qint64 entreprise, Series series, int numero, int start);

// The counters as the user sets them, higher or lower.
void setCounters(Database &db, const Counters &counters);

// The first invoice number after the invoice counter that no invoice of the
// company has.
int nextFreeInvoiceNumber(Database &db, qint64 entreprise);
