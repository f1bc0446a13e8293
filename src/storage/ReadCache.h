#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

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

// The results of repeatable reads, each kept until a write reaches one of
// the tables it read. The program's own writes are counted table by table
// as they run; a write by any other connection to the file (seen through
// the engine's data version) drops every result.
class ReadCache {
public:
    // What each statement text touches, learnt when it is first prepared.
    void learn(const QString &sql, const StatementAccess &access);
    const StatementAccess *known(const QString &sql) const;

    // Before a statement that writes runs (whether it succeeds or not).
    void willWrite(const StatementAccess &access);
    // Anything that may have changed or undone writes: a failed statement,
    // a rollback, another file.
    void forgetAll();

    // The kept result of the same read, valid at data version
    // `dataVersion`; null when there is none.
    const QVariant *find(const QString &sql, const QVariantList &values, qint64 dataVersion);
    void keep(const QString &sql, const QVariantList &values, const StatementAccess &access,
        const QVariant &result);

private:
    struct Entry {
        QVariantList values;
        QByteArrayList tables;
        quint64 readAt = 0;
        QVariant result;
    };

    bool stillValid(const Entry &entry) const;

    quint64 m_clock = 1;
    quint64 m_everythingChangedAt = 0;
    QHash<QByteArray, quint64> m_tableChangedAt;
    qint64 m_dataVersion = -1;
    QHash<QString, StatementAccess> m_known;
    QHash<QString, QList<Entry>> m_entries;
    int m_entryCount = 0;
};
