#pragma once

#include "platform/PlatformReply.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class Database;
class PlatformClient;
struct OutboxEntry;

// When a file whose attempt failed for the `failedAttempts`-th time is tried
// again: a minute after the first failure, twice as long after each next
// one, at most an hour, so that a platform that is down is not flooded and
// one that is back is soon used.
QDateTime nextAttemptAfter(int failedAttempts, const QDateTime &failedAt);

// Why the document cannot be queued for the platform, in French; empty when
// it can. Only invoices to businesses go, and each once: again only after
// the platform refused the file or rejected the invoice (213).
QString transmissionRefusal(Database &db, qint64 documentId);

// Queues the invoice's Factur-X PDF, or the status message about the
// document, for the platform; gives the entry's id. The file is kept in
// base.db until it is sent, so that nothing is lost when the program stops.
// queueInvoice checks transmissionRefusal() first: 0 when it refuses.
qint64 queueInvoice(Database &db, qint64 documentId, const QByteArray &facturXPdf, const QString &fileName,
    const QDateTime &now);
qint64 queueStatusMessage(
    Database &db, qint64 documentId, const QByteArray &cdar, const QString &fileName, const QDateTime &now);

// What became of the document's invoice with the platform, as the Suivi
// shows it: "En attente d'envoi", "Transmise", "Refusée par la plateforme :
// <why>"; empty when it was never queued.
QString transmissionLabel(Database &db, qint64 documentId);
// The same of the state of the invoice's last outbox entry and its message;
// empty for no entry.
QString transmissionStateLabel(const QString &etat, const QString &message);

// What one run of the outbox did.
struct OutboxRun {
    int sent = 0;
    int refused = 0;
    // The reason the run stopped early, the platform being out of reach or
    // refusing the credentials; what is left waits for its next attempt.
    PlatformReply stoppedBy;
    // One French line per file the platform refused.
    QStringList refusals;
};

// Sends a company's queued files whose attempt is due. A file is marked as
// being sent before it goes: one still so marked at a later run (the
// program stopped during the call, or the call got no answer) is first
// looked up on the platform by its tracking id, and sent only when the
// platform does not have it, so that no file is sent twice.
class OutboxSender : public QObject {
    Q_OBJECT
public:
    OutboxSender(Database &db, PlatformClient &client, qint64 entreprise, QObject *parent = nullptr);

    // Sends what is due at `now`, one file after the other; `done` runs at
    // the end. A run asked for while one goes on is ignored.
    void sendDue(const QDateTime &now, std::function<void(const OutboxRun &)> done);

private:
    void next();
    void send(const OutboxEntry &entry);
    void failed(const OutboxEntry &entry, const PlatformReply &reply);
    void finish();

    Database &m_db;
    PlatformClient &m_client;
    qint64 m_entreprise;
    bool m_running = false;
    QDateTime m_now;
    QList<qint64> m_due;
    OutboxRun m_run;
    std::function<void(const OutboxRun &)> m_done;
};
