#pragma once

#include <QString>

class Database;

// The account numbers a company's journal for its accountant is written
// with: a row of the table comptes. The defaults are those of the French
// chart of accounts.
struct LedgerAccounts {
    qint64 entreprise = 0;
    QString clients = QStringLiteral("411"); // the clients' collective account
    QString services = QStringLiteral("706"); // revenue from services
    QString marchandises = QStringLiteral("707"); // revenue from goods
    QString tva_collectee = QStringLiteral("44571"); // VAT collected
    QString banque = QStringLiteral("512");

    bool operator==(const LedgerAccounts &) const = default;
};

// The schema step that brings in the table.
void createLedgerAccountTable(Database &db);

// The company's accounts; the defaults for a company that has none.
LedgerAccounts readLedgerAccounts(Database &db, qint64 entreprise);
// Writes the accounts of accounts.entreprise in place of any it had.
void saveLedgerAccounts(Database &db, const LedgerAccounts &accounts);
