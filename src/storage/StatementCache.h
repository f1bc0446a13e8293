#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db_detail {

// A prepared statement with what is known of it: everything the connection
// keeps about one SQL text lives here. `handle` is null once the connection
// has closed.
struct Statement {
    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // sqlite3_step, the one place where the engine runs a statement.
    int step();
    // Ends a run: the statement is ready for the next one and holds no lock.
    void release();
    // The column of that name, without regard to case ("table.column" is
    // also understood); -1 when there is none.
    int columnIndex(const QString &column);

    sqlite3_stmt *handle = nullptr;
    QString sql;
    bool inUse = false;

    // The columns' names, read once; and the names asked for, with their
    // columns: the same few are asked for on every row.
    bool columnsKnown = false;
    QStringList columnNames;
    QStringList tableNames;
    QList<std::pair<QString, int>> lookups;
};

// The prepared statements of one connection, one per SQL text. A text whose
// statement is still running (a result set being read) gets a second one for
// the time of its run.
class StatementCache {
public:
    explicit StatementCache(sqlite3 *connection)
        : m_connection(connection)
    {
    }
    ~StatementCache() { finalizeAll(); }

    // The statement of `sql`, prepared when needed and marked in use; raises
    // DatabaseError when the text does not prepare.
    std::shared_ptr<Statement> take(const QString &sql);
    // Before the connection closes: every statement, running or not, lets
    // go of its handle.
    void finalizeAll();

private:
    std::shared_ptr<Statement> prepare(const QString &sql);

    sqlite3 *m_connection;
    QHash<QString, std::shared_ptr<Statement>> m_bySql;
    // Second statements still held by a result set.
    std::vector<std::weak_ptr<Statement>> m_running;
};

} // namespace db_detail
