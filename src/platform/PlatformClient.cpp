/*
 * Talks to the platform's flow service over HTTP with an OAuth 2.0 client-credentials token. Each
 * public method packs its request into a Call and hands it to call(). call() checks the API
 * address, then has withToken() supply the cached token or fetch one, then lets send() make the
 * request. send() answers `done` from the reply's finished signal; on a first 401 it asks
 * withToken() for a fresh token and sends once more. The token lives in m_token and is shared by
 * all calls of one client. `done` runs at once only when an address is unusable.
 */
#include "platform/PlatformClient.h"

#include "platform/NetworkFailure.h"
#include "platform/PlatformAddress.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUuid>

namespace {
const QString apiService = QStringLiteral("la plateforme");
const QString tokenService = QStringLiteral("le service d'authentification de la plateforme");

// Builds a failed reply with no HTTP status (0), for addresses rejected before any request is
// made.
PlatformReply addressFailure(const QString &message)
{
    PlatformReply reply;
    reply.failure = PlatformReply::Failure::Address;
    reply.message = message;
    return reply;
}

// The multipart body of a flow: its flowInfo as JSON, then the file.
QByteArray multipartBody(const FlowUpload &upload, const QByteArray &boundary)
{
    // flowInfo always says processingRule B2B; flowProfile is left out when the upload has none.
    QJsonObject info { { QStringLiteral("trackingId"), upload.trackingId },
        { QStringLiteral("name"), upload.fileName },
        { QStringLiteral("processingRule"), QStringLiteral("B2B") },
        { QStringLiteral("flowSyntax"), upload.syntax }, { QStringLiteral("sha256"), upload.sha256 } };
    if (!upload.profile.isEmpty())
        info.insert(QStringLiteral("flowProfile"), upload.profile);
    // The name goes in a quoted header parameter: a quote or a line break
    // would end it.
    QByteArray fileName = upload.fileName.toUtf8();
    // Example: a"b.pdf becomes a_b.pdf. Only the header copy changes; flowInfo keeps the name as
    // given.
    fileName.replace('"', '_').replace('\r', '_').replace('\n', '_');

    QByteArray body;
    // Each part starts with CRLF, "--" and the boundary. The body ends with the boundary followed
    // by "--".
    body += "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"flowInfo\"\r\n"
          "Content-Type: application/json\r\n\r\n";
    body += QJsonDocument(info).toJson(QJsonDocument::Compact);
    body += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
        + "\"\r\nContent-Type: " + upload.contentType.toUtf8() + "\r\n\r\n";
    body += upload.content;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}
} // namespace

PlatformClient::PlatformClient(const PlatformCredentials &credentials, QObject *parent)
    : QObject(parent)
    , m_credentials(credentials)
{
}

void PlatformClient::checkConnection(Done done)
{
    call(Call { "GET", QStringLiteral("/v1/healthcheck"), {}, {}, {} }, std::move(done), false);
}

void PlatformClient::submitFlow(const FlowUpload &upload, Done done)
{
    // A new boundary for each upload: "korvane-" then the UUID's 32 hex digits. The content type
    // repeats it.
    const QByteArray boundary = "korvane-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    call(Call { "POST", QStringLiteral("/v1/flows"), {}, "multipart/form-data; boundary=" + boundary,
             multipartBody(upload, boundary) },
        std::move(done), false);
}

void PlatformClient::searchFlows(const QJsonObject &where, int limit, Done done)
{
    // With limit 100 the body reads {"limit":100,"where":{...}}.
    const QJsonObject params { { QStringLiteral("limit"), limit }, { QStringLiteral("where"), where } };
    call(Call { "POST", QStringLiteral("/v1/flows/search"), {}, "application/json",
             QJsonDocument(params).toJson(QJsonDocument::Compact) },
        std::move(done), false);
}

void PlatformClient::downloadFlow(const QString &flowId, Done done)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("docType"), QStringLiteral("Original"));
    // The id is percent-encoded into one path segment, so "a/b" is sent as "a%2Fb".
    const QString path = QStringLiteral("/v1/flows/") + QString::fromLatin1(QUrl::toPercentEncoding(flowId));
    call(Call { "GET", path, query, {}, {} }, std::move(done), false);
}

