#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// What a statement touches, as the engine reports it while preparing it.
struct StatementAccess {
    QByteArrayList tablesRead; // lower case
    QByteArrayList tablesWritten; // lower case
    // A plain read: no write, no function whose value may change between
    // two runs on the same data (count() alone is allowed).
    bool repeatable = true;
    // A statement whose effect cannot be told table by table: transaction
    // control, schema changes, pragmas...
    bool changesEverything = false;
};

// Prepares `sql` on `connection` and tells what the statement touches;
// sqlite3_prepare16_v2's status, with *statement set as it sets it.
int prepareWithAccess(
    sqlite3 *connection, const QString &sql, sqlite3_stmt **statement, StatementAccess *access);

// When this connection's own writes last changed each table, on a clock that
// moves at every write. A result read at time t is still the table's content
// while unchangedSince(its tables, t) holds and no other connection has
// written to the file (which the engine's data version tells).
class TableClock {
public:
    quint64 now() const { return m_now; }
    // Before a statement that writes runs (whether it succeeds or not).
    void willWrite(const StatementAccess &access);
    // Anything that may have changed or undone writes: a failed statement,
    // a rollback, another file.
    void changedEverything();
    bool unchangedSince(const QByteArrayList &tables, quint64 time) const;

private:
    quint64 m_now = 1;
    quint64 m_everythingChangedAt = 0;
    QHash<QByteArray, quint64> m_tableChangedAt;
};
