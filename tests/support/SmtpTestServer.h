#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The mail tools of the tests: tests/mail/, run by Debian's python, which
// has aiosmtpd whatever else is first on the path.
inline const QString mailTools = QStringLiteral(KORVANE_SOURCE_DIR "/tests/mail/");
inline const QString mailPython = QStringLiteral("/usr/bin/python3");

// A certificate authority of the run: dir/name.pem and dir/name.key.
bool makeAuthority(const QString &dir, const QString &name);
// A server certificate for those names (a subjectAltName list), signed by
// the authority dir/ca.
bool makeServerCertificate(const QString &dir, const QString &name, const QString &names, const QString &ca);

// A real SMTP server (aiosmtpd) on a loopback port, from its start to the
// end of the object: mode "starttls" or "tls", the certificate
// <certificate>.pem/.key, one login, the messages it accepts kept in `spool`.
class SmtpTestServer {
public:
    SmtpTestServer(const QString &mode, const QString &certificate, const QString &spool, const QString &user,
        const QString &password);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // 0 when it did not start.
    int port() const { return m_port; }
    // The messages the server accepted, as received.
    QStringList messages() const;
    // One line per AUTH the server received: "tls" or "clear".
    QByteArray authentications() const;

private:
    QString authLog() const { return m_spool + QStringLiteral("/auth.log"); }
    QProcess m_process;
    QString m_spool;
    int m_port = 0;
};

// A port on which nothing listens: taken, then given back.
int closedPort();

// What a mail program reads of a message; the attachment's bytes go to `attachment`.
QJsonObject readMessage(const QString &file, const QString &attachment);
