#include "storage/DatabaseFile.h"

#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/Schema.h"

#include <QSet>

namespace {
// What is wrong with the file, looked at read-only; empty when nothing is.
// Its version is given in *version.
QString problemOf(const QString &file, int *version)
{
    Database db;
    db.setPath(file, Database::Mode::ReadOnly);
    try {
        if (db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
            return QStringLiteral("la base est endommagée");
        const QStringList tables = db.texts(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T"), { QStringLiteral("table") });
        QSet<QString> present;
        for (const QString &table : tables)
            present.insert(table.toLower());
        QStringList missing;
        for (const char *table :
            { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" }) {
            if (!present.contains(QLatin1String(table)))
                missing.append(QLatin1String(table));
        }
        if (!missing.isEmpty())
            return QStringLiteral("tables absentes : %1").arg(missing.join(QStringLiteral(", ")));
        *version = db.scalarInt(QStringLiteral("PRAGMA user_version"));
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}
} // namespace

QString prepareDatabaseFile(const QString &file)
{
    int version = 0;
    const QString problem = problemOf(file, &version);
    if (!problem.isEmpty())
        return problem;
    if (version > schemaVersion())
        throw NewerSchemaError(version);
    if (version == schemaVersion())
        return {};
    // Opening the file as the program's own brings it to the current version.
    Database db;
    db.setPath(file);
    try {
        db.open();
    } catch (const NewerSchemaError &) {
        throw;
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}
