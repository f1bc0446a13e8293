/*
 * Makes every table with an id column hand out ids that no row has used, present or deleted as far
 * as the file shows. keepIdsUnique goes through the main schema's tables. A table whose CREATE
 * text lacks AUTOINCREMENT is rebuilt with it. Its sqlite_sequence counter is then raised to the
 * largest id found in its own id column or in any column named after it.
 */
#include "storage/UniqueIds.h"

#include "storage/Database.h"
#include "storage/SqliteValues.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
QStringList tablesOf(Database &db, const QString &schema)
{
    return db.texts(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = :S AND type = :T AND "
                                   "substr(name, 1, 7) <> :I ORDER BY name"),
        { schema, QStringLiteral("table"), QStringLiteral("sqlite_") });
}

QStringList columnsOf(Database &db, const QString &table, const QString &schema)
{
    return db.texts(
        QStringLiteral("SELECT name FROM pragma_table_info(:T, :S) ORDER BY cid"), { table, schema });
}

bool hasIdColumn(Database &db, const QString &table)
{
    // Only the main schema is looked at, and id matches in any case.
    return columnsOf(db, table, QStringLiteral("main")).contains(QStringLiteral("id"), Qt::CaseInsensitive);
}

bool declaresAutoincrement(Database &db, const QString &table)
{
    static const QRegularExpression keyword(
        QStringLiteral("\\bAUTOINCREMENT\\b"), QRegularExpression::CaseInsensitiveOption);
    return keyword
        .match(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = :T AND name = :N"),
                     { QStringLiteral("table"), table })
                   .toString())
        .hasMatch();
}

// A declared type kept as it is when it is one of SQLite's type names
// ("INTEGER", "VARCHAR(20)"), none otherwise: a type decides only the
// column's affinity, which such a name keeps.
QString declaredType(const QString &type)
{
    static const QRegularExpression typeName(
        QStringLiteral("^[A-Za-z][A-Za-z ]*(\\(\\s*[0-9]+\\s*(,\\s*[0-9]+\\s*)?\\))?$"));
    // An empty type fails the leading letter and gives none. "DECIMAL(10, 2)" is kept, while a
    // type with quotes or other signs is dropped and the column gets no type.
    return typeName.match(type).hasMatch() ? type : QString();
}

// Rebuilds the table with an id of AUTOINCREMENT, its other columns as they
// were declared: a table's key cannot be changed in place.
void rebuildWithAutoincrement(Database &db, const QString &table)
{
    // These are read before the DROP, which takes the table's indexes and triggers with it.
    // Indexes the engine makes for constraints have no SQL and are skipped, and ordering by type
    // replays indexes before triggers.
    const QStringList attached = db.texts(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = :T AND type IN (:I, :G) AND sql IS "
                       "NOT NULL ORDER BY type, name"),
        { table, QStringLiteral("index"), QStringLiteral("trigger") });
    QStringList definitions { QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT") };
    QStringList columns { QStringLiteral("id") };
    ResultSet column = db.select(
        QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(:T) ORDER BY cid"), { table });
    while (column.next()) {
        const QString name = column.text(QStringLiteral("name"));
        if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        QString definition
            = quotedIdentifier(name) + QLatin1Char(' ') + declaredType(column.text(QStringLiteral("type")));
        // A default is a constant expression that the engine has already
        // parsed from the file's own schema.
        const QVariant fallback = column.value(QStringLiteral("dflt_value"));
        if (!fallback.isNull())
            definition += QStringLiteral(" DEFAULT ") + fallback.toString();
        definitions.append(definition);
        columns.append(quotedIdentifier(name));
    }
    const QString rebuilt = quotedIdentifier(table + QStringLiteral("_ids_uniques"));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(rebuilt, definitions.join(QStringLiteral(", "))));
    // The id column is copied too, so every row keeps its id.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                .arg(rebuilt, columns.join(QStringLiteral(", ")), quotedIdentifier(table)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(quotedIdentifier(table)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, quotedIdentifier(table)));
    for (const QString &sql : attached)
        db.exec(sql);
}
} // namespace

qint64 largestIdNamed(Database &db, const QString &table, const QString &schema)
{
    qint64 largest = 0;
    for (const QString &other : tablesOf(db, schema)) {
        const QString from = quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(other);
        for (const QString &column : columnsOf(db, other, schema)) {
            const bool own = other.compare(table, Qt::CaseInsensitive) == 0
                && column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
            // A column bearing the table's name counts too: with client ids up to 40 and a
            // facture_devis.client of 42, the result is 42. Only values of integer type are taken.
            if (own || column.compare(table, Qt::CaseInsensitive) == 0)
                largest = std::max(largest,
                    db.scalarId(QStringLiteral("SELECT max(%1) FROM %2 WHERE typeof(%1) = :K")
                                    .arg(quotedIdentifier(column), from),
                        { QStringLiteral("integer") }));
        }
    }
    return largest;
}

void reserveIdsThrough(Database &db, const QString &table, qint64 id)
{
    // There is nothing to reserve for 0 or below, which is what largestIdNamed gives when it finds
    // no id.
    if (id <= 0)
        return;
    const qint64 counter
        = db.scalarId(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :N"), { table });
    if (counter >= id)
        return;
    // Deleting and then inserting works whether or not the table already has a counter row.
    db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :N"), { table });
    db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:N, :S)"), { table, id });
}

void keepIdsUnique(Database &db)
{
    for (const QString &table : tablesOf(db, QStringLiteral("main"))) {
        if (!hasIdColumn(db, table))
            continue;
        // The rebuild comes first, so sqlite_sequence exists before reserveIdsThrough writes to
        // it; the engine makes that table along with the first AUTOINCREMENT table.
        if (!declaresAutoincrement(db, table))
            rebuildWithAutoincrement(db, table);
        reserveIdsThrough(db, table, largestIdNamed(db, table));
    }
}
