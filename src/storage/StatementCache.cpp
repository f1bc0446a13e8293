/*
 * Keeps prepared SQLite statements keyed by their SQL text, so a text that runs again is not
 * prepared again. take hands out the cached statement when it is free and otherwise prepares a
 * fresh one. release resets a statement and marks it free. Statements that cannot stay in the map
 * are tracked weakly in m_running, so finalizeAll can still reach them while they live.
 * columnIndex works out a name's column once and remembers the answer.
 */
#include "storage/StatementCache.h"

#include "storage/Errors.h"
#include "storage/VectorUnit.h"

#include <sqlite3.h>

namespace db_detail {

Statement::~Statement()
{
    // Finalizing a null handle does nothing, so a statement whose handle finalizeAll has already
    // cleared can still be destroyed.
    sqlite3_finalize(handle);
}

int Statement::step()
{
    prepareVectorUnit();
    return sqlite3_step(handle);
}

void Statement::release()
{
    if (handle) {
        // Resetting lets the statement run again from its start. Clearing the bindings sets every
        // parameter back to NULL, so one run's values cannot carry into the next.
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
    }
    inUse = false;
}

int Statement::columnIndex(const QString &column)
{
    for (const auto &[name, index] : std::as_const(lookups)) {
        if (name == column)
            return index;
    }
    if (!columnsKnown) {
        // Quotes removed, so that a quoted alias reads by its bare name.
        const int count = sqlite3_column_count(handle);
        // The names are fetched once per statement, on its first lookup.
        for (int i = 0; i < count; ++i) {
            columnNames.append(QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(handle, i)))
                                   .remove(QLatin1Char('"')));
            tableNames.append(QString(reinterpret_cast<const QChar *>(sqlite3_column_table_name16(handle, i)))
                                  .remove(QLatin1Char('"')));
        }
        columnsKnown = true;
    }
    // "client.nom" splits into table "client" and field "nom". It matches a column nom that comes
    // from table client, or a column whose own name is "client.nom". The first match wins.
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    const QStringView table = dot < 0 ? QStringView() : QStringView(column).left(dot);
    const QStringView field = dot < 0 ? QStringView(column) : QStringView(column).mid(dot + 1);
    int found = -1;
    for (qsizetype i = 0; i < columnNames.size() && found < 0; ++i) {
        const QString &name = columnNames.at(i);
        if (column.compare(name, Qt::CaseInsensitive) == 0
            || (dot >= 0 && table.compare(tableNames.at(i), Qt::CaseInsensitive) == 0
                && field.compare(name, Qt::CaseInsensitive) == 0))
            found = int(i);
    }
    // Misses are remembered too, as -1. The list stops growing at 64 names.
    if (lookups.size() < 64)
        lookups.append({ column, found });
    return found;
}

std::shared_ptr<Statement> StatementCache::take(const QString &sql)
{
    const auto found = m_bySql.constFind(sql);
    // A cached statement that is still in use cannot run twice at once, so a second copy is
    // prepared instead.
    if (found != m_bySql.constEnd() && !(*found)->inUse) {
        (*found)->inUse = true;
        return *found;
    }
    std::shared_ptr<Statement> statement = prepare(sql);
    statement->inUse = true;
    if (found == m_bySql.constEnd()) {
        // Texts built on the fly would pile up: past a bound, the statements
        // not running are let go.
        if (m_bySql.size() >= 256) {
            // Busy statements move to m_running, so that finalizeAll still reaches them after the
            // map is cleared.
            for (const std::shared_ptr<Statement> &kept : std::as_const(m_bySql)) {
                if (kept->inUse)
                    m_running.push_back(kept);
            }
            m_bySql.clear();
        }
        m_bySql.insert(sql, statement);
    } else {
        // When the text is cached but busy, the new copy is not cached. Dead entries are pruned
        // before it is tracked.
        std::erase_if(m_running, [](const std::weak_ptr<Statement> &running) { return running.expired(); });
        m_running.push_back(statement);
    }
    return statement;
}

std::shared_ptr<Statement> StatementCache::prepare(const QString &sql)
{
    auto statement = std::make_shared<Statement>();
    statement->sql = sql;
    // The length is given in bytes.
    if (sqlite3_prepare16_v2(
            m_connection, sql.utf16(), int(sql.size() * sizeof(QChar)), &statement->handle, nullptr)
        != SQLITE_OK)
        throw DatabaseError(QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(m_connection))));
    if (!statement->handle) // nothing but blanks or comments
        throw DatabaseError(QStringLiteral("Unable to execute statement"));
    return statement;
}

void StatementCache::finalizeAll()
{
    const auto finalize = [](Statement &statement) {
        sqlite3_finalize(statement.handle);
        statement.handle = nullptr;
    };
    for (const std::shared_ptr<Statement> &statement : std::as_const(m_bySql))
        finalize(*statement);
    for (const std::weak_ptr<Statement> &running : m_running) {
        if (const std::shared_ptr<Statement> statement = running.lock())
            finalize(*statement);
    }
    // Every handle is finalized before both lists are emptied.
    m_bySql.clear();
    m_running.clear();
}

} // namespace db_detail
