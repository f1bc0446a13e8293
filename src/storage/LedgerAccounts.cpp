/*
 * Keeps, for each company, the account numbers its journal is written with, as a single row of the
 * table comptes keyed by the company. One TableColumns description serves both the read and the
 * save. A save replaces the company's row as a whole.
 */
#include "storage/LedgerAccounts.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"
#include "storage/Transaction.h"

namespace {
const TableColumns<LedgerAccounts> &accountTable()
{
    // No id member is given; entreprise, the table's primary key, is listed and written like any
    // other column.
    static const TableColumns<LedgerAccounts> table("comptes", nullptr,
        { { "entreprise", &LedgerAccounts::entreprise }, { "clients", &LedgerAccounts::clients },
            { "services", &LedgerAccounts::services }, { "marchandises", &LedgerAccounts::marchandises },
            { "tva_collectee", &LedgerAccounts::tva_collectee }, { "banque", &LedgerAccounts::banque } });
    return table;
}
} // namespace

void createLedgerAccountTable(Database &db)
{
    db.exec(
        QStringLiteral("CREATE TABLE comptes (entreprise INTEGER PRIMARY KEY, clients TEXT, services TEXT, "
                       "marchandises TEXT, tva_collectee TEXT, banque TEXT)"));
}

LedgerAccounts readLedgerAccounts(Database &db, qint64 entreprise)
{
    // A missing row reads as the defaults, not as empty accounts.
    const QList<LedgerAccounts> rows
        = accountTable().all(db, QStringLiteral("WHERE entreprise = :E"), { entreprise });
    // When no row exists, the member initialisers supply the chart-of-accounts defaults, for
    // example "411" for clients.
    LedgerAccounts accounts = rows.isEmpty() ? LedgerAccounts() : rows.first();
    // Set in both cases so a defaults row still names the company that was asked for.
    accounts.entreprise = entreprise;
    return accounts;
}

void saveLedgerAccounts(Database &db, const LedgerAccounts &accounts)
{
    // The old row is deleted before the insert because an insert alone would clash on the primary
    // key entreprise. Both statements are committed together.
    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM comptes WHERE entreprise = :E"), { accounts.entreprise });
    accountTable().insert(db, accounts);
    transaction.commit();
}
