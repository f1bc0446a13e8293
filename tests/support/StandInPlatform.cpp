/*
 * Runs a Node server that plays the e-invoicing flow service for tests, and steers it over HTTP.
 * start checks for Node and the script's packages, makes a self-signed certificate in a temporary
 * folder, launches the script with the contract file, client credentials and certificate, and
 * reads the READY line giving its three ports. The address methods build URLs on those ports;
 * every other method posts JSON to the control port through control, which blocks until the reply
 * is in. Before a successful start all three ports are 0.
 */
#include "StandInPlatform.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {
const QString folder = QStringLiteral(KORVANE_SOURCE_DIR "/tests/platform");
const QString contract = QStringLiteral(KORVANE_SOURCE_DIR "/tests/einvoicing/api/flow-service-1.1.0.json");
} // namespace

StandInPlatform::~StandInPlatform()
{
    // The server gets no chance to stop on its own: a running process is killed and waited on for
    // up to five seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool StandInPlatform::start(QString *why)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // Only the openapi-backend folder is checked, as the sign that the packages are installed.
    if (node.isEmpty() || !QFile::exists(folder + QStringLiteral("/node_modules/openapi-backend"))) {
        *why = QStringLiteral(
            "Node or the stand-in's packages are missing: run scripts/install-test-tools.sh");
        return false;
    }
    const QString key = m_keys.filePath(QStringLiteral("key.pem"));
    const QString certificate = m_keys.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("2"),
            QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate });
    // Merged channels put openssl's error text into readAll, so the reason shows it; the run may
    // take up to 60 seconds.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *why = QStringLiteral("openssl made no certificate: ") + QString::fromUtf8(openssl.readAll());
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        node, { folder + QStringLiteral("/standin.js"), contract, clientId, clientSecret, key, certificate });
    QByteArray line;
    // Output is gathered until a newline arrives, since the first line can come in several reads;
    // each wait may last 30 seconds before start gives up with the process's error text.
    while (!line.contains('\n')) {
        if (!m_process.waitForReadyRead(30000)) {
            *why = QStringLiteral("the stand-in did not start: ") + m_process.errorString();
            return false;
        }
        line += m_process.readAll();
    }
    // The line must read "READY <api> <control> <https>", e.g. "READY 40001 40002 40003" sets the
    // ports in that order; any other word count or first word is reported whole as the reason.
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 4 || words.first() != "READY") {
        *why = QStringLiteral("the stand-in said: ") + QString::fromUtf8(line);
        return false;
    }
    m_apiPort = words.at(1).toInt();
    m_controlPort = words.at(2).toInt();
    m_httpsPort = words.at(3).toInt();
    return true;
}

QString StandInPlatform::apiAddress() const
{
    // The API and token addresses share the plain-HTTP port; only the self-signed address uses the
    // HTTPS one.
    return QStringLiteral("http://127.0.0.1:%1/flow-service").arg(m_apiPort);
}

QString StandInPlatform::selfSignedAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/flow-service").arg(m_httpsPort);
}

QString StandInPlatform::tokenAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/oauth/token").arg(m_apiPort);
}

QByteArray StandInPlatform::control(const QString &path, const QJsonObject &input)
{
    QNetworkAccessManager network;
    // The path follows the port directly, so it must begin with "/", as in "/log".
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_controlPort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The input is always sent as a compact JSON body, {} when none is given.
    QNetworkReply *reply = network.post(request, QJsonDocument(input).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The local event loop makes the call synchronous: control returns only once the reply has
    // finished.
    loop.exec();
    // deleteLater defers the deletion to a later pass of an event loop, so reading the reply next
    // is still valid.
    reply->deleteLater();
    return reply->readAll();
}

void StandInPlatform::script(const QString &operation, const QList<int> &statuses, const QString &message)
{
    // The body reads {"operation": ..., "answers": [{"status": 500, "message": ...}, ...]}, one
    // answer per status, all with the same message.
    QJsonArray answers;
    for (int status : statuses)
        answers.append(
            QJsonObject { { QStringLiteral("status"), status }, { QStringLiteral("message"), message } });
    control(QStringLiteral("/script"),
        { { QStringLiteral("operation"), operation }, { QStringLiteral("answers"), answers } });
}

void StandInPlatform::addLifecycle(const QString &flowId, const QByteArray &xml)
{
    control(QStringLiteral("/lifecycle"),
        { { QStringLiteral("flowId"), flowId }, { QStringLiteral("xml"), QString::fromUtf8(xml) } });
}

void StandInPlatform::setPageCap(int cap)
{
    control(QStringLiteral("/page-cap"), { { QStringLiteral("cap"), cap } });
}

void StandInPlatform::expireTokens()
{
    control(QStringLiteral("/expire-tokens"));
}

void StandInPlatform::goDown()
{
    control(QStringLiteral("/down"));
}

void StandInPlatform::comeUp()
{
    control(QStringLiteral("/up"));
}

QJsonArray StandInPlatform::requests()
{
    // A reply that is no JSON array, such as empty bytes from a failed request, gives an empty
    // array.
    return QJsonDocument::fromJson(control(QStringLiteral("/log"))).array();
}

QJsonArray StandInPlatform::flows()
{
    return QJsonDocument::fromJson(control(QStringLiteral("/flows"))).array();
}

QStringList StandInPlatform::violations()
{
    QStringList lines;
    // A request with no violations adds no line; one with two adds two, each prefixed with the
    // method and path.
    for (const QJsonValue &request : requests()) {
        const QJsonObject r = request.toObject();
        for (const QJsonValue &violation : r.value(QStringLiteral("violations")).toArray())
            lines.append(QStringLiteral("%1 %2: %3")
                             .arg(r.value(QStringLiteral("method")).toString(),
                                 r.value(QStringLiteral("path")).toString(), violation.toString()));
    }
    return lines;
}

int StandInPlatform::count(const QString &operation)
{
    int n = 0;
    for (const QJsonValue &request : requests())
        n += request.toObject().value(QStringLiteral("operation")).toString() == operation;
    return n;
}
