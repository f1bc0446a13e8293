#pragma once

#include "platform/PlatformReply.h"

#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QStringList>

#include <functional>

class Database;
class PlatformClient;

// What one reading of the lifecycle statuses did.
struct StatusSyncRun {
    int recorded = 0; // new statuses attached to invoices
    // One French line per status message that was set aside: unreadable, or
    // about an invoice the company does not have.
    QStringList setAside;
    // Why the reading stopped before the end; it goes on from there next
    // time.
    PlatformReply stoppedBy;
};

// Reads the lifecycle statuses the platform holds for the company's
// invoices since the last reading: searches the flows updated since then,
// page after page, downloads each message and attaches its status to the
// invoice of its number. The platform's own update time of the last page
// read is kept as where the next reading starts, so that neither clock
// drift nor a stop in the middle loses a status; one read twice is kept
// once.
class StatusSync : public QObject {
    Q_OBJECT
public:
    StatusSync(Database &db, PlatformClient &client, qint64 entreprise, QObject *parent = nullptr);

    // At most that many flows asked for per page.
    void setPageSize(int size) { m_pageSize = size; }

    // Reads what is new; `done` runs at the end. A reading that gets to the
    // end records `now` as the last reading (lastStatusReading()). One asked
    // for while one goes on is ignored.
    void run(const QDateTime &now, std::function<void(const StatusSyncRun &)> done);

private:
    void searchPage();
    void readNext();
    void attach(const QString &flowId, const QByteArray &message);
    void finish();

    Database &m_db;
    PlatformClient &m_client;
    qint64 m_entreprise;
    int m_pageSize = 100;
    bool m_running = false;
    QDateTime m_now;
    QJsonArray m_page; // the flows of the page, not yet read
    QString m_pageEnd; // the latest update time of the page
    StatusSyncRun m_run;
    std::function<void(const StatusSyncRun &)> m_done;
};
