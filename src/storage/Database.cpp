#include "storage/Database.h"

#include "storage/DatabaseFailure.h"
#include "storage/Errors.h"
#include "storage/ReadCache.h"
#include "storage/Schema.h"

#include <QAtomicInt>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include "storage/VectorUnit.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The connection is opened and closed by the Qt SQLite driver; statements run
// on its engine handle directly, through prepared statements kept from one
// run to the next. Values are bound and read as the Qt driver binds and reads
// them, so that the program sees the same values, texts and errors.

namespace db_detail {
// A prepared statement; `handle` is null once the connection has closed.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    QString sql;
    StatementAccess access;
    bool inUse = false;
    // The columns' names, read once (quotes removed, as the Qt driver does).
    bool columnsKnown = false;
    QStringList columnNames;
    QStringList tableNames;
    // The names asked for, with their columns: the same few are asked for
    // on every row.
    QList<std::pair<QString, int>> lookups;

    // Ends a run: the statement is ready for the next one and holds no lock.
    void release()
    {
        if (handle) {
            sqlite3_reset(handle);
            sqlite3_clear_bindings(handle);
        }
        inUse = false;
    }
};

class StatementCache {
public:
    ~StatementCache() { finalizeAll(); }

    std::shared_ptr<Statement> take(const QString &sql)
    {
        auto found = m_bySql.find(sql);
        if (found != m_bySql.end()) {
            for (const std::shared_ptr<Statement> &statement : *found) {
                if (!statement->inUse && statement->handle)
                    return statement;
            }
        }
        return {};
    }

    void keep(const std::shared_ptr<Statement> &statement)
    {
        // Texts built on the fly would pile up: past a bound, the statements
        // not running are let go.
        if (m_count >= 256)
            finalizeIdle();
        m_bySql[statement->sql].append(statement);
        ++m_count;
    }

    void finalizeAll()
    {
        for (const auto &statements : std::as_const(m_bySql)) {
            for (const std::shared_ptr<Statement> &statement : statements) {
                sqlite3_finalize(statement->handle);
                statement->handle = nullptr;
            }
        }
        m_bySql.clear();
        m_count = 0;
    }

private:
    void finalizeIdle()
    {
        m_count = 0;
        for (auto it = m_bySql.begin(); it != m_bySql.end();) {
            QList<std::shared_ptr<Statement>> &statements = *it;
            for (qsizetype i = statements.size() - 1; i >= 0; --i) {
                if (!statements.at(i)->inUse) {
                    sqlite3_finalize(statements.at(i)->handle);
                    statements.at(i)->handle = nullptr;
                    statements.removeAt(i);
                }
            }
            m_count += int(statements.size());
            it = statements.isEmpty() ? m_bySql.erase(it) : std::next(it);
        }
    }

    QHash<QString, QList<std::shared_ptr<Statement>>> m_bySql;
    int m_count = 0;
};
} // namespace db_detail

using db_detail::Statement;
using db_detail::StatementCache;

namespace {
QAtomicInt connectionCounter;

QStringList findParameterNames(const QString &sql)
{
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

// The statements are a few fixed texts run again and again: their parameter
// names are found once. The bound keeps texts built on the fly from piling up.
QStringList parameterNames(const QString &sql)
{
    static QHash<QString, QStringList> known;
    const auto found = known.constFind(sql);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 512)
        known.clear();
    return *known.insert(sql, findParameterNames(sql));
}

QString engineMessage(sqlite3 *connection)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(connection)));
}

// Texts go in the database's own encoding, UTF-8: a text bound in UTF-16
// would be converted again on every row it is compared with (a LIKE over the
// whole table). A text with a surrogate, which might be unpaired, goes in
// UTF-16 and is converted by the engine, as the Qt driver has it.
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const bool surrogates = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (surrogates)
        return sqlite3_bind_text16(
            statement, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A null text, a null byte array and an invalid date or time are no value;
// numbers keep their kind, every other value goes as its text.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(value.constData());
        if (text->isNull())
            return sqlite3_bind_null(statement, index);
        return bindText(statement, index, *text);
    }
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default:
        break;
    }
    // Kept with the driver's own handling of dates and times.
    const QMetaType type = value.metaType();
    if ((type == QMetaType::fromType<QDateTime>() && !value.toDateTime().isValid())
        || (type == QMetaType::fromType<QDate>() && !value.toDate().isValid())
        || (type == QMetaType::fromType<QTime>() && !value.toTime().isValid()))
        return sqlite3_bind_null(statement, index);
    QString text;
    if (type == QMetaType::fromType<QDateTime>())
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    else if (type == QMetaType::fromType<QTime>())
        text = value.toTime().toString(u"hh:mm:ss.zzz");
    else
        text = value.toString();
    return bindText(statement, index, text);
}

