#include "storage/VatColumns.h"

#include "storage/Database.h"

namespace {
struct AddedColumn {
    const char *table;
    const char *name;
    const char *definition;
};

// Each entry gives a table, a column name and the SQL text that follows the name in ADD COLUMN,
// which carries the type and the default.
const AddedColumn vatColumns[] = {
    { "ligne_facture_devis", "categorie_tva", "TEXT DEFAULT ''" },
    { "ligne_facture_devis", "remise", "INTEGER DEFAULT 0" },
    { "client", "pays", "TEXT DEFAULT 'FR'" },
    { "facture_devis", "remise_pourcent", "INTEGER DEFAULT 0" },
    { "facture_devis", "remise_montant", "INTEGER DEFAULT 0" },
    { "facture_devis", "remise_motif", "TEXT DEFAULT ''" },
};
} // namespace

void addVatColumns(Database &db)
{
    for (const AddedColumn &column : vatColumns) {
        const QString table = QLatin1String(column.table);
        const QStringList present
            = db.texts(QStringLiteral("SELECT name FROM pragma_table_info(:T)"), { table });
        // Table and column names are spliced into the SQL text because SQLite cannot bind
        // identifiers as parameters; only the fixed entries above reach this statement.
        if (!present.contains(QLatin1String(column.name)))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(table, QLatin1String(column.name), QLatin1String(column.definition)));
    }
}
