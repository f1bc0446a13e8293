/*
 * Reads and writes a company's single row of derniers_numeros, keyed by its entreprise column
 * rather than by an id of its own. countersStored tells whether that row exists. An update of a
 * missing row writes nothing, so the caller inserts first. readCounters on a missing row gives the
 * default Counters, with every counter 0 and every format empty.
 */
#include "storage/Counters.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"

namespace {
const QString companyColumn = QStringLiteral("entreprise");

const TableColumns<Counters> &counters()
{
    // nullptr gives no id member, so insert writes entreprise as an ordinary column and rows are
    // found by it.
    static const TableColumns<Counters> table("derniers_numeros", nullptr,
        { { "entreprise", &Counters::entreprise }, { "dernier_client", &Counters::dernier_client },
            { "derniere_facture", &Counters::derniere_facture },
            { "dernier_devis", &Counters::dernier_devis }, { "dernier_avoir", &Counters::dernier_avoir },
            { "dernier_acompte", &Counters::dernier_acompte },
            { "acomptes_serie_propre", &Counters::acomptes_serie_propre },
            { "format_facture", &Counters::format_facture }, { "format_devis", &Counters::format_devis },
            { "format_avoir", &Counters::format_avoir }, { "format_acompte", &Counters::format_acompte } });
    return table;
}
} // namespace

Counters readCounters(Database &db, qint64 entreprise)
{
    return counters().first(db, QStringLiteral("WHERE entreprise = :E"), { entreprise });
}

bool countersStored(Database &db, qint64 entreprise)
{
    return db.scalarInt(QStringLiteral("select COUNT (*)  from derniers_numeros WHERE entreprise = :E"),
               { entreprise })
        != 0;
}

void insertCounters(Database &db, const Counters &row)
{
    counters().insert(db, row);
}

void updateCounters(Database &db, const Counters &row)
{
    // entreprise is the key of the WHERE clause, so it is left out of the written columns and a
    // row never changes company.
    counters().update(
        db, row, { companyColumn }, QStringLiteral("WHERE entreprise = :cle"), { row.entreprise });
}
