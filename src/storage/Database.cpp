#include "storage/Database.h"

#include "storage/DatabaseFailure.h"
#include "storage/Errors.h"
#include "storage/FrenchOrder.h"
#include "storage/Schema.h"
#include "storage/SqliteValues.h"
#include "storage/StatementCache.h"
#include "storage/StoredText.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

using db_detail::Statement;
using db_detail::StatementCache;

namespace {
// How long a statement waits for a lock held by another connection.
constexpr int busyTimeoutMs = 5000;

int frenchCollationCallback(void *, int aLength, const void *a, int bLength, const void *b)
{
    return frenchCompareUtf8(static_cast<const char *>(a), aLength, static_cast<const char *>(b), bLength);
}

// A text column's value; no value is a null text.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QString engineMessage(sqlite3 *connection)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(connection)));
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
    return int(std::clamp<qlonglong>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 idValue(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? id : 0;
}

ResultSet::ResultSet(std::shared_ptr<Statement> statement, int firstStep)
    : m_statement(std::move(statement))
    , m_pendingStep(firstStep)
{
}

ResultSet::ResultSet(ResultSet &&other) noexcept
    : m_statement(std::move(other.m_statement))
    , m_pendingStep(other.m_pendingStep)
    , m_onRow(other.m_onRow)
{
    other.m_onRow = false;
}

ResultSet &ResultSet::operator=(ResultSet &&other) noexcept
{
    if (this != &other) {
        if (m_statement)
            m_statement->release();
        m_statement = std::move(other.m_statement);
        m_pendingStep = other.m_pendingStep;
        m_onRow = other.m_onRow;
        other.m_onRow = false;
    }
    return *this;
}

ResultSet::~ResultSet()
{
    if (m_statement)
        m_statement->release();
}

// The first row was fetched when the statement ran (its failure raised an
// error there); a later failure ends the rows.
bool ResultSet::next()
{
    m_onRow = false;
    if (!m_statement || !m_statement->handle || m_pendingStep == SQLITE_DONE)
        return false;
    const int status = m_pendingStep == -1 ? m_statement->step() : m_pendingStep;
    m_onRow = status == SQLITE_ROW;
    m_pendingStep = m_onRow ? -1 : SQLITE_DONE;
    return m_onRow;
}

QVariant ResultSet::value(const QString &column) const
{
    if (!m_onRow || !m_statement->handle)
        return {};
    const int index = m_statement->columnIndex(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("no such column: %1").arg(column));
    return value(index);
}

QString ResultSet::text(const QString &column) const
{
    return textOf(value(column));
}

int ResultSet::integer(const QString &column) const
{
    return integerValue(value(column));
}

qint64 ResultSet::id(const QString &column) const
{
    return idValue(value(column));
}

QVariant ResultSet::value(int position) const
{
    if (!m_onRow || !m_statement->handle)
        return {};
    return readValue(sqlite3_column_value(m_statement->handle, position));
}

QString ResultSet::text(int position) const
{
    return textOf(value(position));
}

int ResultSet::integer(int position) const
{
    return integerValue(value(position));
}

qint64 ResultSet::id(int position) const
{
    return idValue(value(position));
}

Database::Database() = default;

Database::~Database()
{
    close();
}

void Database::setPath(const QString &path, Mode mode)
{
    close();
    m_path = path;
    m_filesFolder.clear();
    m_mode = mode;
}

QString Database::filesFolder() const
{
    if (!m_filesFolder.isEmpty() || m_path.isEmpty())
        return m_filesFolder;
    return QFileInfo(m_path).absolutePath();
}

void Database::open()
{
    if (m_handle)
        return;
    const int flags
        = m_mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *handle = nullptr;
    const int status = sqlite3_open_v2(m_path.toUtf8().constData(), &handle, flags, nullptr);
    if (status != SQLITE_OK) {
        const QString message = handle ? engineMessage(handle) : QString::fromUtf8(sqlite3_errstr(status));
        sqlite3_close_v2(handle);
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // Extended codes tell a read-only file from a read-only folder.
    sqlite3_extended_result_codes(handle, 1);
    // Lists of names are read in the order a French reader expects.
    sqlite3_create_collation_v2(
        handle, frenchCollation, SQLITE_UTF8, nullptr, frenchCollationCallback, nullptr);
    // What the schema step and the import clean texts with.
    registerTextCleaning(handle);
    if (m_mode != Mode::ProgramDatabase) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    m_handle = handle;
    m_statements = std::make_unique<StatementCache>(handle);
    if (m_mode != Mode::ProgramDatabase)
        return;
    try {
        prepareSchema(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!m_handle)
        return;
    // Statements still held by a result set let go of their handles too.
    m_statements.reset();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

void Database::ensureOpen()
{
    if (!m_handle)
        open();
}

std::shared_ptr<Statement> Database::run(const QString &sql, const QVariantList &values, int *firstStep)
{
    ensureOpen();
    std::shared_ptr<Statement> statement = m_statements->take(sql);
    // Given back on every way out but the one that hands it on.
    struct Release {
        Statement *statement;
        ~Release()
        {
            if (statement)
                statement->release();
        }
    } release { statement.get() };

    // The engine numbers named parameters in the order in which they first
    // appear, which is the order of the values.
    const int parameters = sqlite3_bind_parameter_count(statement->handle);
    if (parameters != values.size())
        throw DatabaseError(QStringLiteral("%1 values given for %2 parameters in: %3")
                                .arg(values.size())
                                .arg(parameters)
                                .arg(sql));
    for (int i = 0; i < parameters; ++i) {
        if (bindValue(statement->handle, i + 1, values.at(i)) != SQLITE_OK)
            throw DatabaseError(engineMessage(m_handle));
    }
    const int status = statement->step();
    if (status != SQLITE_ROW && status != SQLITE_DONE) {
        // A full disk or a read-only file is said in words the user can act on.
        throw DatabaseError(databaseFailureText(status, engineMessage(m_handle)));
    }
    *firstStep = status;
    release.statement = nullptr;
    return statement;
}

void Database::exec(const QString &sql, const QVariantList &values)
{
    int status;
    run(sql, values, &status)->release();
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    int status;
    const std::shared_ptr<Statement> statement = run(sql, values, &status);
    QVariant value;
    if (status == SQLITE_ROW && sqlite3_column_count(statement->handle) > 0)
        value = readValue(sqlite3_column_value(statement->handle, 0));
    statement->release();
    return value;
}

int Database::scalarInt(const QString &sql, const QVariantList &values)
{
    return integerValue(scalar(sql, values));
}

qint64 Database::scalarId(const QString &sql, const QVariantList &values)
{
    return idValue(scalar(sql, values));
}

ResultSet Database::select(const QString &sql, const QVariantList &values)
{
    int status;
    std::shared_ptr<Statement> statement = run(sql, values, &status);
    return ResultSet(std::move(statement), status);
}

QStringList Database::texts(const QString &sql, const QVariantList &values)
{
    QStringList result;
    int status;
    const std::shared_ptr<Statement> statement = run(sql, values, &status);
    sqlite3_stmt *handle = statement->handle;
    for (; status == SQLITE_ROW; status = statement->step()) {
        const QVariant text = readValue(sqlite3_column_value(handle, 0));
        result.append(text.isNull() ? QString() : text.toString());
    }
    statement->release();
    // A list cut short would show as if it were whole.
    if (status != SQLITE_DONE)
        throw DatabaseError(databaseFailureText(status, engineMessage(m_handle)));
    return result;
}

void Database::transaction()
{
    exec(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}

QList<NamedRow> Database::namedRows(const QString &sql, const QVariantList &values)
{
    QList<NamedRow> rows;
    int status = 0;
    const std::shared_ptr<Statement> statement = run(sql, values, &status);
    sqlite3_stmt *handle = statement->handle;
    for (; status == SQLITE_ROW; status = statement->step()) {
        const QVariant name = readValue(sqlite3_column_value(handle, 1));
        rows.append(
            NamedRow { sqlite3_column_int64(handle, 0), name.isNull() ? QString() : name.toString() });
    }
    statement->release();
    // A list cut short would show as if it were whole.
    if (status != SQLITE_DONE)
        throw DatabaseError(databaseFailureText(status, engineMessage(m_handle)));
    return rows;
}

bool Database::inTransaction() const
{
    return m_handle && !sqlite3_get_autocommit(m_handle);
}

void Database::rollback()
{
    if (!m_handle || sqlite3_get_autocommit(m_handle))
        return;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // What was written since BEGIN is undone all the same.
    }
}
