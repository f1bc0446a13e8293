#pragma once

#include "platform/PlatformReply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrlQuery>

#include <chrono>
#include <functional>

class QNetworkReply;

// What the client needs to reach a company's platform. The secret comes from
// the secret store (PlatformSecret.h) or from the user, never from base.db.
struct PlatformCredentials {
    QString apiAddress;
    QString tokenAddress;
    QString clientId;
    QString clientSecret;
};

// A file to hand to the platform as one flow.
struct FlowUpload {
    QString trackingId;
    QString fileName;
    QString contentType; // "application/pdf" or "application/xml"
    QString syntax; // "Factur-X", "CDAR"
    QString profile; // empty for none
    QByteArray content;
    QString sha256;
};

// The standard flow service of an approved e-invoicing platform, reached
// with an OAuth 2.0 client-credentials token. Every call carries its own
// X-Request-Id, so that the platform's logs can be matched with ours; a call
// answered 401 fetches a new token and is made once more. Calls are
// asynchronous: `done` runs on the caller's thread when the call ends.
class PlatformClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const PlatformReply &)>;

    explicit PlatformClient(const PlatformCredentials &credentials, QObject *parent = nullptr);

    // How long a call may go without any data before it counts as no answer.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Gets a token and calls the service's health check.
    void checkConnection(Done done);
    // POST /v1/flows: the file and its flowInfo.
    void submitFlow(const FlowUpload &upload, Done done);
    // POST /v1/flows/search with the criteria `where`.
    void searchFlows(const QJsonObject &where, int limit, Done done);
    // GET /v1/flows/{flowId}?docType=Original: the file as it was sent.
    void downloadFlow(const QString &flowId, Done done);

private:
    struct Call {
        QByteArray verb;
        QString path;
        QUrlQuery query;
        QByteArray contentType;
        QByteArray body;
    };

    void call(const Call &request, Done done, bool withNewToken);
    void withToken(bool fresh, std::function<void(const PlatformReply &)> then);
    void send(const Call &request, Done done, bool withNewToken);

    PlatformCredentials m_credentials;
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeout { 60000 };
    QByteArray m_token;
};
