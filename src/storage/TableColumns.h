#pragma once

#include "storage/Database.h"
#include "storage/StoredText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>
#include <vector>

// Marks a 64-bit column read within 32 signed bits.
struct Within32Bits { };

// The columns of one table, each tied to the member of the row type that holds
// it. A table's reads and writes are all built from this one list, so that a
// new column is a new member and a new entry here. Texts are written cleaned
// (StoredText.h).
template <typename Row> class TableColumns {
public:
    struct Column {
        Column(const char *name, QString Row::*text)
            : name(QLatin1String(name))
            , text(text)
        {
        }
        Column(const char *name, int Row::*integer)
            : name(QLatin1String(name))
            , integer(integer)
        {
        }
        Column(const char *name, qint64 Row::*wide)
            : name(QLatin1String(name))
            , wide(wide)
        {
        }
        Column(const char *name, qint64 Row::*wide, Within32Bits)
            : name(QLatin1String(name))
            , wide(wide)
            , within32Bits(true)
        {
        }
        QString name;
        QString Row::*text = nullptr;
        int Row::*integer = nullptr;
        // A 64-bit integer (an id, a quantity in thousandths), read as it is
        // stored: no value or text gives 0.
        qint64 Row::*wide = nullptr;
        // A 64-bit value that the program keeps within 32 signed bits (a
        // price): a value another program stored beyond reads as the
        // nearest bound, as integer columns do, so that the arithmetic of
        // amounts never meets what no entry lets through.
        bool within32Bits = false;
    };

    // id: the member holding the column id, null for a table without one.
    TableColumns(const char *table, qint64 Row::*id, std::initializer_list<Column> columns)
        : m_table(QLatin1String(table))
        , m_id(id)
        , m_columns(columns)
        , m_select(selectOf(columnsBut({})))
    {
    }

    // The first row the statement finds, or an empty row.
    Row first(Database &db, const QString &rest, const QVariantList &values) const
    {
        ResultSet result = db.select(m_select + rest, values);
        result.next();
        return readRow(result, columnsBut({}));
    }

    QList<Row> all(Database &db, const QString &rest, const QVariantList &values) const
    {
        QList<Row> rows;
        each(db, rest, values, {}, [&rows](Row &&row) { rows.append(std::move(row)); });
        return rows;
    }

    // Hands each row the statement finds to take(Row &&), without keeping
    // them: a read of thousands of rows sorts them where they go. The
    // columns left out are not read, their members keep the row type's
    // initial values, so that such a read pays for no text it does not need.
    template <typename Take>
    void each(Database &db, const QString &rest, const QVariantList &values, const QStringList &leftOut,
        Take take) const
    {
        const std::vector<const Column *> read = columnsBut(leftOut);
        ResultSet result = db.select((leftOut.isEmpty() ? m_select : selectOf(read)) + rest, values);
        while (result.next())
            take(readRow(result, read));
    }

    // Every column but the id and those left out.
    QStringList names(const QStringList &leftOut = {}) const
    {
        QStringList kept;
        for (const Column &column : m_columns) {
            if (!leftOut.contains(column.name))
                kept << column.name;
        }
        return kept;
    }

    // Writes a new row of the columns kept; the engine gives its id.
    void insert(Database &db, const Row &row, const QStringList &leftOut = {}) const
    {
        const QStringList kept = names(leftOut);
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                    .arg(m_table, kept.join(QStringLiteral(", ")), kept.join(QStringLiteral(", :"))),
            values(row, leftOut));
    }

    // Sets the columns kept on the rows that `where` (with its values after
    // the row's) picks out.
    void update(Database &db, const Row &row, const QStringList &leftOut, const QString &where,
        const QVariantList &whereValues) const
    {
        QStringList assignments;
        for (const QString &name : names(leftOut))
            assignments << name + QStringLiteral(" = :") + name;
        db.exec(
            QStringLiteral("UPDATE %1 SET %2 %3").arg(m_table, assignments.join(QStringLiteral(", ")), where),
            values(row, leftOut) + whereValues);
    }

private:
    std::vector<const Column *> columnsBut(const QStringList &leftOut) const
    {
        std::vector<const Column *> columns;
        for (const Column &column : m_columns) {
            if (!leftOut.contains(column.name))
                columns.push_back(&column);
        }
        return columns;
    }

    // "SELECT [id, ]<the columns read> FROM <table> ", which the statement's
    // conditions follow.
    QString selectOf(const std::vector<const Column *> &read) const
    {
        QStringList names;
        if (m_id)
            names << QStringLiteral("id");
        for (const Column *column : read)
            names << column->name;
        return QStringLiteral("SELECT %1 FROM %2 ").arg(names.join(QStringLiteral(", ")), m_table);
    }

    // The current row of a result set made by select(); an empty row without one.
    // GCC 12 at -O2 follows the text branch into a row type that has no text
    // member (the counters) and warns of a write past it, a branch no column
    // of that table takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    // Read by position: the columns come in the order selectOf() wrote them.
    Row readRow(const ResultSet &result, const std::vector<const Column *> &read) const
    {
        Row row;
        int position = 0;
        if (m_id)
            row.*m_id = result.id(position++);
        for (const Column *column : read) {
            if (column->text)
                row.*column->text = result.text(position);
            else if (column->wide && column->within32Bits)
                row.*column->wide = result.integer(position);
            else if (column->wide)
                row.*column->wide = result.value(position).toLongLong();
            else
                row.*column->integer = result.integer(position);
            ++position;
        }
        return row;
    }
#pragma GCC diagnostic pop

    QVariantList values(const Row &row, const QStringList &leftOut) const
    {
        QVariantList result;
        for (const Column &column : m_columns) {
            if (leftOut.contains(column.name))
                continue;
            if (column.text)
                result << storedText(m_table, column.name, row.*column.text);
            else if (column.wide)
                result << row.*column.wide;
            else
                result << row.*column.integer;
        }
        return result;
    }

    QString m_table;
    qint64 Row::*m_id;
    std::vector<Column> m_columns;
    QString m_select; // every column's
};
