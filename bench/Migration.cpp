#include "Benchmarks.h"

#include "storage/Bounds.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>

namespace {
// The columns of the first version's tables, as the first releases wrote them.
const QHash<QString, QStringList> &firstVersionColumns()
{
    static const QHash<QString, QStringList> columns {
        { QStringLiteral("entreprise"),
            { "id", "nom", "mode_tva", "tva", "email", "adresse", "telephone", "siret", "siren", "forme",
                "logo" } },
        { QStringLiteral("client"), { "id", "identifiant", "nom", "adresse", "numero", "entreprise" } },
        { QStringLiteral("facture_devis"),
            { "id", "nom", "est_devis", "mode_tva", "tva", "numero", "date_", "client",
                "infos_complementaires", "entreprise", "deja_paye" } },
        { QStringLiteral("ligne_facture_devis"),
            { "id", "facture_devis", "reference", "description", "quantite", "prix_unitaire", "ordre" } },
        { QStringLiteral("derniers_numeros"),
            { "entreprise", "dernier_client", "derniere_facture", "dernier_devis" } },
    };
    return columns;
}

QList<QByteArray> texts(sqlite3 *db, const QByteArray &sql, int column = 0)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    QList<QByteArray> rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    sqlite3_finalize(statement);
    return rows;
}

void exec(sqlite3 *db, const QByteArray &sql)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
}

// The tables that came after the first version, the payments among them.
QList<QByteArray> laterTables(sqlite3 *db)
{
    QList<QByteArray> tables;
    for (const QByteArray &table : texts(db,
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE "
             "'\\'")) {
        if (!firstVersionColumns().contains(QString::fromUtf8(table)))
            tables << table;
    }
    return tables;
}

// The later steps read every row again: every text for its cleaning (which
// writes only the texts it changes), every number against its bounds, and the
// largest id of each table for the next ids. The bare program does the same
// passes with SQLite's own trim() as its cleaning and one bound for every
// number.
QList<QByteArray> rereadStatements(sqlite3 *current)
{
    QList<QByteArray> statements;
    QList<QByteArray> tables;
    for (auto table = firstVersionColumns().cbegin(); table != firstVersionColumns().cend(); ++table)
        tables << table.key().toUtf8();
    if (laterTables(current).contains("paiement"))
        tables << "paiement";
    for (const QByteArray &table : std::as_const(tables)) {
        const QByteArray info = "SELECT name, type FROM pragma_table_info('" + table + "')";
        const QList<QByteArray> names = texts(current, info, 0);
        const QList<QByteArray> types = texts(current, info, 1);
        QList<QByteArray> set, changed, outOfBounds;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray &column = names[i];
            if (types[i].compare("TEXT", Qt::CaseInsensitive) == 0) {
                set << column + " = trim(" + column + ')';
                changed << column + " IS NOT trim(" + column + ')';
            } else if (types[i].compare("INTEGER", Qt::CaseInsensitive) == 0) {
                outOfBounds << "(" + column + " IS NOT NULL AND NOT (typeof(" + column + ") = 'integer' AND "
                        + column + " BETWEEN -" + QByteArray::number(maxId) + " AND "
                        + QByteArray::number(maxId) + "))";
            }
        }
        if (!set.isEmpty())
            statements << "UPDATE " + table + " SET " + set.join(", ") + " WHERE " + changed.join(" OR ");
        if (!outOfBounds.isEmpty())
            statements << "SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE "
                    + outOfBounds.join(" OR ") + " LIMIT 1)";
        if (names.contains("id"))
            statements << "SELECT max(id) FROM " + table;
    }
    return statements;
}

