#include "storage/NumberBounds.h"

#include "storage/Bounds.h"
#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/SqliteValues.h"

#include <limits>
#include <optional>
#include <utility>

namespace {
const QString integerType = QStringLiteral("integer");

// The tables the program reads numbers from; a table of another program
// beside them is none of its business.
const QStringList programTables { QStringLiteral("article"), QStringLiteral("client"),
    QStringLiteral("derniers_numeros"), QStringLiteral("entreprise"), QStringLiteral("facture_devis"),
    QStringLiteral("ligne_facture_devis"), QStringLiteral("paiement") };

struct Bounds {
    qint64 low;
    qint64 high;
    bool id = false;
};

// The bounds of a column: a row's own id, a column named after a table
// (which holds ids of its rows, 0 for none), the amounts, quantities and
// rates, and any other number column of the 32 bits it is read in. Columns
// of text hold no number.
std::optional<Bounds> boundsOf(const QString &table, const QString &column, const QString &type)
{
    if (column == QLatin1String("id"))
        return Bounds { 1, maxId, true };
    if (programTables.contains(column))
        return Bounds { 0, maxId, true };
    const std::pair<QString, QString> key { table, column };
    const auto is = [&](const char *t, const char *c) {
        return key == std::pair { QString::fromLatin1(t), QString::fromLatin1(c) };
    };
    if (is("ligne_facture_devis", "quantite_milliemes"))
        return Bounds { -maxQuantityMilli, maxQuantityMilli };
    if (is("ligne_facture_devis", "quantite"))
        return Bounds { -maxQuantityMilli / 1000, maxQuantityMilli / 1000 };
    if (is("ligne_facture_devis", "prix_unitaire") || is("facture_devis", "deja_paye")
        || is("paiement", "montant"))
        return Bounds { -maxAmountCents, maxAmountCents };
    if (is("ligne_facture_devis", "taux_tva") || is("article", "taux_tva"))
        return Bounds { 0, maxVatRate };
    if (is("ligne_facture_devis", "remise") || is("facture_devis", "remise_pourcent"))
        return Bounds { 0, maxDiscountRate };
    if (is("facture_devis", "remise_montant"))
        return Bounds { 0, maxAmountCents };
    if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return Bounds { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };
    return std::nullopt;
}

QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("vide") : QStringLiteral("« %1 »").arg(value.toString().left(40));
}

// The position, from 1, of the row `rowid` in its table.
qint64 position(Database &db, const QString &from, qint64 rowid)
{
    return db.scalarId(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid <= :R").arg(from), { rowid });
}

// The condition that a value of the column is out of its bounds, with the
// parameters :K, :L<n> and :H<n>.
QString outOfBounds(const QString &column, const Bounds &bounds, int n)
{
    const QString value = quotedIdentifier(column);
    const bool mayBeEmpty = !(bounds.id && bounds.low == 1);
    return QStringLiteral("(%1 NOT (typeof(%2) = :K AND %2 BETWEEN :L%3 AND :H%3))")
        .arg(mayBeEmpty ? value + QStringLiteral(" IS NOT NULL AND") : QString(), value)
        .arg(n);
}

const QString lineAmountBeyond
    = QStringLiteral("abs(quantite_milliemes * 1.0 * prix_unitaire) > :M * 1000.0");

// Whether any value of the table is out of bounds, in one pass.
bool anyProblem(Database &db, const QString &schema, const QString &table,
    const QList<std::pair<QString, Bounds>> &bounded, bool lineAmounts)
{
    QStringList conditions;
    // The values in the order in which their names first appear.
    QVariantList values;
    if (!bounded.isEmpty())
        values << integerType;
    for (const auto &[column, bounds] : bounded) {
        conditions.append(outOfBounds(column, bounds, int(conditions.size())));
        values << bounds.low << bounds.high;
    }
    if (lineAmounts) {
        conditions.append(lineAmountBeyond);
        values << maxAmountCents;
    }
    if (conditions.isEmpty())
        return false;
    return db.scalarInt(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1.%2 WHERE %3 LIMIT 1)")
                            .arg(quotedIdentifier(schema), quotedIdentifier(table),
                                conditions.join(QStringLiteral(" OR "))),
               values)
        > 0;
}

