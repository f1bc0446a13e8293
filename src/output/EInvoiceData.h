#pragma once

#include "output/EInvoice.h"

class Database;

// The electronic invoice that the stored invoice id_facture_devis states:
// its company as seller, its client as buyer, its lines in their order. A
// stored date that is not a date gives an invalid date, which
// missingForEInvoice then names.
EInvoice readEInvoice(Database &db, qint64 id_facture_devis);
