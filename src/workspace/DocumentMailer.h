#pragma once

#include <QObject>

class Session;
class WarmConverter;
struct WorkspaceState;

// "Envoyer par e-mail": a document's PDF sent to its client from the
// company's server, the message made from the company's templates and
// reviewed by the user. The server is spoken to on a thread of its own; the
// sending is recorded, on the windows' thread, only once the server took the
// message, so that a failure can be sent again and nothing is shown as sent
// that was not.
class DocumentMailer : public QObject {
    Q_OBJECT
public:
    DocumentMailer(Session &session, const WorkspaceState &state, QObject *parent);

    // The PDF is asked of the warm converter first, when one is given.
    void setWarmConverter(WarmConverter *warm) { m_warm = warm; }

    // Runs the whole sending of the document; returns once the message is
    // on its way, the end told by `sent` or a message.
    void send(qint64 documentId);

    // Whether a message is on its way.
    bool sending() const { return m_sending; }

signals:
    // The server took the message about the document, which is recorded.
    void sent(qint64 documentId);

private:
    Session &m_session;
    const WorkspaceState &m_state;
    WarmConverter *m_warm = nullptr;
    bool m_sending = false;
};