bool isAscii(const char *bytes, int size)
{
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

// The statement's values are read through one call per column: each call
// of the statement interface takes the connection's lock, the value
// interface does not (everything runs on one thread).

// A text value as the driver reads it (through the engine's UTF-16 form,
// which decides how bytes that are no UTF-8 read); plain ASCII, the common
// case, is taken as it is.
QString textValue(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (bytes && isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    const auto *wide = static_cast<const QChar *>(sqlite3_value_text16(value));
    return QString(wide, sqlite3_value_bytes16(value) / qsizetype(sizeof(QChar)));
}

QVariant variantValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return textValue(value);
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    return variantValue(sqlite3_column_value(statement, column));
}

// Whether the value is the same text as `known`, told without building a
// string when it is plain ASCII.
bool sameText(sqlite3_value *value, const QString &known)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (bytes && isAscii(bytes, size))
        return known.size() == size && QLatin1StringView(bytes, size) == QStringView(known);
    return known == textValue(value);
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

QString engineText(const QSqlError &error)
{
    const QString engine = error.databaseText();
    return engine.isEmpty() ? error.text() : engine;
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
// error there); a later failure ends the rows, as with the Qt driver.
bool ResultSet::next()
{
    m_onRow = false;
    if (!m_statement || !m_statement->handle || m_pendingStep == SQLITE_DONE)
        return false;
    int status = m_pendingStep;
    if (status == -1) {
        prepareVectorUnit();
        status = sqlite3_step(m_statement->handle);
    }
    m_onRow = status == SQLITE_ROW;
    m_pendingStep = m_onRow ? -1 : SQLITE_DONE;
    return m_onRow;
}

// By name, without regard to case; "table.column" is also understood.
int ResultSet::columnIndex(const QString &column) const
{
    Statement &statement = *m_statement;
    for (const auto &[name, index] : std::as_const(statement.lookups)) {
        if (name == column)
            return index;
    }
    if (!statement.columnsKnown) {
        const int count = sqlite3_column_count(statement.handle);
        for (int i = 0; i < count; ++i) {
            statement.columnNames.append(
                QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(statement.handle, i)))
                    .remove(QLatin1Char('"')));
            statement.tableNames.append(
                QString(reinterpret_cast<const QChar *>(sqlite3_column_table_name16(statement.handle, i)))
                    .remove(QLatin1Char('"')));
        }
        statement.columnsKnown = true;
    }
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    const QStringView table = dot < 0 ? QStringView() : QStringView(column).left(dot);
    const QStringView field = dot < 0 ? QStringView(column) : QStringView(column).mid(dot + 1);
    int found = -1;
    for (qsizetype i = 0; i < statement.columnNames.size() && found < 0; ++i) {
        const QString &name = statement.columnNames.at(i);
        if (column.compare(name, Qt::CaseInsensitive) == 0
            || (dot >= 0 && table.compare(statement.tableNames.at(i), Qt::CaseInsensitive) == 0
                && field.compare(name, Qt::CaseInsensitive) == 0))
            found = int(i);
    }
    if (statement.lookups.size() < 64)
        statement.lookups.append({ column, found });
    return found;
}

