#include "storage/Schema.h"

#include "storage/Articles.h"
#include "storage/Database.h"
#include "storage/LedgerAccounts.h"
#include "storage/LifecycleColumns.h"
#include "storage/MailSettings.h"
#include "storage/MailTemplates.h"
#include "storage/NumberBounds.h"
#include "storage/Payments.h"
#include "storage/PlatformTables.h"
#include "storage/StoredText.h"
#include "storage/Transaction.h"
#include "storage/UniqueIds.h"
#include "storage/VatColumns.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace {
struct SchemaObject {
    const char *name;
    const char *definition;
};

// Version 1. AUTOINCREMENT keeps a deleted row's id from being given again:
// the other tables refer to companies and documents by id, and leave their
// rows behind when those are deleted.
const SchemaObject firstVersion[] = {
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

// The version is a number of the program's own, never a value from outside:
// a pragma takes no bound parameter.
void recordVersion(Database &db, int version)
{
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Runs `change` and records `version` in one transaction.
void inTransaction(Database &db, int version, const std::function<void()> &change)
{
    Transaction transaction(db);
    change();
    recordVersion(db, version);
    transaction.commit();
}

// A file without version: a new one, or one written before versions existed,
// which may lack some of the tables and indexes. One that holds them all is
// version 1 as it is, and is not written to.
void createFirstVersion(Database &db)
{
    QSet<QString> present;
    ResultSet existing = db.select(QStringLiteral("SELECT name FROM sqlite_master"));
    while (existing.next())
        present.insert(existing.text(QStringLiteral("name")));
    const bool complete = std::all_of(std::begin(firstVersion), std::end(firstVersion),
        [&](const SchemaObject &object) { return present.contains(QLatin1String(object.name)); });
    if (complete)
        return;
    inTransaction(db, 1, [&] {
        for (const SchemaObject &object : firstVersion) {
            if (!present.contains(QLatin1String(object.name)))
                db.exec(QString::fromLatin1(object.definition));
        }
    });
}
// Version 2: the mentions an invoice must carry, VAT rates per line and
// decimal quantities. Every default reads as the row did before: no
// registration, a 30-day delay, professional clients, lines at 20 % counted
// in pieces. Companies keep empty penalty and discount texts, which the
// details offer to fill.
const char *const invoiceMentions[] = {
    "ALTER TABLE entreprise ADD COLUMN tva_intracommunautaire TEXT",
    "ALTER TABLE entreprise ADD COLUMN immatriculation TEXT",
    "ALTER TABLE entreprise ADD COLUMN iban TEXT",
    "ALTER TABLE entreprise ADD COLUMN bic TEXT",
    "ALTER TABLE entreprise ADD COLUMN delai_paiement INTEGER DEFAULT 30",
    "ALTER TABLE entreprise ADD COLUMN penalites_retard TEXT DEFAULT ''",
    "ALTER TABLE entreprise ADD COLUMN escompte TEXT DEFAULT ''",
    "ALTER TABLE client ADD COLUMN siren TEXT",
    "ALTER TABLE client ADD COLUMN tva_intracommunautaire TEXT",
    "ALTER TABLE client ADD COLUMN adresse_livraison TEXT",
    "ALTER TABLE client ADD COLUMN professionnel INTEGER DEFAULT 1",
    "ALTER TABLE client ADD COLUMN email TEXT",
    "ALTER TABLE facture_devis ADD COLUMN date_echeance TEXT",
    "ALTER TABLE facture_devis ADD COLUMN date_livraison TEXT",
    "ALTER TABLE facture_devis ADD COLUMN nature TEXT",
    "ALTER TABLE facture_devis ADD COLUMN tva_debits INTEGER DEFAULT 0",
    "ALTER TABLE ligne_facture_devis ADD COLUMN quantite_milliemes INTEGER",
    "ALTER TABLE ligne_facture_devis ADD COLUMN taux_tva INTEGER DEFAULT 2000",
    "ALTER TABLE ligne_facture_devis ADD COLUMN unite TEXT DEFAULT 'C62'",
    "UPDATE ligne_facture_devis SET quantite_milliemes = quantite * 1000 WHERE quantite IS NOT NULL",
    // A line written with a whole quantity alone, as by a program that knows
    // only that column, gets the same quantity in thousandths.
    "CREATE TRIGGER ligne_quantite_ajoutee AFTER INSERT ON ligne_facture_devis "
    "WHEN NEW.quantite_milliemes IS NULL AND NEW.quantite IS NOT NULL BEGIN "
    "UPDATE ligne_facture_devis SET quantite_milliemes = NEW.quantite * 1000 WHERE id = NEW.id; END",
    "CREATE TRIGGER ligne_quantite_changee AFTER UPDATE OF quantite ON ligne_facture_devis "
    "WHEN NEW.quantite IS NOT OLD.quantite AND NEW.quantite_milliemes IS OLD.quantite_milliemes BEGIN "
    "UPDATE ligne_facture_devis SET quantite_milliemes = NEW.quantite * 1000 WHERE id = NEW.id; END",
};

void addInvoiceMentions(Database &db)
{
    for (const char *statement : invoiceMentions)
        db.exec(QString::fromLatin1(statement));
}
} // namespace

const QList<SchemaStep> &schemaSteps()
{
    // Version 4: texts written before they were cleaned as they are stored
    // (StoredText.h) are cleaned once.
    // Version 5: files without AUTOINCREMENT give no id a second time
    // (UniqueIds.h). Version 6: a file holding a number out of bounds
    // (NumberBounds.h) is refused until it is put right. Version 7: the
    // sending server of each company and the messages sent. Version 8: the
    // account numbers of each company's journal for its accountant.
    // Version 9: the e-invoicing platform's settings, outbox and statuses.
    // Version 10: the subject and body of each company's messages.
    // Version 11: each company's catalogue of articles. Version 12: issued
    // invoices, credit notes, deposit invoices, quote states and number
    // formats. Version 13: VAT situations, client countries and discounts.
    static const QList<SchemaStep> steps = { addInvoiceMentions, createPaymentTable, cleanStoredTexts,
        keepIdsUnique, checkStoredNumbers, createMailTables, createLedgerAccountTable, createPlatformTables,
        createMailTemplateTable, createArticleTable, addDocumentLifecycle, addVatColumns };
    return steps;
}

int schemaVersion(const QList<SchemaStep> &steps)
{
    return 1 + int(steps.size());
}

NewerSchemaError::NewerSchemaError(int version)
    : DatabaseError(
        QStringLiteral("Cette base de données a été créée par une version plus récente de Korvane "
                       "(version %1) : mettez Korvane à jour pour l'ouvrir.")
            .arg(version))
{
}

UnknownSchemaError::UnknownSchemaError(int version)
    : DatabaseError(QStringLiteral("Cette base de données porte un numéro de version inconnu (%1) : ce "
                                   "n'est pas un fichier écrit par Korvane, il n'a pas été ouvert.")
                        .arg(version))
{
}

void prepareSchema(Database &db, const QList<SchemaStep> &steps)
{
    int version = db.scalarInt(QStringLiteral("PRAGMA user_version"));
    if (version > schemaVersion(steps))
        throw NewerSchemaError(version);
    if (version < 0)
        throw UnknownSchemaError(version);
    if (version == 0) {
        createFirstVersion(db);
        version = 1;
    }
    for (; version < schemaVersion(steps); ++version)
        inTransaction(db, version + 1, [&] { steps.at(version - 1)(db); });
}
