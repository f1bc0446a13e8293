/*
 * Maps the Client struct onto the client table and answers the queries of the client screens:
 * counts, named lists, whole rows, identifiant checks and a pattern search. Every identifiant
 * compared goes through identifiantOf first, so lookups match the stored form. Neither identifiant
 * check filters on entreprise, so an identifiant is taken as soon as any company's client has it.
 * Only the count, the list and the document clients narrow to one company. Lists come back as
 * NamedRow pairs of id and identifiant, sorted under the francais collation.
 */
#include "storage/Clients.h"

#include "storage/Database.h"
#include "storage/StoredText.h"
#include "storage/TableColumns.h"

namespace {
const TableColumns<Client> &clients()
{
    static const TableColumns<Client> table("client", &Client::id,
        { { "identifiant", &Client::identifiant }, { "nom", &Client::nom }, { "adresse", &Client::adresse },
            { "numero", &Client::numero }, { "entreprise", &Client::entreprise }, { "siren", &Client::siren },
            { "tva_intracommunautaire", &Client::tva_intracommunautaire },
            { "adresse_livraison", &Client::adresse_livraison }, { "professionnel", &Client::professionnel },
            { "email", &Client::email }, { "pays", &Client::pays } });
    return table;
}

// An identifiant as it is stored, and looked up.
QString identifiantOf(const QString &text)
{
    return storedText(QStringLiteral("client"), QStringLiteral("identifiant"), text);
}
} // namespace

int countClients(Database &db, qint64 entreprise)
{
    // COUNT(*) always yields one row, so a company without clients reads 0 rather than an empty
    // value.
    return db.scalarInt(
        QStringLiteral("select COUNT (*)  from client WHERE entreprise = :E"), { entreprise });
}

QList<NamedRow> clientList(Database &db, qint64 entreprise)
{
    return db.namedRows(
        QStringLiteral(
            "SELECT id, identifiant FROM client WHERE entreprise = :E ORDER BY identifiant COLLATE "
            "francais"),
        { entreprise });
}

Client readClient(Database &db, qint64 id)
{
    return clients().first(db, QStringLiteral("WHERE id = :I"), { id });
}

QList<Client> readDocumentClients(Database &db, qint64 entreprise)
{
    // Clients are chosen through facture_devis, not client.entreprise, so a client of another
    // company named on this company's documents is included. IN keeps each client once, however
    // many documents name it.
    return clients().all(db,
        QStringLiteral("WHERE id IN (SELECT client FROM facture_devis WHERE entreprise = :E)"),
        { entreprise });
}

bool clientIdentifiantTaken(Database &db, const QString &identifiant)
{
    return db.scalarInt(QStringLiteral("select COUNT (*)  from client WHERE identifiant = :I"),
               { identifiantOf(identifiant) })
        > 0;
}

bool clientIdentifiantTakenByOther(Database &db, const QString &identifiant, qint64 exceptId)
{
    // Leaving exceptId aside lets a client being edited keep its own identifiant without seeing it
    // as taken.
    return db.scalarInt(QStringLiteral("select COUNT (*)  from client WHERE identifiant = :I AND id <> :X"),
               { identifiantOf(identifiant), exceptId })
        > 0;
}

QList<NamedRow> searchClients(Database &db, const QString &pattern)
{
    // :P appears three times but counts as one parameter, so one value is bound. The pattern goes
    // in as the caller gives it, LIKE wildcards included, without identifiantOf.
    return db.namedRows(
        QStringLiteral(
            "SELECT id, identifiant FROM client WHERE identifiant LIKE :P OR nom LIKE :P OR adresse LIKE "
            ":P ORDER BY identifiant COLLATE francais"),
        { pattern });
}

qint64 insertClient(Database &db, const Client &client)
{
    clients().insert(db, client);
    // last_insert_rowid must follow the insert directly, before any other insert on this Database.
    return db.scalarId(QStringLiteral("SELECT last_insert_rowid()"));
}

void updateClient(Database &db, const Client &client)
{
    // entreprise is left unwritten, so an update never moves a client to another company.
    clients().update(
        db, client, { QStringLiteral("entreprise") }, QStringLiteral("WHERE id = :cle"), { client.id });
}

void deleteClient(Database &db, qint64 id)
{
    db.exec(QStringLiteral("delete from client  WHERE id = :I"), { id });
}
