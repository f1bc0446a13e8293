#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "storage/NamedRow.h"

struct sqlite3;

namespace db_detail {
struct Statement;
class StatementCache;
} // namespace db_detail

// One forward-only result set. Columns are read by name; a column that holds
// nothing, and every column when there is no current row, reads as the empty
// text or 0. Values have the types of SqliteValues.h: integer columns
// qlonglong, real ones double, texts QString, blobs QByteArray, and no value
// a null QString.
class ResultSet {
public:
    ResultSet(ResultSet &&other) noexcept;
    ResultSet &operator=(ResultSet &&other) noexcept;
    ~ResultSet();
    // Moves to the next row; false at the end.
    bool next();
    bool hasRow() const { return m_onRow; }
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    // A row id or a column naming one, read in full 64 bits.
    qint64 id(const QString &column) const;
    QVariant value(const QString &column) const;
    // The same by the column's position in the result, from 0: for a reader
    // that wrote the statement's column list itself, and reads thousands of
    // rows without looking each name up again.
    QString text(int position) const;
    int integer(int position) const;
    qint64 id(int position) const;
    QVariant value(int position) const;

private:
    friend class Database;
    ResultSet(std::shared_ptr<db_detail::Statement> statement, int firstStep);

    std::shared_ptr<db_detail::Statement> m_statement;
    int m_pendingStep; // the first step, taken when the statement ran
    bool m_onRow = false;
};

// The one SQLite connection of the program, owned through the SQLite C API.
// Every statement takes its values as bound parameters, given in the order in
// which the names (":N", ":A"...) first appear in the statement text. A
// statement issued while the connection is closed opens it first. Failures
// raise DatabaseError with the engine's text.
class Database {
public:
    // How the file is used: the program's own base.db is created when
    // missing and brought to the current schema version (Schema.h); a file
    // that is only looked at is opened read-only and left as it is; a
    // private copy of a file from elsewhere is opened for writing with its
    // schema left as it is. The last two never trust what the file's schema
    // would run, and refuse to let it be rewritten.
    enum class Mode { ProgramDatabase, ReadOnly, ForeignCopy };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Points the connection at a file; an open connection is closed first.
    void setPath(const QString &path, Mode mode = Mode::ProgramDatabase);
    QString path() const { return m_path; }
    // The folder of the data set's files (PDF/, logos/): the database's own
    // folder, unless the database is a copy of one whose files are elsewhere.
    QString filesFolder() const;
    void setFilesFolder(const QString &folder) { m_filesFolder = folder; }

    void open();
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    void exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row; an invalid value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // The scalar read as an integer; 0 without a row or a value.
    int scalarInt(const QString &sql, const QVariantList &values = {});
    // The scalar read as a 64-bit id; 0 without a row or a value.
    qint64 scalarId(const QString &sql, const QVariantList &values = {});
    ResultSet select(const QString &sql, const QVariantList &values = {});
    // The first column of every row, read as text().
    QStringList texts(const QString &sql, const QVariantList &values = {});

    // Prefer Transaction (Transaction.h), which never leaves one open.
    // Every row as an id (first column) and a name (second column).
    QList<NamedRow> namedRows(const QString &sql, const QVariantList &values = {});

    void transaction();
    void commit();
    // Never fails: a transaction that a failed statement has already ended
    // is left as it is.
    void rollback();
    // Whether a transaction is open on the connection.
    bool inTransaction() const;

private:
    // Runs the statement up to its first row; gives it with the result of that step.
    std::shared_ptr<db_detail::Statement> run(const QString &sql, const QVariantList &values, int *firstStep);
    void ensureOpen();

    QString m_path;
    QString m_filesFolder; // empty: the database's own folder
    Mode m_mode = Mode::ProgramDatabase;
    sqlite3 *m_handle = nullptr; // set exactly while the connection is open
    std::unique_ptr<db_detail::StatementCache> m_statements;
};

// A column value read as a 32-bit integer: no value or text that is no
// number gives 0, a wider number the nearest bound.
int integerValue(const QVariant &value);
// A column value read as a 64-bit id: no value or text that is no number
// gives 0.
qint64 idValue(const QVariant &value);
