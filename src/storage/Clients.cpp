#include "storage/Clients.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"

namespace {
const TableColumns<Client> &clients()
{
    static const TableColumns<Client> table("client", &Client::id,
        { { "identifiant", &Client::identifiant }, { "nom", &Client::nom }, { "adresse", &Client::adresse },
            { "numero", &Client::numero }, { "entreprise", &Client::entreprise }, { "siren", &Client::siren },
            { "tva_intracommunautaire", &Client::tva_intracommunautaire },
            { "adresse_livraison", &Client::adresse_livraison }, { "professionnel", &Client::professionnel },
            { "email", &Client::email } });
    return table;
}
} // namespace

int countClients(Database &db, qint64 entreprise)
{
    return db.scalarInt(
        QStringLiteral("select COUNT (*)  from client WHERE entreprise = :E"), { entreprise });
}

QStringList clientIdentifiants(Database &db, qint64 entreprise, const QStringList &known)
{
    return db.texts(
        QStringLiteral(
            "SELECT identifiant FROM client WHERE entreprise = :E ORDER BY identifiant COLLATE francais"),
        { entreprise }, known);
}

Client readClient(Database &db, qint64 id)
{
    return clients().first(db, QStringLiteral("WHERE id = :I"), { id });
}

Client readClient(Database &db, const QString &identifiant)
{
    return clients().first(db, QStringLiteral("WHERE identifiant = :I"), { identifiant });
}

qint64 clientId(Database &db, const QString &identifiant)
{
    return db.scalarId(QStringLiteral("select id  from client WHERE identifiant = :I"), { identifiant });
}

bool clientIdentifiantTaken(Database &db, const QString &identifiant)
{
    return db.scalarInt(
               QStringLiteral("select COUNT (*)  from client WHERE identifiant = :I"), { identifiant })
        > 0;
}

bool clientIdentifiantTakenByOther(Database &db, const QString &identifiant, const QString &keptIdentifiant)
{
    return db.scalarInt(
               QStringLiteral("select COUNT (*)  from client WHERE identifiant = :I AND identifiant <> :S"),
               { identifiant, keptIdentifiant })
        > 0;
}

QStringList searchClients(Database &db, const QString &pattern)
{
    QStringList hits;
    ResultSet rows = db.select(
        QStringLiteral(
            "SELECT identifiant FROM client WHERE identifiant LIKE :P OR nom LIKE :P OR adresse LIKE :P "
            "ORDER BY identifiant COLLATE francais"),
        { pattern });
    while (rows.next())
        hits << rows.text(QStringLiteral("identifiant"));
    return hits;
}

qint64 insertClient(Database &db, const Client &client)
{
    clients().insert(db, client);
    return db.scalarId(QStringLiteral("SELECT last_insert_rowid()"));
}

void updateClient(Database &db, const Client &client)
{
    clients().update(
        db, client, { QStringLiteral("entreprise") }, QStringLiteral("WHERE id = :cle"), { client.id });
}

void deleteClient(Database &db, const QString &identifiant)
{
    db.exec(QStringLiteral("delete from client  WHERE identifiant = :I"), { identifiant });
}
