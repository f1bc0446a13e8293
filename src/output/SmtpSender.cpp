/*
 * Sends one composed message per call through libcurl's SMTP, and turns any failure into a kind
 * and a French sentence. send checks the server and both addresses, then sets up a fresh easy
 * handle with TLS, timeouts and the envelope. It streams the composed bytes to libcurl through
 * readUpload from an Upload buffer. On error it hands the code, the error buffer and the last
 * reply code to failureOf. The global libcurl set-up runs once across all senders.
 */
#include "output/SmtpSender.h"

#include <QDateTime>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {
// The message handed to libcurl piece by piece.
struct Upload {
    // data holds the whole composed message; sent holds how many bytes libcurl has already taken.
    QByteArray data;
    qsizetype sent = 0;
};

// libcurl calls this until it returns 0. Each call copies at most size*count bytes from where the
// last call stopped. For example, a 40 000-byte message read 16 384 bytes at a time goes as 16
// 384, 16 384, 7 232, then 0, which ends the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t left = size_t(upload->data.size() - upload->sent);
    const size_t length = std::min(left, size * count);
    std::memcpy(buffer, upload->data.constData() + upload->sent, length);
    upload->sent += qsizetype(length);
    return length;
}

// libcurl's global set-up is not thread-safe: done once, before any send.
void initialiseCurl()
{
    static std::once_flag once;
    // Concurrent first sends block in call_once until the single initialisation returns.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr free the easy handle and the recipient list on every return path
// of send.
struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// The start of every refusal: what the user must know first.
QString notSent(const QString &why)
{
    return QStringLiteral("Le message n'a pas été envoyé : ") + why;
}

// Turns libcurl's result into the failure the user reads. libcurl tells a
// refused recipient or sender only by the text it leaves in its error buffer
// ("RCPT failed: 550"), and the server's last reply code.
SmtpFailure failureOf(CURLcode code, const char *errorBuffer, long replyCode, const SmtpSettings &settings,
    const MailMessage &message)
{
    using Kind = SmtpFailure::Kind;
    // This text quotes the server name and port, and is reused by several of the messages below.
    const QString server = QStringLiteral("« %1 » (port %2)").arg(settings.serveur).arg(settings.port);
    const QString detail = QString::fromUtf8(errorBuffer);
    const QString reply = QString::number(replyCode);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return { Kind::Connection,
            notSent(QStringLiteral("le serveur d'envoi « %1 » est introuvable ; vérifiez son nom et la "
                                   "connexion à Internet.")
                        .arg(settings.serveur)) };
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        // A receive error after the server has already replied (replyCode not 0) is not treated as
        // a connection failure: it falls through to the refusal checks below.
        if (code != CURLE_RECV_ERROR || replyCode == 0) {
            return { Kind::Connection,
                notSent(QStringLiteral("la connexion au serveur d'envoi %1 a échoué ; vérifiez son nom, son "
                                       "port et la connexion à Internet.")
                            .arg(server)) };
        }
        break;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
        return { Kind::Connection,
            notSent(QStringLiteral("le serveur d'envoi %1 n'a pas établi de connexion chiffrée ; vérifiez le "
                                   "mode de sécurité et le port (587 avec STARTTLS, 465 avec TLS).")
                        .arg(server)) };
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return { Kind::Certificate,
            notSent(QStringLiteral("le certificat du serveur d'envoi %1 n'est pas reconnu comme sûr ; "
                                   "vérifiez le nom du serveur.")
                        .arg(server)) };
    case CURLE_LOGIN_DENIED:
        return { Kind::Authentication,
            notSent(QStringLiteral("le serveur d'envoi %1 a refusé l'identifiant « %2 » ou son mot de passe.")
                        .arg(server, settings.utilisateur)) };
    default:
        break;
    }
    // The recipient check comes first; the sender check follows. Both match the text libcurl
    // leaves in its error buffer.
    if (detail.startsWith(QLatin1String("RCPT failed"))) {
        return { Kind::RecipientRefused,
            notSent(QStringLiteral("le serveur d'envoi a refusé le destinataire « %1 » (code %2).")
                        .arg(message.toAddress, reply)) };
    }
    if (detail.startsWith(QLatin1String("MAIL failed"))) {
        return { Kind::ServerRefused,
            notSent(QStringLiteral("le serveur d'envoi a refusé l'expéditeur « %1 » (code %2) ; vérifiez "
                                   "l'adresse d'expédition des réglages.")
                        .arg(message.fromAddress, reply)) };
    }
    // Any other 4xx or 5xx reply is reported as a refusal of the message itself.
    if (replyCode >= 400) {
        return { Kind::ServerRefused,
            notSent(
                QStringLiteral("le serveur d'envoi %1 a refusé le message (code %2).").arg(server, reply)) };
    }
    // What libcurl says is English: kept for whoever helps the user.
    return { Kind::ServerRefused,
        notSent(QStringLiteral("l'échange avec le serveur d'envoi %1 a échoué (%2).")
                    .arg(server, detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail)) };
}
} // namespace

