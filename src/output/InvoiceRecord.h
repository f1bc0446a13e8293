#pragma once

#include "output/EInvoice.h"

class Database;

// Everything a stored document states, gathered from its row, its company,
// its client and its lines: the form that the checks of EInvoiceCheck.h
// read. A date that is missing or not a date is left invalid.
EInvoice readInvoiceRecord(Database &db, qint64 id_facture_devis);
