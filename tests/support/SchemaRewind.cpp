#include "SchemaRewind.h"

#include "storage/Database.h"

#include <QString>

namespace {
// The tables each step creates, by the version the step brings the file to.
struct AddedTables {
    int version;
    const char *tables[3];
};

constexpr AddedTables addedTables[] = {
    { 3, { "paiement" } },
    { 7, { "serveur_envoi", "envoi" } },
    { 8, { "comptes" } },
    { 9, { "plateforme", "transmission", "statut_document" } },
    { 10, { "modele_envoi" } },
    { 11, { "article" } },
};
// The columns each step adds to the first version's tables, by the version
// the step brings the file to.
struct AddedColumn {
    int version;
    const char *table;
    const char *column;
};

constexpr AddedColumn addedColumns[] = {
    { 12, "facture_devis", "emise" },
    { 12, "facture_devis", "type_document" },
    { 12, "facture_devis", "origine" },
    { 12, "facture_devis", "etat_devis" },
    { 12, "derniers_numeros", "dernier_avoir" },
    { 12, "derniers_numeros", "dernier_acompte" },
    { 12, "derniers_numeros", "acomptes_serie_propre" },
    { 12, "derniers_numeros", "format_facture" },
    { 12, "derniers_numeros", "format_devis" },
    { 12, "derniers_numeros", "format_avoir" },
    { 12, "derniers_numeros", "format_acompte" },
};
} // namespace

void rewindSchemaTables(Database &db, int version)
{
    // A caller may have dropped the tables first.
    for (const AddedColumn &added : addedColumns) {
        if (added.version > version
            && db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(:T) WHERE name = :C"),
                   { QLatin1String(added.table), QLatin1String(added.column) })
                > 0)
            db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                        .arg(QLatin1String(added.table), QLatin1String(added.column)));
    }
    for (const AddedTables &step : addedTables) {
        if (step.version <= version)
            continue;
        for (const char *table : step.tables)
            if (table)
                db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    }
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}
