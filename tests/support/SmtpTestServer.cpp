/*
 * Makes TLS material with the openssl tool and runs a Python SMTP server as a child process for
 * mail tests. makeAuthority makes a self-signed authority, makeServerCertificate signs a server
 * key with it, and SmtpTestServer starts the server script with such a certificate and waits for
 * the line giving its port. Accepted messages and an AUTH log land in the spool folder, which
 * messages and authentications read back. closedPort gives a loopback port with no listener, and
 * readMessage has another Python script turn a message file into JSON.
 */
#include "SmtpTestServer.h"

#include "TestFiles.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Runs openssl; fails the test when it does not succeed.
bool openssl(const QStringList &arguments)
{
    // The output and the full argument list are shown only on failure, so a failed certificate
    // step can be traced.
    const ToolRun run = runTool(QStringLiteral("openssl"), arguments);
    if (run.exitCode != 0)
        qWarning("openssl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(run.output));
    return run.exitCode == 0;
}

// A P-256 key pair in dir/name.key.
QStringList newKey(const QString &key)
{
    // -nodes leaves the private key unencrypted, so it can be loaded with no passphrase.
    return { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
        key };
}
} // namespace

bool makeAuthority(const QString &dir, const QString &name)
{
    // A self-signed certificate, valid two days, whose common name is the name given.
    return openssl(QStringList { QStringLiteral("req"), QStringLiteral("-x509") }
        + newKey(dir + name + ".key")
        + QStringList { QStringLiteral("-out"), dir + name + ".pem", QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name });
}

bool makeServerCertificate(const QString &dir, const QString &name, const QString &names, const QString &ca)
{
    // The extension file carries the subjectAltName list and marks the certificate as no
    // authority; the signing step reads it through -extfile.
    writeFile(dir + name + ".ext", ("subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\n").toUtf8());
    // The && runs the signing only when the key and request were made; -CAcreateserial makes the
    // authority's serial file when it is missing.
    return openssl(QStringList { QStringLiteral("req") } + newKey(dir + name + ".key")
               + QStringList { QStringLiteral("-out"), dir + name + ".csr", QStringLiteral("-subj"),
                   QStringLiteral("/CN=serveur") })
        && openssl({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
            dir + name + ".csr", QStringLiteral("-CA"), dir + ca + ".pem", QStringLiteral("-CAkey"),
            dir + ca + ".key", QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-extfile"), dir + name + ".ext", QStringLiteral("-out"),
            dir + name + ".pem" });
}

SmtpTestServer::SmtpTestServer(const QString &mode, const QString &certificate, const QString &spool,
    const QString &user, const QString &password)
    : m_spool(spool)
{
    QDir().mkpath(spool);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(mailPython,
        { mailTools + QStringLiteral("smtp_server.py"), mode, certificate + ".pem", certificate + ".key",
            user, password, spool });
    // Reads lines until one starts with "PORT ", e.g. "PORT 2525" gives 2525; canReadLine keeps
    // the loop on buffered lines after a timed-out wait, and once 20 seconds pass with nothing new
    // and nothing buffered, the loop ends with m_port still 0.
    while (m_process.waitForReadyRead(20000) || m_process.canReadLine()) {
        if (!m_process.canReadLine())
            continue;
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            m_port = line.mid(5).toInt();
            break;
        }
    }
}

SmtpTestServer::~SmtpTestServer()
{
    // Stdin is closed and the process given ten seconds to exit; only then is it killed, and the
    // last wait collects it.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

QStringList SmtpTestServer::messages() const
{
    // Only *.eml files, sorted by name and returned as full paths; auth.log in the same folder
    // does not match the pattern.
    QStringList files = QDir(m_spool).entryList({ QStringLiteral("*.eml") }, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = m_spool + QLatin1Char('/') + f;
    return files;
}

QByteArray SmtpTestServer::authentications() const
{
    // With no log file no AUTH was recorded, read as empty rather than readFile's "<absent>".
    return QFile::exists(authLog()) ? readFile(authLog()) : QByteArray();
}

int closedPort()
{
    // Binding to port 0 lets the system pick a free loopback port, getsockname reads it back and
    // closing gives it up, so nothing listens there unless another process takes it meanwhile.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

QJsonObject readMessage(const QString &file, const QString &attachment)
{
    // The script's output is parsed as a JSON object; output that is no JSON object gives an empty
    // object, and a non-zero exit also warns with the output.
    const ToolRun run = runTool(mailPython, { mailTools + QStringLiteral("read_mail.py"), file, attachment });
    if (run.exitCode != 0)
        qWarning("read_mail.py: %s", qPrintable(run.output));
    return QJsonDocument::fromJson(run.output.toUtf8()).object();
}
