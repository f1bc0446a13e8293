#include "storage/Schema.h"

#include "storage/Database.h"

#include <QSet>

namespace {
struct SchemaObject {
    const char *name;
    const char *definition;
};

// AUTOINCREMENT keeps a deleted row's id from being given again: the other
// tables refer to companies and documents by id, and leave their rows behind
// when those are deleted.
const SchemaObject objects[] = {
    { "entreprise",
        "CREATE TABLE entreprise (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, mode_tva TEXT, "
        "tva INTEGER, email TEXT, adresse TEXT, telephone TEXT, siret TEXT, siren TEXT, forme TEXT, "
        "logo TEXT)" },
    { "client",
        "CREATE TABLE client (id INTEGER PRIMARY KEY AUTOINCREMENT, identifiant TEXT, nom TEXT, "
        "adresse TEXT, numero INTEGER, entreprise INTEGER)" },
    { "facture_devis",
        "CREATE TABLE facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, est_devis INTEGER, "
        "mode_tva TEXT, tva INTEGER, numero INTEGER, date_ TEXT, client INTEGER, "
        "infos_complementaires TEXT, entreprise INTEGER, deja_paye INTEGER)" },
    { "ligne_facture_devis",
        "CREATE TABLE ligne_facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, facture_devis INTEGER, "
        "reference TEXT, description TEXT, quantite INTEGER, prix_unitaire INTEGER, ordre INTEGER)" },
    { "derniers_numeros",
        "CREATE TABLE derniers_numeros (entreprise INTEGER, dernier_client INTEGER, "
        "derniere_facture INTEGER, dernier_devis INTEGER)" },
    { "entreprise_nom", "CREATE INDEX entreprise_nom ON entreprise (nom)" },
    { "client_identifiant", "CREATE INDEX client_identifiant ON client (identifiant)" },
    { "client_entreprise", "CREATE INDEX client_entreprise ON client (entreprise, identifiant)" },
    { "facture_devis_nom", "CREATE INDEX facture_devis_nom ON facture_devis (nom)" },
    { "facture_devis_entreprise",
        "CREATE INDEX facture_devis_entreprise ON facture_devis (entreprise, nom)" },
    { "ligne_facture_devis_document",
        "CREATE INDEX ligne_facture_devis_document ON ligne_facture_devis (facture_devis, ordre)" },
    { "derniers_numeros_entreprise",
        "CREATE INDEX derniers_numeros_entreprise ON derniers_numeros (entreprise)" },
};
} // namespace

void ensureSchema(Database &db)
{
    QSet<QString> present;
    ResultSet existing = db.select(QStringLiteral("SELECT name FROM sqlite_master"));
    while (existing.next())
        present.insert(existing.text(QStringLiteral("name")));

    bool complete = true;
    for (const SchemaObject &object : objects)
        complete = complete && present.contains(QLatin1String(object.name));
    if (complete)
        return;

    db.transaction();
    try {
        for (const SchemaObject &object : objects) {
            if (!present.contains(QLatin1String(object.name)))
                db.exec(QString::fromLatin1(object.definition));
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}
