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
        const QByteArray table = QByteArray(name ? name : "").toLower();
        if (!tables.contains(table))
            tables.append(table);
    };
    switch (action) {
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
    return SQLITE_OK;
}
} // namespace

int prepareWithAccess(
    sqlite3 *connection, const QString &sql, sqlite3_stmt **statement, StatementAccess *access)
{
    *access = {};
    sqlite3_set_authorizer(connection, noteAccess, access);
    const int status
        = sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * sizeof(QChar)), statement, nullptr);
    sqlite3_set_authorizer(connection, nullptr, nullptr);
    if (status == SQLITE_OK && *statement && !sqlite3_stmt_readonly(*statement)) {
        access->repeatable = false;
        if (access->tablesWritten.isEmpty())
            access->changesEverything = true;
    }
    return status;
}

void ReadCache::learn(const QString &sql, const StatementAccess &access)
{
    // Texts built on the fly would pile up.
    if (m_known.size() >= 512)
        m_known.clear();
    m_known.insert(sql, access);
}

const StatementAccess *ReadCache::known(const QString &sql) const
{
    const auto found = m_known.constFind(sql);
    return found == m_known.constEnd() ? nullptr : &*found;
}

void ReadCache::willWrite(const StatementAccess &access)
{
    ++m_clock;
    if (access.changesEverything)
        m_everythingChangedAt = m_clock;
    for (const QByteArray &table : access.tablesWritten)
        m_tableChangedAt.insert(table, m_clock);
}

void ReadCache::forgetAll()
{
    m_everythingChangedAt = ++m_clock;
    m_entries.clear();
    m_entryCount = 0;
}

bool ReadCache::stillValid(const Entry &entry) const
{
    if (m_everythingChangedAt > entry.readAt)
        return false;
    for (const QByteArray &table : entry.tables) {
        if (m_tableChangedAt.value(table) > entry.readAt)
            return false;
    }
    return true;
}

namespace {
// The same values bound the same way: a text "1" and a number 1 compare
// differently in SQL, so the types must match too.
bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).metaType() != b.at(i).metaType() || a.at(i).isNull() != b.at(i).isNull()
            || a.at(i) != b.at(i))
            return false;
    }
    return true;
}
} // namespace

const QVariant *ReadCache::find(const QString &sql, const QVariantList &values, qint64 dataVersion)
{
    if (dataVersion != m_dataVersion) {
        // Another connection wrote to the file.
        forgetAll();
        m_dataVersion = dataVersion;
        return nullptr;
    }
    const auto found = m_entries.constFind(sql);
    if (found == m_entries.constEnd())
        return nullptr;
    for (const Entry &entry : *found) {
        if (sameValues(entry.values, values))
            return stillValid(entry) ? &entry.result : nullptr;
    }
    return nullptr;
}

void ReadCache::keep(
    const QString &sql, const QVariantList &values, const StatementAccess &access, const QVariant &result)
{
    QList<Entry> &entries = m_entries[sql];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (sameValues(entries.at(i).values, values)) {
            entries.removeAt(i);
            --m_entryCount;
            break;
        }
    }
    // A bound on what is kept: the lists of a few companies, the counts
    // asked for names typed by the user.
    if (m_entryCount >= 256) {
        m_entries.clear();
        m_entryCount = 0;
    }
    m_entries[sql].append({ values, access.tablesRead, m_clock, result });
    ++m_entryCount;
}
