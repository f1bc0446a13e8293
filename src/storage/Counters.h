#pragma once

#include <QtGlobal>

class Database;

// A company's numbering counters: the row of the table derniers_numeros.
struct Counters {
    qint64 entreprise = 0; // the company's id
    int dernier_client = 0;
    int derniere_facture = 0;
    int dernier_devis = 0;

    bool operator==(const Counters &) const = default;
};

// The counters of the company; all 0 when it has none yet.
Counters readCounters(Database &db, qint64 entreprise);
bool countersStored(Database &db, qint64 entreprise);
void insertCounters(Database &db, const Counters &counters);
// Writes the three counters of the company counters.entreprise.
void updateCounters(Database &db, const Counters &counters);
