/*
 * Turns a finished QNetworkReply into a PlatformReply that holds the HTTP status, the body and, on
 * failure, a Failure kind and a French message naming the service and host. platformReplyOf first
 * sorts replies that have no HTTP status by their transport error. It then sorts the rest by
 * status code: 2xx succeeds, 401 and 403 are credential failures, 429 and 5xx mean the service is
 * unavailable, and any other code is a refusal. platformWords takes the platform's own error text
 * from the JSON body, and failed stamps the outcome on the result.
 */
#include "platform/NetworkFailure.h"

#include <QJsonObject>
#include <QNetworkReply>

namespace {
// The platform's own words for a refusal, as the standard's error body
// carries them.
QString platformWords(const PlatformReply &reply)
{
    // The answer depends on which fields are filled: both give "message (code)", one gives that
    // one alone (the other is empty), and none gives "sans explication".
    const QJsonObject error = reply.json();
    const QString message = error.value(QStringLiteral("errorMessage")).toString();
    const QString code = error.value(QStringLiteral("errorCode")).toString();
    if (!message.isEmpty() && !code.isEmpty())
        return QStringLiteral("%1 (%2)").arg(message, code);
    if (!message.isEmpty() || !code.isEmpty())
        return message + code;
    return QStringLiteral("sans explication");
}

// The reply is taken by value and the changed copy is returned, so the status and body already
// read are kept.
PlatformReply failed(PlatformReply reply, PlatformReply::Failure failure, const QString &message)
{
    reply.failure = failure;
    reply.message = message;
    return reply;
}
} // namespace

PlatformReply platformReplyOf(QNetworkReply *reply, const QString &service)
{
    using Failure = PlatformReply::Failure;
    PlatformReply result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read before the reply is sorted, so every outcome keeps it, and platformWords
    // can read the error text from it.
    result.body = reply->readAll();
    const QString host = reply->url().host();
    const int status = result.httpStatus;

    // A status of 0 means no HTTP answer came at all, so only the Qt error says what went wrong.
    if (status == 0) {
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
            return failed(result, Failure::Address,
                QStringLiteral(
                    "Adresse introuvable : aucun serveur « %1 » ne répond pour %2. Vérifiez l'adresse "
                    "et la connexion à Internet.")
                    .arg(host, service));
        case QNetworkReply::SslHandshakeFailedError:
            return failed(result, Failure::Certificate,
                QStringLiteral(
                    "Certificat refusé : le certificat du serveur « %1 » (%2) n'est pas valable (%3). "
                    "La connexion n'a pas été faite.")
                    .arg(host, service, reply->errorString()));
        // A cancelled request is reported the same way as a timeout, as a server that did not
        // answer in time.
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return failed(result, Failure::Unavailable,
                QStringLiteral("Service indisponible : %1 (« %2 ») n'a pas répondu à temps.")
                    .arg(service, host));
        default:
            return failed(result, Failure::Unavailable,
                QStringLiteral("Service indisponible : %1 (« %2 ») est injoignable (%3).")
                    .arg(service, host, reply->errorString()));
        }
    }
    // On success, failure and message are left as they are, with no error set.
    if (status >= 200 && status < 300)
        return result;
    if (status == 401)
        return failed(result, Failure::Credentials,
            QStringLiteral("Identifiants refusés par %1 : vérifiez l'identifiant client et le secret.")
                .arg(service));
    if (status == 403)
        return failed(result, Failure::Credentials,
            QStringLiteral("Accès refusé par %1 : ces identifiants n'y donnent pas droit (%2).")
                .arg(service, platformWords(result)));
    // 429 and every 5xx are taken as passing troubles, so they are Unavailable and the message
    // announces a later try.
    if (status == 429 || status >= 500)
        return failed(result, Failure::Unavailable,
            QStringLiteral(
                "Service indisponible : %1 a répondu %2 (%3). Un nouvel essai sera fait plus tard.")
                .arg(service)
                .arg(status)
                .arg(platformWords(result)));
    // Every other status, such as 400 or 404, is a refusal of the request itself.
    return failed(result, Failure::Refused,
        QStringLiteral("Refus de %1 (%2) : %3").arg(service).arg(status).arg(platformWords(result)));
}
