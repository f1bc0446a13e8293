/*
 * Gives each Database object its own named Qt SQLite connection. The connection opens on first use
 * and checks the schema at that point. run is the single path for statements: exec, scalar,
 * scalarInt and select are built on it. Every engine failure becomes a DatabaseError. ResultSet
 * reads the current row by column name, and integers are clamped into int.
 */
#include "main/Database.h"

#include "storage/Errors.h"
#include "storage/Schema.h"

#include <QAtomicInt>
#include <algorithm>
#include <limits>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace {
// Numbers the connections so that each Database gets a distinct connection name, atomically across
// threads.
QAtomicInt connectionCounter;

QStringList parameterNames(const QString &sql)
{
    // Names are kept with their colon, in order of first appearance, and each only once. So "a =
    // :x or b = :x" takes one value.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList names;
    auto it = name.globalMatch(sql);
    while (it.hasNext()) {
        const QString found = it.next().captured(0);
        if (!names.contains(found))
            names.append(found);
    }
    return names;
}
} // namespace

int integerValue(const QVariant &value)
{
    // A file written by another program may hold text or numbers beyond 32
    // bits in an integer column: text that is no number reads as 0, a number
    // out of range as the nearest bound.
    bool ok = false;
    const qlonglong wide = value.toLongLong(&ok);
    if (!ok)
        return 0;
    // Example: 5000000000 reads as 2147483647, and -5000000000 reads as the int minimum.
    return int(std::clamp<qlonglong>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString engineText(const QSqlError &error)
{
    const QString engine = error.databaseText();
    // The engine's own message when there is one, Qt's general text otherwise.
    return engine.isEmpty() ? error.text() : engine;
}

ResultSet::ResultSet(QSqlQuery query) : m_query(std::move(query)) {}

bool ResultSet::next()
{
    m_onRow = m_query.next();
    return m_onRow;
}

QVariant ResultSet::value(const QString &column) const
{
    // Before the first next(), or after it returned false, every column reads as null.
    if (!m_onRow)
        return {};
    const int index = m_query.record().indexOf(column);
    // A misspelt column throws rather than reading as null, so it cannot pass for an empty value.
    if (index < 0)
        throw DatabaseError(QStringLiteral("no such column: %1").arg(column));
    return m_query.value(index);
}

QString ResultSet::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int ResultSet::integer(const QString &column) const
{
    return integerValue(value(column));
}

Database::Database()
    : m_connectionName(QStringLiteral("korvane-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Database::~Database()
{
    {
        // The handle is scoped so that it is destroyed before removeDatabase. Qt warns when a
        // connection is removed while a handle to it still exists.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::setPath(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Closing first makes the new path take effect at the next open.
    if (db.isOpen())
        db.close();
    db.setDatabaseName(path);
    m_path = path;
}

void Database::open()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen())
        return;
    if (!db.open())
        throw DatabaseError(engineText(db.lastError()));
    // A file whose schema check fails is closed again, so the next call tries open again instead
    // of using it half prepared.
    try {
        ensureSchema(*this);
    } catch (...) {
        db.close();
        throw;
    }
}

void Database::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void Database::ensureOpen()
{
    if (!isOpen())
        open();
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values)
{
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Rows are read once, in order; this lets the driver avoid caching them.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(engineText(query.lastError()));
    const QStringList names = parameterNames(sql);
    // Values bind by position in the order the names first appear. A count that differs throws
    // before anything runs.
    if (names.size() != values.size())
        throw DatabaseError(QStringLiteral("%1 values given for %2 parameters in: %3")
                                .arg(values.size())
                                .arg(names.size())
                                .arg(sql));
    for (qsizetype i = 0; i < names.size(); ++i)
        query.bindValue(names.at(i), values.at(i));
    if (!query.exec())
        throw DatabaseError(engineText(query.lastError()));
    return query;
}

void Database::exec(const QString &sql, const QVariantList &values)
{
    run(sql, values);
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    // No row gives a null QVariant, which scalarInt reads as 0.
    if (!query.next())
        return {};
    return query.value(0);
}

int Database::scalarInt(const QString &sql, const QVariantList &values)
{
    return integerValue(scalar(sql, values));
}

ResultSet Database::select(const QString &sql, const QVariantList &values)
{
    return ResultSet(run(sql, values));
}

void Database::transaction()
{
    // Opens the connection first, since a transaction may begin before any statement has run.
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw DatabaseError(engineText(db.lastError()));
}

void Database::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw DatabaseError(engineText(db.lastError()));
}

void Database::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // A failing rollback is not reported, so it can run while another error is already on its way
    // up.
    db.rollback();
}
