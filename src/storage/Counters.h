#pragma once

#include <QString>

class Database;

// A company's numbering counters: the row of the table derniers_numeros.
struct Counters {
    qint64 entreprise = 0; // the company's id
    int dernier_client = 0;
    int derniere_facture = 0;
    int dernier_devis = 0;
    int dernier_avoir = 0; // credit notes
    int dernier_acompte = 0; // deposit invoices, when they have their own series
    // 1 when deposit invoices are numbered in a series of their own, 0 when
    // they follow the invoices.
    int acomptes_serie_propre = 0;
    // How each series prints its numbers (Numbering.h); empty: the plain
    // number.
    QString format_facture {};
    QString format_devis {};
    QString format_avoir {};
    QString format_acompte {};

    bool operator==(const Counters &) const = default;
};

// The counters of the company; all 0 when it has none yet.
Counters readCounters(Database &db, qint64 entreprise);
bool countersStored(Database &db, qint64 entreprise);
void insertCounters(Database &db, const Counters &counters);
// Writes the counters and formats of the company counters.entreprise.
void updateCounters(Database &db, const Counters &counters);
