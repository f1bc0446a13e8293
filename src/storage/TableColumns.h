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
    {
        QStringList read;
        if (m_id)
            read << QStringLiteral("id");
        for (const Column &column : m_columns)
            read << column.name;
        m_select = QStringLiteral("SELECT %1 FROM %2 ").arg(read.join(QStringLiteral(", ")), m_table);
    }

    // The first row the statement finds, or an empty row.
    Row first(Database &db, const QString &rest, const QVariantList &values) const
    {
        ResultSet result = db.select(select(rest), values);
        result.next();
        return read(result);
    }

    QList<Row> all(Database &db, const QString &rest, const QVariantList &values) const
    {
        QList<Row> rows;
        ResultSet result = db.select(select(rest), values);
        while (result.next())
            rows.append(read(result));
        return rows;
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
    // "SELECT [id, ]<every column> FROM <table> " followed by `rest`.
    QString select(const QString &rest) const { return m_select + rest; }

    // The current row of a result set made by select(); an empty row without one.
    // GCC 12 at -O2 follows the text branch into a row type that has no text
    // member (the counters) and warns of a write past it, a branch no column
    // of that table takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    Row read(const ResultSet &result) const
    {
        Row row;
        if (m_id)
            row.*m_id = result.id(QStringLiteral("id"));
        for (const Column &column : m_columns) {
            if (column.text)
                row.*column.text = result.text(column.name);
            else if (column.wide && column.within32Bits)
                row.*column.wide = result.integer(column.name);
            else if (column.wide)
                row.*column.wide = result.value(column.name).toLongLong();
            else
                row.*column.integer = result.integer(column.name);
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
    QString m_select;
};