QString columnProblem(
    Database &db, const QString &schema, const QString &table, const QString &column, const Bounds &bounds)
{
    const QString from = quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(table);
    ResultSet bad
        = db.select(QStringLiteral("SELECT rowid AS position, %1 AS value FROM %2 WHERE %3 ORDER BY "
                                   "rowid LIMIT 1")
                        .arg(quotedIdentifier(column), from, outOfBounds(column, bounds, 0)),
            { integerType, bounds.low, bounds.high });
    if (!bad.next())
        return {};
    const QString where = QStringLiteral("table %1, ligne %2 : la colonne %3 vaut %4")
                              .arg(table)
                              .arg(position(db, from, bad.id(QStringLiteral("position"))))
                              .arg(column, shown(bad.value(QStringLiteral("value"))));
    if (bounds.id)
        return where
            + QStringLiteral(", qui n'est pas un identifiant (nombre entier de %1 à %2)")
                  .arg(bounds.low)
                  .arg(bounds.high);
    return where
        + QStringLiteral(", hors des limites de Korvane (nombre entier de %1 à %2)")
              .arg(bounds.low)
              .arg(bounds.high);
}

// A line's amount stays within maxAmountCents, as its quantity and price do.
QString lineAmountProblem(Database &db, const QString &schema)
{
    const QString from = quotedIdentifier(schema) + QStringLiteral(".ligne_facture_devis");
    ResultSet bad
        = db.select(QStringLiteral("SELECT rowid AS position FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                        .arg(from, lineAmountBeyond),
            { maxAmountCents });
    if (!bad.next())
        return {};
    return QStringLiteral("table ligne_facture_devis, ligne %1 : la quantité (quantite_milliemes) multipliée "
                          "par le prix unitaire (prix_unitaire) dépasse %2 centimes")
        .arg(position(db, from, bad.id(QStringLiteral("position"))))
        .arg(maxAmountCents);
}

// The next ids too: a counter at the engine's bound makes every addition fail.
QString counterProblem(Database &db, const QString &schema)
{
    const QString from = quotedIdentifier(schema) + QStringLiteral(".sqlite_sequence");
    ResultSet bad = db.select(
        QStringLiteral(
            "SELECT name, seq FROM %1 WHERE NOT (typeof(seq) = :K AND seq BETWEEN 0 AND :H) LIMIT 1")
            .arg(from),
        { integerType, maxId });
    if (!bad.next())
        return {};
    return QStringLiteral(
        "table sqlite_sequence : le compteur des identifiants de la table %1 vaut %2, au-delà "
        "du plus grand identifiant admis (%3)")
        .arg(bad.text(QStringLiteral("name")), shown(bad.value(QStringLiteral("seq"))))
        .arg(maxId);
}
} // namespace

QString numberProblem(Database &db, const QString &schema)
{
    const QStringList tables
        = db.texts(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = :S AND type = :T"),
            { schema, QStringLiteral("table") });
    for (const QString &table : programTables) {
        if (!tables.contains(table))
            continue;
        ResultSet columns
            = db.select(QStringLiteral("SELECT name, type FROM pragma_table_info(:T, :S) ORDER BY cid"),
                { table, schema });
        QList<std::pair<QString, Bounds>> bounded;
        QStringList names;
        while (columns.next()) {
            const QString column = columns.text(QStringLiteral("name"));
            names.append(column);
            if (const std::optional<Bounds> bounds
                = boundsOf(table, column, columns.text(QStringLiteral("type"))))
                bounded.append({ column, *bounds });
        }
        const bool lineAmounts = table == QLatin1String("ligne_facture_devis")
            && names.contains(QStringLiteral("quantite_milliemes"))
            && names.contains(QStringLiteral("prix_unitaire"));
        // One pass over a sound table, the most common case; the column at
        // fault is looked for only when there is one.
        if (!anyProblem(db, schema, table, bounded, lineAmounts))
            continue;
        for (const auto &[column, bounds] : std::as_const(bounded)) {
            const QString problem = columnProblem(db, schema, table, column, bounds);
            if (!problem.isEmpty())
                return problem;
        }
        if (lineAmounts) {
            const QString problem = lineAmountProblem(db, schema);
            if (!problem.isEmpty())
                return problem;
        }
    }
    if (tables.contains(QStringLiteral("sqlite_sequence")))
        return counterProblem(db, schema);
    return {};
}

void checkStoredNumbers(Database &db)
{
    const QString problem = numberProblem(db);
    if (!problem.isEmpty())
        throw DatabaseError(QStringLiteral("valeur hors limites, %1").arg(problem));
}