// The statements that add to a first-version file the columns and tables
// the current data set holds beyond it, each column with its type and
// default, and fill the decimal quantities and the payments: what a bare
// program would run to reach the same tables, without versions, checks or
// triggers.
QList<QByteArray> bareStatements(sqlite3 *current)
{
    QList<QByteArray> statements;
    for (const QByteArray &table : laterTables(current)) {
        statements << texts(current,
            "SELECT sql FROM sqlite_master WHERE tbl_name = '" + table
                + "' AND sql IS NOT NULL ORDER BY "
                  "type = 'index'");
    }
    if (laterTables(current).contains("paiement"))
        statements << "INSERT INTO paiement (facture_devis, date_, montant, moyen) SELECT id, date_, "
                      "CAST(deja_paye AS INTEGER), NULL FROM facture_devis WHERE CAST(deja_paye AS INTEGER) "
                      "<> 0 ORDER BY id";
    for (auto table = firstVersionColumns().cbegin(); table != firstVersionColumns().cend(); ++table) {
        const QByteArray name = table.key().toUtf8();
        const QByteArray info = "SELECT name, type, dflt_value FROM pragma_table_info('" + name + "')";
        const QList<QByteArray> names = texts(current, info, 0);
        const QList<QByteArray> types = texts(current, info, 1);
        const QList<QByteArray> defaults = texts(current, info, 2);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (table.value().contains(QString::fromUtf8(names[i])))
                continue;
            QByteArray add = "ALTER TABLE " + name + " ADD COLUMN " + names[i] + ' ' + types[i];
            if (!defaults[i].isEmpty())
                add += " DEFAULT " + defaults[i];
            statements << add;
        }
    }
    statements
        << "UPDATE ligne_facture_devis SET quantite_milliemes = quantite * 1000 WHERE quantite IS NOT NULL";
    statements << rereadStatements(current);
    return statements;
}

// A copy of the data set's base.db as the first version of the program
// left it: the later tables, columns and triggers gone, the version back to
// 1. A later table left there would make the step that creates it fail.
void writePreviousVersion(const QString &current, const QString &previous)
{
    QFile::remove(previous);
    if (!QFile::copy(current, previous))
        qFatal("cannot copy %s", qPrintable(current));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(previous.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(previous));
    for (const QByteArray &trigger : texts(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'"))
        exec(db, "DROP TRIGGER " + trigger);
    for (const QByteArray &table : laterTables(db))
        exec(db, "DROP TABLE " + table);
    for (auto table = firstVersionColumns().cbegin(); table != firstVersionColumns().cend(); ++table) {
        const QByteArray name = table.key().toUtf8();
        for (const QByteArray &column : texts(db, "SELECT name FROM pragma_table_info('" + name + "')")) {
            if (!table.value().contains(QString::fromUtf8(column)))
                exec(db, "ALTER TABLE " + name + " DROP COLUMN " + column);
        }
    }
    exec(db, "PRAGMA user_version = 1");
    exec(db, "VACUUM");
    sqlite3_close(db);
}

void copyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}
} // namespace

void benchMigration(Report &report, const DataSet &data, const QString &scratch)
{
    const QString current = data.dir + QStringLiteral("base.db");
    const QString previous = scratch + QStringLiteral("previous.db");
    const QString migrated = scratch + QStringLiteral("migrated.db");
    const QString bare = scratch + QStringLiteral("bare.db");
    writePreviousVersion(current, previous);
    QList<QByteArray> statements;
    {
        RawDatabase source(current);
        statements = bareStatements(source.handle());
    }

    const Medians medians = interleavedMedians(
        [&] {
            // As at start-up: the connection opens and brings the file to the
            // program's version.
            Database db;
            db.setPath(migrated);
            db.open();
            db.close();
        },
        [&] {
            RawDatabase db(bare);
            exec(db.handle(), "BEGIN");
            for (const QByteArray &statement : std::as_const(statements))
                exec(db.handle(), statement);
            exec(db.handle(), "COMMIT");
        },
        [&] {
            copyFresh(previous, migrated);
            copyFresh(previous, bare);
        });

    // The program's file reached its version with every quantity carried.
    RawDatabase check(migrated);
    const QByteArray version = check.text("PRAGMA user_version");
    const QByteArray uncarried = check.text(
        "SELECT count(*) FROM ligne_facture_devis WHERE quantite_milliemes IS NOT quantite * 1000");
    if (version.toInt() != schemaVersion() || uncarried != "0")
        qFatal(
            "migration: version %s, %s quantities not carried", version.constData(), uncarried.constData());
    report.add(
        Figure(QStringLiteral("migration of the data set from the previous version (%1 statements bare)")
                   .arg(statements.size()),
            medians.figure, medians.floor, 2.0));
    QFile::remove(previous);
    QFile::remove(migrated);
    QFile::remove(bare);
}
