#pragma once

#include "platform/PlatformClient.h"

#include <QObject>

#include <memory>

class OutboxSender;
struct OutboxRun;
struct StatusSyncRun;
class QTimer;
class Session;
class StatusSync;
class WarmConverter;
struct WorkspaceState;

// The workspace's link to the company's e-invoicing platform: invoices
// queued in the outbox and sent from there, again and again while the
// program runs until the platform takes or refuses them, and the lifecycle
// statuses read back. The client secret comes from the desktop's secret
// store; where none answers, it is asked when the user acts and kept in
// memory while the window is open, and the outbox waits until then.
class PlatformLink : public QObject {
    Q_OBJECT
public:
    PlatformLink(Session &session, const WorkspaceState &state, QObject *parent);
    ~PlatformLink() override;

    // The PDF is asked of the warm converter first, when one is given.
    void setWarmConverter(WarmConverter *warm) { m_warm = warm; }

    // "Transmettre à la plateforme": queues the issued invoice's Factur-X
    // PDF and sends what waits, telling the user how it went.
    void transmit(qint64 documentId);
    // Sends what waits and is due, asking nothing of the user.
    void sendWaiting();
    // Reads the statuses reported since the last reading. Asked by the
    // user, the outcome is told; otherwise the reading is silent and made
    // only when the last is more than an hour old.
    void readStatuses(bool asked);

signals:
    // The outbox or the statuses changed: what shows them is to read them again.
    void changed();

private:
    // The client for the company's settings; none when they are incomplete,
    // or when the secret is neither kept nor (mayAsk) given by the user.
    PlatformClient *client(bool mayAsk);
    void sendDue(bool told);
    // What a run did, told to the user when `told`.
    void reportRun(const OutboxRun &run, bool told);
    void reportReading(const StatusSyncRun &run, bool asked);

    Session &m_session;
    const WorkspaceState &m_state;
    WarmConverter *m_warm = nullptr;
    QTimer *m_timer;
    PlatformCredentials m_credentials;
    qint64 m_entreprise = 0;
    std::unique_ptr<PlatformClient> m_client;
    std::unique_ptr<OutboxSender> m_outbox;
    std::unique_ptr<StatusSync> m_sync;
};
