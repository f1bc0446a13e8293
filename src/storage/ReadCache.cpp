/*
 * Finds out, while a statement is being prepared, which tables it reads and writes. It also keeps
 * a clock per connection of when that connection's writes last changed each table, so a cached
 * read can be judged still current. prepareWithAccess installs noteAccess as the engine's
 * authorizer for the one prepare call and fills a StatementAccess. Before the statement runs,
 * TableClock::willWrite stamps the tables it writes, or everything, with a new tick.
 * unchangedSince then compares those stamps with the tick at which a result was read.
 */
#include "storage/ReadCache.h"

#include <sqlite3.h>

namespace {
// Reads and count() keep a statement repeatable; a write names its table;
// anything else (transactions, schema, pragmas, attach...) may change what
// any table holds.
int noteAccess(void *data, int action, const char *first, const char *second, const char *, const char *)
{
    auto *access = static_cast<StatementAccess *>(data);
    const auto addTable = [](QByteArrayList &tables, const char *name) {
        // Names are lowercased and kept once each; a null name becomes the empty name.
        const QByteArray table = QByteArray(name ? name : "").toLower();
        if (!tables.contains(table))
            tables.append(table);
    };
    switch (action) {
    // The SELECT action names no table; the READ actions that follow it do.
    case SQLITE_SELECT:
        break;
    case SQLITE_READ:
        addTable(access->tablesRead, first);
        break;
    case SQLITE_PRAGMA:
        // Reading the data version changes nothing; any other pragma may.
        if (qstricmp(first, "data_version") == 0 && !second) {
            access->repeatable = false;
            break;
        }
        access->changesEverything = true;
        access->repeatable = false;
        break;
    case SQLITE_FUNCTION:
        // For a function, second holds its name. Any function but count, such as one giving the
        // current time, may return a different value on the same data.
        if (qstricmp(second, "count") != 0)
            access->repeatable = false;
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        addTable(access->tablesWritten, first);
        access->repeatable = false;
        break;
    default:
        access->changesEverything = true;
        access->repeatable = false;
        break;
    }
    // The authorizer only observes: it never refuses an action.
    return SQLITE_OK;
}
} // namespace

int prepareWithAccess(
    sqlite3 *connection, const QString &sql, sqlite3_stmt **statement, StatementAccess *access)
{
    *access = {};
    // The engine consults the authorizer while preparing, so it is installed just around this one
    // call, and access must stay alive until it is removed.
    sqlite3_set_authorizer(connection, noteAccess, access);
    const int status
        = sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * sizeof(QChar)), statement, nullptr);
    // Removed so that later prepares on the connection no longer write into this access object.
    sqlite3_set_authorizer(connection, nullptr, nullptr);
    // The engine calls this statement a writer, yet no table was named as written, so its effect
    // is treated as changing everything.
    if (status == SQLITE_OK && *statement && !sqlite3_stmt_readonly(*statement)) {
        access->repeatable = false;
        if (access->tablesWritten.isEmpty())
            access->changesEverything = true;
    }
    return status;
}

void TableClock::willWrite(const StatementAccess &access)
{
    // The clock moves before stamping. For example, a result read at tick 3 followed by a write to
    // client stamps client with 4, and unchangedSince({client}, 3) becomes false.
    ++m_now;
    if (access.changesEverything)
        m_everythingChangedAt = m_now;
    for (const QByteArray &table : access.tablesWritten)
        m_tableChangedAt.insert(table, m_now);
}

void TableClock::changedEverything()
{
    m_everythingChangedAt = ++m_now;
}

bool TableClock::unchangedSince(const QByteArrayList &tables, quint64 time) const
{
    if (m_everythingChangedAt > time)
        return false;
    for (const QByteArray &table : tables) {
        // A table never written has no entry and reads as 0, so unchangedSince({facture_devis}, 3)
        // stays true.
        if (m_tableChangedAt.value(table) > time)
            return false;
    }
    return true;
}
