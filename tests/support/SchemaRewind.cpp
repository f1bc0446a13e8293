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
} // namespace

void rewindSchemaTables(Database &db, int version)
{
    for (const AddedTables &step : addedTables) {
        if (step.version <= version)
            continue;
        for (const char *table : step.tables)
            if (table)
                db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    }
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}