QVariant ResultSet::value(const QString &column) const
{
    if (!m_onRow || !m_statement->handle)
        return {};
    const int index = columnIndex(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("no such column: %1").arg(column));
    return columnValue(m_statement->handle, index);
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
    , m_statements(std::make_unique<StatementCache>())
    , m_reads(std::make_unique<ReadCache>())
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Database::~Database()
{
    finalizeStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The driver closes only a connection without statements of its own.
void Database::finalizeStatements()
{
    m_statements->finalizeAll();
    m_handle = nullptr;
    m_reads->forgetAll();
}

void Database::setPath(const QString &path)
{
    finalizeStatements();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen())
        db.close();
    db.setDatabaseName(path);
    m_path = path;
}

void Database::open()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const bool wasOpen = db.isOpen();
    if (!wasOpen && !db.open())
        throw DatabaseError(engineText(db.lastError()));
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3 *const *>(handle.constData())) {
        db.close();
        throw DatabaseError(QStringLiteral("no SQLite handle"));
    }
    m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (wasOpen)
        return;
    try {
        ensureSchema(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    finalizeStatements();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// The handle is set exactly while the connection is open: every opening and
// closing goes through this class. (Asking the Qt connection registry on
// every statement costs more than many a statement.)
void Database::ensureOpen()
{
    if (!m_handle)
        open();
}

std::shared_ptr<Statement> Database::run(const QString &sql, const QVariantList &values, int *firstStep)
{
    ensureOpen();
    std::shared_ptr<Statement> statement = m_statements->take(sql);
    if (!statement) {
        sqlite3_stmt *handle = nullptr;
        StatementAccess access;
        if (prepareWithAccess(m_handle, sql, &handle, &access) != SQLITE_OK) {
            const QString message = engineMessage(m_handle);
            sqlite3_finalize(handle);
            throw DatabaseError(message);
        }
        if (!handle) // nothing but blanks or comments
            throw DatabaseError(QStringLiteral("Unable to execute statement"));
        statement = std::make_shared<Statement>();
        statement->handle = handle;
        statement->sql = sql;
        statement->access = access;
        m_statements->keep(statement);
        m_reads->learn(sql, access);
    }
    statement->inUse = true;
    // Given back to the cache on every way out but the one that hands it on.
    struct Release {
        Statement *statement;
        ~Release()
        {
            if (statement)
                statement->release();
        }
    } release { statement.get() };

    const QStringList names = parameterNames(sql);
    if (names.size() != values.size())
        throw DatabaseError(QStringLiteral("%1 values given for %2 parameters in: %3")
                                .arg(values.size())
                                .arg(names.size())
                                .arg(sql));
    if (sqlite3_bind_parameter_count(statement->handle) != names.size())
        throw DatabaseError(QStringLiteral("Parameter count mismatch"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int index = sqlite3_bind_parameter_index(statement->handle, names.at(i).toUtf8().constData());
        if (index == 0)
            throw DatabaseError(QStringLiteral("Parameter count mismatch"));
        if (bindValue(statement->handle, index, values.at(i)) != SQLITE_OK)
            throw DatabaseError(engineMessage(m_handle));
    }
    const StatementAccess &access = statement->access;
    if (access.changesEverything || !access.tablesWritten.isEmpty())
        m_reads->willWrite(access);
    prepareVectorUnit();
    const int status = sqlite3_step(statement->handle);
    // A full disk or a read-only file is said in words the user can act on.
    if (status != SQLITE_ROW && status != SQLITE_DONE) {
        // A failure may have rolled back more than this statement.
        m_reads->forgetAll();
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

const QVariant *Database::keptRead(const QString &sql, const QVariantList &values)
{
    const StatementAccess *access = m_reads->known(sql);
    if (!access || !access->repeatable)
        return nullptr;
    ensureOpen();
    // Changes made through another connection to the file move this number.
    const qlonglong dataVersion = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    return m_reads->find(sql, values, dataVersion);
}

void Database::keepRead(const QString &sql, const QVariantList &values, const QVariant &result)
{
    const StatementAccess *access = m_reads->known(sql);
    if (access && access->repeatable)
        m_reads->keep(sql, values, *access, result);
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    if (const QVariant *kept = keptRead(sql, values))
        return *kept;
    int status;
    const std::shared_ptr<Statement> statement = run(sql, values, &status);
    QVariant value;
    if (status == SQLITE_ROW && sqlite3_column_count(statement->handle) > 0)
        value = columnValue(statement->handle, 0);
    statement->release();
    keepRead(sql, values, value);
    return value;
}

int Database::scalarInt(const QString &sql, const QVariantList &values)
{
    return integerValue(scalar(sql, values));
}

ResultSet Database::select(const QString &sql, const QVariantList &values)
{
    int status;
    std::shared_ptr<Statement> statement = run(sql, values, &status);
    return ResultSet(std::move(statement), status);
}

QStringList Database::texts(const QString &sql, const QVariantList &values, const QStringList &known)
{
    if (const QVariant *kept = keptRead(sql, values)) {
        // Handed back as `known` when it holds the same texts.
        const auto *list = static_cast<const QStringList *>(kept->constData());
        return *list == known ? known : *list;
    }
    int status;
    QStringList result = readTexts(sql, values, known, &status);
    // A read cut short by a failure is not kept.
    if (status == SQLITE_DONE)
        keepRead(sql, values, QVariant::fromValue(result));
    return result;
}

QStringList Database::readTexts(
    const QString &sql, const QVariantList &values, const QStringList &known, int *lastStep)
{
    int &status = *lastStep;
    const std::shared_ptr<Statement> statement = run(sql, values, &status);
    sqlite3_stmt *handle = statement->handle;
    const bool hasColumn = sqlite3_column_count(handle) > 0;
    // As long as the rows repeat `known`, nothing is built: a list that has
    // not changed comes back as the very same list.
    qsizetype same = 0;
    while (hasColumn && status == SQLITE_ROW && same < known.size()
        && sameText(sqlite3_column_value(handle, 0), known.at(same))) {
        ++same;
        prepareVectorUnit();
        status = sqlite3_step(handle);
    }
    if (!hasColumn || status != SQLITE_ROW) {
        statement->release();
        if (!hasColumn)
            status = SQLITE_DONE;
        return same == known.size() ? known : known.first(same);
    }
    QStringList result = known.first(same);
    result.reserve(known.size());
    qsizetype next = same; // the known text expected next
    for (; status == SQLITE_ROW; prepareVectorUnit(), status = sqlite3_step(handle)) {
        sqlite3_value *value = sqlite3_column_value(handle, 0);
        // One text added or removed keeps the rest shared.
        if (next < known.size() && sameText(value, known.at(next))) {
            result.append(known.at(next++));
        } else if (next + 1 < known.size() && sameText(value, known.at(next + 1))) {
            result.append(known.at(next + 1));
            next += 2;
        } else {
            const QVariant text = variantValue(value);
            result.append(text.isNull() ? QString() : text.toString());
        }
    }
    statement->release();
    return result;
}

void Database::transaction()
{
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw DatabaseError(engineText(db.lastError()));
}

void Database::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit()) {
        m_reads->forgetAll();
        throw DatabaseError(engineText(db.lastError()));
    }
}

void Database::rollback()
{
    // What was read since the transaction began may be undone.
    m_reads->forgetAll();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.rollback();
}
