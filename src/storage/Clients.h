#pragma once

#include "storage/NamedRow.h"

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
    QString pays {}; // ISO 3166-1 alpha-2 code; empty reads as France

    bool operator==(const Client &) const = default;
};

int countClients(Database &db, qint64 entreprise);
// A company's clients, named by their identifiants, in French order.
QList<NamedRow> clientList(Database &db, qint64 entreprise);
// The client of that id, whatever its company; an empty row when there is
// none.
Client readClient(Database &db, qint64 id);
// The clients that the company's documents name, whatever their company.
QList<Client> readDocumentClients(Database &db, qint64 entreprise);
// Whether a client has that identifiant; the second form leaves the client
// exceptId aside.
bool clientIdentifiantTaken(Database &db, const QString &identifiant);
bool clientIdentifiantTakenByOther(Database &db, const QString &identifiant, qint64 exceptId);
// The clients of every company with the pattern (LIKE) in their identifiant,
// name or address, named by their identifiants, in French order.
QList<NamedRow> searchClients(Database &db, const QString &pattern);

// Gives the new client's id.
qint64 insertClient(Database &db, const Client &client);
// Writes everything of the client client.id but its company.
void updateClient(Database &db, const Client &client);
void deleteClient(Database &db, qint64 id);