// Construction only keeps copies; nothing reaches the server until send.
SmtpSender::SmtpSender(const SmtpSettings &settings, const QString &password)
    : m_settings(settings)
    , m_password(password)
{
}

void SmtpSender::setTrustedAuthorities(const QString &pemFile)
{
    // An empty path keeps the system's authorities, since send sets CAINFO only when this is
    // non-empty.
    m_authorities = pemFile;
}

MailMessage settingsTestMessage(const SmtpSettings &settings, const QString &companyName)
{
    // The attachment keeps its empty file name, so the test message goes without one.
    MailMessage message;
    message.fromName = companyName;
    message.fromAddress = settings.expediteur;
    message.toName = companyName;
    message.toAddress = settings.expediteur;
    message.subject = QStringLiteral("Korvane : essai d'envoi");
    message.body
        = QStringLiteral("Ce message a été envoyé par Korvane pour essayer les réglages d'envoi de %1 "
                         "(serveur %2, port %3). Ils fonctionnent : les documents peuvent être envoyés "
                         "par e-mail.\n")
              .arg(companyName, settings.serveur)
              .arg(settings.port);
    return message;
}

SmtpFailure SmtpSender::send(const MailMessage &message) const
{
    // This is checked before libcurl is touched, so a blank setting gives a clear sentence rather
    // than a URL error.
    if (m_settings.serveur.trimmed().isEmpty()) {
        return { SmtpFailure::Kind::Connection,
            notSent(QStringLiteral("aucun serveur d'envoi n'est réglé pour cette entreprise.")) };
    }
    // Both addresses go into the envelope and the headers as they are, so each is checked first;
    // the first bad one is reported.
    for (const QString &address : { message.fromAddress, message.toAddress }) {
        if (!isMailAddress(address)) {
            return { SmtpFailure::Kind::Address,
                notSent(QStringLiteral("« %1 » n'est pas une adresse électronique valable.").arg(address)) };
        }
    }
    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return { SmtpFailure::Kind::Connection, notSent(QStringLiteral("libcurl n'a pas pu démarrer.")) };
    CURL *c = curl.get();

    const bool implicitTls = m_settings.security() == SmtpSecurity::ImplicitTls;
    const QByteArray url
        = QStringLiteral("%1://%2:%3")
              .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), m_settings.serveur)
              .arg(m_settings.port)
              .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Encryption before anything else, or no send at all.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // This sets a minimum: TLS 1.2 or any later version is accepted.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the server that was asked for.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray authorities = m_authorities.toLocal8Bit();
    if (!authorities.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, authorities.constData());
        // A null CAPATH makes the PEM file the only source of trusted authorities.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    const QByteArray user = m_settings.utilisateur.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // Without a login no authentication is attempted, and the password is not given to libcurl.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // A server that stops answering ends the send rather than the program's patience.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Each wait for a server reply is bounded to 60 s. A transfer slower than 1 byte/s for 60 s is
    // aborted.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // This stops libcurl from using signals for its timeouts, which matters when sends run on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    // toLatin1 loses nothing here, since isMailAddress admitted only ASCII; the brackets give the
    // envelope form <name@domain>.
    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray to = '<' + message.toAddress.toLatin1() + '>';
    // The list has a single entry: the message goes to toAddress only.
    std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, to.constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    // The message is composed once before the upload, dated now and given a fresh Message-ID.
    Upload upload { composeMail(message, QDateTime::currentDateTime(), newMessageId(message.fromAddress)) };
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));

    // The buffer is zero-filled, so a buffer libcurl never wrote to reads as empty text in
    // failureOf.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(c);
    // An empty SmtpFailure has kind None, which sent() reads as success.
    if (code == CURLE_OK)
        return {};
    long replyCode = 0;
    // This is the last SMTP reply code, 0 when the server never answered.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &replyCode);
    return failureOf(code, errorBuffer, replyCode, m_settings, message);
}