void PlatformClient::call(const Call &request, Done done, bool withNewToken)
{
    // The address is checked on every call, before any token is fetched, so a bad API address
    // fails at once with its own message.
    const QString problem = addressProblem(m_credentials.apiAddress, QStringLiteral("L'adresse de l'API"));
    if (!problem.isEmpty()) {
        done(addressFailure(problem));
        return;
    }
    // The lambda copies the request and done, because they must outlive this call while the token
    // may arrive later. A token failure goes to done unchanged.
    withToken(withNewToken, [this, request, done](const PlatformReply &token) {
        if (!token.succeeded())
            done(token);
        else
            send(request, done, false);
    });
}

void PlatformClient::send(const Call &request, Done done, bool afterNewToken)
{
    QUrl url = serviceUrl(m_credentials.apiAddress, request.path);
    url.setQuery(request.query);
    QNetworkRequest networkRequest(url);
    // This is Qt's transfer timeout: the call ends when no data moves for that long, not after a
    // total time.
    networkRequest.setTransferTimeout(int(m_timeout.count()));
    networkRequest.setRawHeader("Authorization", "Bearer " + m_token);
    networkRequest.setRawHeader("X-Request-Id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    networkRequest.setRawHeader("Accept", "application/json, application/octet-stream, application/xml");
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    QNetworkReply *reply = m_network.sendCustomRequest(networkRequest, request.verb, request.body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, done, afterNewToken] {
        // deleteLater, not delete, because the reply is still read below, inside its own signal.
        reply->deleteLater();
        const PlatformReply answer = platformReplyOf(reply, apiService);
        // A token may end before the time it announced: one new token, and
        // the call once more.
        if (answer.httpStatus == 401 && !afterNewToken) {
            // The retry passes afterNewToken as true, so a second 401 reaches `done` instead of
            // looping.
            withToken(true, [this, request, done](const PlatformReply &token) {
                if (!token.succeeded())
                    done(token);
                else
                    send(request, done, true);
            });
            return;
        }
        done(answer);
    });
}

void PlatformClient::withToken(bool fresh, std::function<void(const PlatformReply &)> then)
{
    // fresh is false on every first attempt. Only the 401 retry asks for a new token while one is
    // held.
    if (!fresh && !m_token.isEmpty()) {
        then(PlatformReply {});
        return;
    }
    // The token is cleared first, so a failed fetch leaves no stale token and the next call
    // fetches again.
    m_token.clear();
    const QString problem = addressProblem(
        m_credentials.tokenAddress, QStringLiteral("L'adresse du service d'authentification"));
    if (!problem.isEmpty()) {
        then(addressFailure(problem));
        return;
    }
    // The address is trimmed as in addressProblem's check, so the address used is the one that was
    // checked.
    QNetworkRequest request { QUrl(m_credentials.tokenAddress.trimmed(), QUrl::StrictMode) };
    request.setTransferTimeout(int(m_timeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("X-Request-Id", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    // RFC 6749, 2.3.1: the client's id and secret, form-encoded, as Basic
    // credentials, which every authorization server must accept.
    const QByteArray basic = QUrl::toPercentEncoding(m_credentials.clientId) + ':'
        + QUrl::toPercentEncoding(m_credentials.clientSecret);
    request.setRawHeader("Authorization", "Basic " + basic.toBase64());
    // In the client_credentials grant the body names only the grant type; the Basic header
    // identifies the client.
    QNetworkReply *reply = m_network.post(request, QByteArray("grant_type=client_credentials"));
    connect(reply, &QNetworkReply::finished, this, [this, reply, then] {
        reply->deleteLater();
        PlatformReply answer = platformReplyOf(reply, tokenService);
        // The token service says 400 invalid_client for wrong credentials.
        if (answer.failure == PlatformReply::Failure::Refused) {
            answer.failure = PlatformReply::Failure::Credentials;
            answer.message = QStringLiteral("Identifiants refusés par %1 : vérifiez l'identifiant client et "
                                            "le secret.")
                                 .arg(tokenService);
        }
        if (answer.succeeded()) {
            // A success whose JSON lacks access_token leaves m_token empty and is turned into a
            // Credentials failure, so it is never cached.
            m_token = answer.json().value(QStringLiteral("access_token")).toString().toUtf8();
            if (m_token.isEmpty()) {
                answer.failure = PlatformReply::Failure::Credentials;
                answer.message
                    = QStringLiteral("Le service d'authentification de la plateforme n'a pas donné de "
                                     "jeton d'accès : vérifiez son adresse.");
            }
        }
        then(answer);
    });
}
