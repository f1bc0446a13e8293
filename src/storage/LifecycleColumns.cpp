/*
 * A schema step that adds the lifecycle columns to documents and numbering counters, each with a
 * default that leaves existing rows reading as before. It then marks as issued every invoice that
 * already has a PDF in the store.
 */
#include "storage/LifecycleColumns.h"

#include "storage/Database.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Each statement adds one column. Its default of 0 or '' makes an existing row an ordinary,
// unissued, open document with plain number formats.
const char *const lifecycleColumns[] = {
    "ALTER TABLE facture_devis ADD COLUMN emise INTEGER DEFAULT 0",
    "ALTER TABLE facture_devis ADD COLUMN type_document INTEGER DEFAULT 0",
    "ALTER TABLE facture_devis ADD COLUMN origine INTEGER DEFAULT 0",
    "ALTER TABLE facture_devis ADD COLUMN etat_devis INTEGER DEFAULT 0",
    "ALTER TABLE derniers_numeros ADD COLUMN dernier_avoir INTEGER DEFAULT 0",
    "ALTER TABLE derniers_numeros ADD COLUMN dernier_acompte INTEGER DEFAULT 0",
    "ALTER TABLE derniers_numeros ADD COLUMN acomptes_serie_propre INTEGER DEFAULT 0",
    "ALTER TABLE derniers_numeros ADD COLUMN format_facture TEXT DEFAULT ''",
    "ALTER TABLE derniers_numeros ADD COLUMN format_devis TEXT DEFAULT ''",
    "ALTER TABLE derniers_numeros ADD COLUMN format_avoir TEXT DEFAULT ''",
    "ALTER TABLE derniers_numeros ADD COLUMN format_acompte TEXT DEFAULT ''",
};
} // namespace

void addDocumentLifecycle(Database &db)
{
    // The columns must exist before the UPDATE below, which writes emise.
    for (const char *statement : lifecycleColumns)
        db.exec(QString::fromLatin1(statement));
    // A database without a file has no PDF store.
    if (db.filesFolder().isEmpty())
        return;
    // The PDF store names each file after its document's id.
    const QDir store(db.filesFolder() + QStringLiteral("/PDF"));
    // Only files ending in .pdf are considered. "12.pdf" gives the base name "12", and a name that
    // is not an integer, such as "copie.pdf", is skipped.
    for (const QFileInfo &file : store.entryInfoList({ QStringLiteral("*.pdf") }, QDir::Files)) {
        bool isId = false;
        const qint64 id = file.completeBaseName().toLongLong(&isId);
        // IFNULL counts a document whose est_devis is NULL as an invoice, so only quotes are left
        // unmarked; an id with no document updates no row.
        if (isId)
            db.exec(QStringLiteral(
                        "UPDATE facture_devis SET emise = 1 WHERE id = :I AND IFNULL(est_devis, 0) <> 1"),
                { id });
    }
}
