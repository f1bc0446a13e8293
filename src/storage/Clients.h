#pragma once

#include <QString>
#include <QStringList>

class Database;

// A client: a row of the table client. Identifiants are unique over every
// company, not only the client's own.
struct Client {
    qint64 id = 0;
    QString identifiant;
    QString nom;
    QString adresse;
    int numero = 0;
    qint64 entreprise = 0; // the company's id
    // Initialised here, so that a row listed up to its company is complete.
    QString siren {};
    QString tva_intracommunautaire {};
    QString adresse_livraison {}; // empty when goods go to the address above
    int professionnel = 0; // 1 for a business, which owes the recovery indemnity
    QString email {}; // where electronic invoices go

    bool operator==(const Client &) const = default;
};

int countClients(Database &db, qint64 entreprise);
// The identifiants of a company's clients, in French order; those equal to `known`,
// in the same order, are handed back as the very same strings.
QStringList clientIdentifiants(Database &db, qint64 entreprise, const QStringList &known = {});
// The client of that id or identifiant, whatever its company; an empty row
// when there is none.
Client readClient(Database &db, qint64 id);
Client readClient(Database &db, const QString &identifiant);
// The id of the client of that identifiant; 0 when there is none.
qint64 clientId(Database &db, const QString &identifiant);
// Whether a client has that identifiant; the second form leaves aside the
// clients whose identifiant is keptIdentifiant.
bool clientIdentifiantTaken(Database &db, const QString &identifiant);
bool clientIdentifiantTakenByOther(Database &db, const QString &identifiant, const QString &keptIdentifiant);
// The identifiants of every client, of any company, with the pattern (LIKE)
// in its identifiant, name or address, in French order.
QStringList searchClients(Database &db, const QString &pattern);

// Gives the new client's id.
qint64 insertClient(Database &db, const Client &client);
// Writes everything of the client client.id but its company.
void updateClient(Database &db, const Client &client);
void deleteClient(Database &db, const QString &identifiant);
