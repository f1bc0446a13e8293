// Messages sent through a real SMTP server (aiosmtpd) started on a loopback
// port with certificates made for the run, read back as a mail program reads
// them, and the refusals each failure gives.

#include "SmtpTestServer.h"
#include "TestFiles.h"

#include "output/DocumentMailing.h"
#include "storage/Database.h"
#include "storage/MailSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Sends mail through sendDocumentMail to a test SMTP server started on a loopback port for each
// data row, then checks what arrived: the envelope file, the raw wire lines, the fields a mail
// parser reads back through readMessage, and the sending recorded in the database. initTestCase
// must run first, since it makes two certificate authorities and two server certificates in a
// temporary folder that delivers and failures open by name. failures runs a table of refused sends
// and checks the French message, the failure kind, that nothing was recorded, and what the server
// saw of authentication. settingsReadBackAsSaved checks stored SMTP settings with no server at
// all.
Q_DECLARE_METATYPE(MailMessage)
Q_DECLARE_METATYPE(SmtpFailure::Kind)

namespace {
const QString user = QStringLiteral("atelier@exemple.fr");
// The password holds a non-ASCII letter, a space and a section sign, so authentication passes only
// if the client encodes it as the server decodes it.
const QString password = QStringLiteral("mot-dé-passe §1");

// Bytes like a PDF's: every value, line ends of both kinds, and lines made
// of a dot alone, which SMTP would take for the end of the message.
QByteArray attachmentBytes()
{
    // The "%PDF-1.7" start and the "%%EOF" end give the bytes a PDF's shape, and the lines between
    // them hold a lone dot after both CRLF and LF.
    QByteArray bytes("%PDF-1.7\r\n.\r\n..\n.\r\n");
    // A fixed seed gives the same bytes on every run, so a failing comparison can be reproduced.
    QRandomGenerator random(28);
    for (int i = 0; i < 150000; ++i)
        bytes += char(random.bounded(256));
    bytes += "\r\n.\r\n%%EOF\n";
    return bytes;
}

// The sender name has an ampersand and an accent, and the subject and body have an em dash, a
// degree-like sign and the euro sign, so headers and body need encoding.
MailMessage sampleMessage()
{
    MailMessage m;
    m.fromName = QStringLiteral("Menuiserie Dupré & Fils");
    m.fromAddress = QStringLiteral("factures@menuiserie-dupre.fr");
    m.toName = QStringLiteral("Hélène Bérard");
    m.toAddress = QStringLiteral("helene.berard@exemple.fr");
    m.subject = QStringLiteral("Facture n° 12 — échéance le 15 janvier");
    m.body = QStringLiteral(
        "Bonjour,\n\nVeuillez trouver ci-joint la facture n° 12 de 1 234,56 €.\n\nCordialement,\n"
        "L'équipe Dupré");
    m.attachment.fileName = QStringLiteral("Facture 12 - Bérard.pdf");
    m.attachment.content = attachmentBytes();
    return m;
}

// Owns a database opened at the given folder; the folder text is joined directly to "base.db", so
// callers pass it with a trailing slash.
struct Store {
    Store(const QString &dir)
    {
        db.setPath(dir + QStringLiteral("base.db"));
        db.open();
    }
    Database db;
};

} // namespace

class MailTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void delivers_data();
    void delivers();
    void failures_data();
    void failures();
    void settingsReadBackAsSaved();

private:
    SmtpSettings settingsFor(const QString &mode, int port) const;
    QTemporaryDir m_folder;
    QString m_dir;
};

void MailTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_dir = m_folder.path() + QLatin1Char('/');
    QVERIFY(QFile::exists(mailPython));
    QVERIFY(makeAuthority(m_dir, QStringLiteral("ca")));
    QVERIFY(makeAuthority(m_dir, QStringLiteral("other-ca")));
    QVERIFY(makeServerCertificate(
        m_dir, QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"), QStringLiteral("ca")));
    QVERIFY(makeServerCertificate(
        m_dir, QStringLiteral("elsewhere"), QStringLiteral("DNS:mail.exemple.org"), QStringLiteral("ca")));
}

// Any mode other than "tls" gives StartTls, so "starttls", "plain" and the empty string all
// produce STARTTLS settings; only the port and security change between calls.
SmtpSettings MailTest::settingsFor(const QString &mode, int port) const
{
    SmtpSettings settings;
    settings.entreprise = 3;
    settings.serveur = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.securite
        = int(mode == QLatin1String("tls") ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls);
    settings.utilisateur = user;
    settings.expediteur = QStringLiteral("factures@menuiserie-dupre.fr");
    return settings;
}

void MailTest::delivers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<MailMessage>("message");

    // Each row's tag also names its spool folder in delivers.
    QTest::newRow("STARTTLS, accents") << "starttls" << sampleMessage();

    MailMessage plain = sampleMessage();
    plain.fromName = QStringLiteral("Atelier Martin");
    // With no recipient name, the parsed "to" must come back as an empty name beside the address.
    plain.toName.clear();
    plain.subject = QStringLiteral("Devis 7");
    // The body uses CRLF here; delivers turns CRLF into LF on both sides before comparing, so
    // either form passes.
    plain.body = QStringLiteral("Bonjour,\r\nci-joint le devis.\r\n");
    plain.attachment.fileName = QStringLiteral("Devis-7.pdf");
    QTest::newRow("implicit TLS, ASCII") << "tls" << plain;

    // Long texts take several encoded words and RFC 2231 sections; a word
    // must not cut a character, an emoji (two UTF-16 units) included.
    MailMessage longTexts = sampleMessage();
    longTexts.fromName
        = QStringLiteral("Société Coopérative de Menuiserie « Les Compagnons Réunis » d'Île-de-France");
    longTexts.subject
        = QStringLiteral("Facture n° 2024-0042 🪚 — travaux de rénovation de l'escalier, reprise des "
                         "marches en chêne et vernis ; échéance le 31 décembre");
    longTexts.attachment.fileName = QStringLiteral("Facture 2024-0042 — Société Coopérative « Les Compagnons "
                                                   "Réunis » — escalier en chêne.pdf");
    QTest::newRow("long texts") << "starttls" << longTexts;

    MailMessage quoted = sampleMessage();
    quoted.fromName = QStringLiteral("Atelier \"Le Rabot\"");
    // The subject looks like an encoded word, so it must be read back literally and not decoded
    // into other text.
    quoted.subject = QStringLiteral("=?UTF-8?B?piège?=");
    quoted.attachment.fileName = QStringLiteral("facture \"12\".pdf");
    QTest::newRow("quotes and a subject that looks encoded") << "starttls" << quoted;

    // Port 587 only reaches settingsTestMessage; the send in delivers uses the test server's port
    // from its own settings.
    SmtpSettings own = settingsFor(QStringLiteral("starttls"), 587);
    QTest::newRow("test of the settings, no attachment")
        << "starttls" << settingsTestMessage(own, QStringLiteral("Menuiserie Dupré"));
}

void MailTest::delivers()
{
    QFETCH(QString, mode);
    QFETCH(MailMessage, message);
    // A spool per data tag keeps rows from sharing files, so the first message in each is the
    // "1.envelope" checked below.
    const QString spool = m_dir + QTest::currentDataTag();
    SmtpTestServer server(mode, m_dir + QStringLiteral("server"), spool, user, password);
    QVERIFY(server.port() > 0);
    Store store(spool + QStringLiteral("/"));
    // The sender trusts only the run's "ca" authority, which signed the "server" certificate used
    // here.
    SmtpSender sender(settingsFor(mode, server.port()), password);
    sender.setTrustedAuthorities(m_dir + QStringLiteral("ca.pem"));

    // Taken before the send, so the Date header can be bounded from below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const SmtpFailure failure = sendDocumentMail(store.db, sender, message, 41);
    QVERIFY2(failure.sent(), qPrintable(failure.message));
    // A successful send must also carry no message text.
    QCOMPARE(failure.message, QString());

    // Authenticated, over the encrypted link only.
    QCOMPARE(server.authentications(), QByteArray("tls\n"));
    const QStringList arrived = server.messages();
    QCOMPARE(arrived.size(), 1);
    // The envelope holds the MAIL FROM and RCPT TO addresses one per line, which must be the
    // message's own addresses.
    QCOMPARE(readFile(spool + QStringLiteral("/1.envelope")),
        (message.fromAddress + '\n' + message.toAddress + '\n').toUtf8());

    // The wire form: CRLF everywhere, no line longer than 78.
    const QByteArray raw = readFile(arrived.first());
    const QByteArrayList lines = raw.split('\n');
    // Splitting on LF leaves each CR on its line, so a line of 78 characters measures 79; the last
    // piece, after the final LF, has no line end and is skipped.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY2(lines.at(i).endsWith('\r'), qPrintable(QStringLiteral("line %1 has no CR").arg(i + 1)));
        QVERIFY2(lines.at(i).size() <= 79, lines.at(i).constData());
    }

    const QString attachment = spool + QStringLiteral("/attachment.out");
    // readMessage parses the file as a mail reader does, writes the attachment's decoded bytes to
    // the given path, and returns the parsed fields as JSON.
    const QJsonObject read = readMessage(arrived.first(), attachment);
    // An empty "defects" list means the parser found nothing malformed in the message.
    QCOMPARE(read.value(QStringLiteral("defects")).toArray().size(), 0);
    const auto mailbox = [](const QString &name, const QString &address) {
        return QJsonArray { name, address };
    };
    QCOMPARE(read.value(QStringLiteral("from")).toArray(), mailbox(message.fromName, message.fromAddress));
    QCOMPARE(read.value(QStringLiteral("to")).toArray(), mailbox(message.toName, message.toAddress));
    QCOMPARE(read.value(QStringLiteral("subject")).toString(), message.subject);
    // The date comes back in seconds as a JSON number; one second of slack below allows for the
    // whole-second clocks of the send and the header.
    const qint64 date = qint64(read.value(QStringLiteral("date")).toDouble());
    QVERIFY2(
        date >= before - 1 && date <= QDateTime::currentSecsSinceEpoch(), qPrintable(QString::number(date)));
    // The Message-ID must be 32 lowercase hex digits at the sender's domain.
    QVERIFY(QRegularExpression(QStringLiteral("^<[0-9a-f]{32}@menuiserie-dupre\\.fr>$"))
                .match(read.value(QStringLiteral("message_id")).toString())
                .hasMatch());
    QCOMPARE(read.value(QStringLiteral("mime_version")).toString(), QStringLiteral("1.0"));
    QCOMPARE(read.value(QStringLiteral("body_charset")).toString(), QStringLiteral("utf-8"));
    QString body = read.value(QStringLiteral("body")).toString();
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString typed = message.body;
    typed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(body, typed);
    if (message.attachment.fileName.isEmpty()) {
        QCOMPARE(read.value(QStringLiteral("attachments")).toInt(), 0);
    } else {
        QCOMPARE(read.value(QStringLiteral("attachments")).toInt(), 1);
        QCOMPARE(read.value(QStringLiteral("filename")).toString(), message.attachment.fileName);
        QCOMPARE(read.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/pdf"));
        // Parameter sections of a long file name must join up without a split character.
        QVERIFY(read.value(QStringLiteral("sections_whole")).toBool());
        // The attachment must survive encoding byte for byte, dot lines and both line ends
        // included.
        QCOMPARE(readFile(attachment), message.attachment.content);
    }

    // Recorded once, against the document, to the address it went to.
    const QList<MailSending> sendings = readSendings(store.db, 41);
    QCOMPARE(sendings.size(), 1);
    QCOMPARE(sendings.first().adresse, message.toAddress);
    const QDateTime at = QDateTime::fromString(sendings.first().date_, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The recorded time has no zone in its text and must fall within two seconds of the Date
    // header.
    QVERIFY2(at.isValid() && qAbs(at.toSecsSinceEpoch() - date) <= 2, qPrintable(sendings.first().date_));
}

void MailTest::failures_data()
{
    // The "certificate" column names the file prefix the server presents, and "trusted" names the
    // authority the client accepts.
    QTest::addColumn<QString>("mode"); // the server's; "none" for no server
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<QString>("clientMode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<SmtpFailure::Kind>("kind");
    QTest::addColumn<QString>("expected"); // %1: the server's port
    // The server's authentication log expected after the attempt; empty means the password never
    // reached it.
    QTest::addColumn<QByteArray>("authentications");

    const QString good = QStringLiteral("helene.berard@exemple.fr");
    const QString notSent = QStringLiteral("Le message n'a pas été envoyé : ");
    using Kind = SmtpFailure::Kind;
    QTest::newRow("wrong password") << "starttls"
                                    << "server"
                                    << "ca"
                                    << "starttls"
                                    << "faux" << good << Kind::Authentication
                                    << notSent
            + "le serveur d'envoi « 127.0.0.1 » (port %1) a refusé l'identifiant « atelier@exemple.fr » ou "
              "son "
              "mot de passe." << QByteArray("tls\n");
    // Implicit TLS reaches this refusal too, and authentication succeeds before the recipient is
    // refused.
    QTest::newRow("refused recipient")
        << "tls"
        << "server"
        << "ca"
        << "tls" << password << "refuse@exemple.fr" << Kind::RecipientRefused
        << notSent + "le serveur d'envoi a refusé le destinataire « refuse@exemple.fr » (code 550)."
        << QByteArray("tls\n");
    QTest::newRow("refused sender") << "starttls"
                                    << "server"
                                    << "ca"
                                    << "starttls" << password << good << Kind::ServerRefused
                                    << notSent
            + "le serveur d'envoi a refusé l'expéditeur « refuse@menuiserie-dupre.fr » (code 553) ; vérifiez "
              "l'adresse d'expédition des réglages."
                                    << QByteArray("tls\n");
    // The server refuses this recipient's message at the data stage, after authentication, giving
    // code 554 as a ServerRefused.
    QTest::newRow("message refused") << "starttls"
                                     << "server"
                                     << "ca"
                                     << "starttls" << password << "rejet@exemple.fr" << Kind::ServerRefused
                                     << notSent
            + "le serveur d'envoi « 127.0.0.1 » (port %1) a refusé le message (code 554)."
                                     << QByteArray("tls\n");
    const QString certificate = notSent
        + "le certificat du serveur d'envoi « 127.0.0.1 » (port %1) n'est pas reconnu comme sûr ; vérifiez "
          "le nom du "
          "serveur.";
    // The client accepts only "other-ca", which did not sign the server's certificate, so the
    // handshake fails before any AUTH.
    QTest::newRow("untrusted certificate")
        << "starttls"
        << "server"
        << "other-ca"
        << "starttls" << password << good << Kind::Certificate << certificate << QByteArray();
    QTest::newRow("untrusted certificate, implicit TLS")
        << "tls"
        << "server"
        << "other-ca"
        << "tls" << password << good << Kind::Certificate << certificate << QByteArray();
    // This certificate is signed by the accepted authority but names only another host, so it
    // fails for 127.0.0.1.
    QTest::newRow("certificate of another name")
        << "starttls"
        << "elsewhere"
        << "ca"
        << "starttls" << password << good << Kind::Certificate << certificate << QByteArray();
    const QString connection = notSent
        + "la connexion au serveur d'envoi « 127.0.0.1 » (port %1) a échoué ; vérifiez son nom, son port et "
          "la "
          "connexion à Internet.";
    // No server starts in "none" rows, so the client connects to closedPort() and fails there.
    QTest::newRow("closed port") << "none"
                                 << ""
                                 << "ca"
                                 << "starttls" << password << good << Kind::Connection << connection
                                 << QByteArray();
    QTest::newRow("closed port, implicit TLS")
        << "none"
        << ""
        << "ca"
        << "tls" << password << good << Kind::Connection << connection << QByteArray();
    // A server that offers AUTH without encryption never gets the password.
    const QString encryption = notSent
        + "le serveur d'envoi « 127.0.0.1 » (port %1) n'a pas établi de connexion chiffrée ; vérifiez le "
          "mode de "
          "sécurité et le port (587 avec STARTTLS, 465 avec TLS).";
    QTest::newRow("server without encryption")
        << "plain"
        << "server"
        << "ca"
        << "starttls" << password << good << Kind::Connection << encryption << QByteArray();
    // The client opens TLS at once on a server that waits for STARTTLS, which ends as the same
    // encryption refusal.
    QTest::newRow("implicit TLS on a STARTTLS port")
        << "starttls"
        << "server"
        << "ca"
        << "tls" << password << good << Kind::Connection << encryption << QByteArray();
    // An empty client mode makes failures clear the server name, which gives the message for no
    // server set.
    QTest::newRow("no server set") << "none"
                                   << ""
                                   << "ca"
                                   << "" << password << good << Kind::Connection
                                   << notSent + "aucun serveur d'envoi n'est réglé pour cette entreprise."
                                   << QByteArray();
    // A recipient carrying a line break and an SMTP command is refused as an address, with no AUTH
    // ever reaching the server.
    QTest::newRow("recipient that is no address") << "starttls"
                                                  << "server"
                                                  << "ca"
                                                  << "starttls" << password
                                                  << "helene@exemple.fr\r\nRCPT TO:<x@y.fr>" << Kind::Address
                                                  << notSent
            + "« helene@exemple.fr\r\nRCPT TO:<x@y.fr> » n'est pas une adresse électronique "
              "valable." << QByteArray();
}

void MailTest::failures()
{
    QFETCH(QString, mode);
    QFETCH(QString, certificate);
    QFETCH(QString, trusted);
    QFETCH(QString, clientMode);
    QFETCH(QString, password);
    QFETCH(QString, recipient);
    QFETCH(SmtpFailure::Kind, kind);
    QFETCH(QString, expected);
    QFETCH(QByteArray, authentications);

    // The "failure-" prefix keeps these spools apart from those of delivers.
    const QString spool = m_dir + QStringLiteral("failure-") + QTest::currentDataTag();
    std::unique_ptr<SmtpTestServer> server;
    int port = closedPort();
    if (mode != QLatin1String("none")) {
        // The server knows the account's own password, whatever the client gives.
        server = std::make_unique<SmtpTestServer>(mode, m_dir + certificate, spool, user, ::password);
        port = server->port();
        QVERIFY(port > 0);
    }
    // The database sits inside the spool folder, which must exist before Store opens it, also in
    // rows with no server.
    QDir().mkpath(spool);
    Store store(spool + QStringLiteral("/"));
    SmtpSettings settings = settingsFor(clientMode, port);
    if (clientMode.isEmpty())
        settings.serveur.clear();
    SmtpSender sender(settings, password);
    sender.setTrustedAuthorities(m_dir + trusted + QStringLiteral(".pem"));
    MailMessage message = sampleMessage();
    message.toAddress = recipient;
    // Only this row needs a sender address the server refuses with 553.
    if (QTest::currentDataTag() == QLatin1String("refused sender"))
        message.fromAddress = QStringLiteral("refuse@menuiserie-dupre.fr");

    const SmtpFailure failure = sendDocumentMail(store.db, sender, message, 41);
    // Replacing %1 literally leaves rows without it unchanged; the copy keeps the fetched text as
    // it was.
    QCOMPARE(failure.message, QString(expected).replace(QLatin1String("%1"), QString::number(port)));
    QCOMPARE(failure.kind, kind);
    // No failure of any kind may record a sending.
    QVERIFY(readSendings(store.db, 41).isEmpty());
    if (server) {
        QCOMPARE(server->messages(), QStringList());
        QCOMPARE(server->authentications(), authentications);
    }
}

void MailTest::settingsReadBackAsSaved()
{
    // The database here sits directly in the temporary folder, apart from every spool.
    Store store(m_dir);
    // A company without settings gets the submission port with STARTTLS.
    const SmtpSettings fresh = readSmtpSettings(store.db, 5);
    QCOMPARE(fresh.entreprise, 5);
    QCOMPARE(fresh.port, 587);
    QCOMPARE(fresh.security(), SmtpSecurity::StartTls);
    QCOMPARE(fresh.serveur, QString());

    SmtpSettings settings = settingsFor(QStringLiteral("tls"), 465);
    settings.entreprise = 5;
    settings.serveur = QStringLiteral("smtp.exemple.fr");
    saveSmtpSettings(store.db, settings);
    // The whole settings value must round trip, port 465 and implicit TLS included.
    QCOMPARE(readSmtpSettings(store.db, 5), settings);
    QCOMPARE(readSmtpSettings(store.db, 5).security(), SmtpSecurity::ImplicitTls);

    // Saved again, they replace the company's row and leave another's.
    SmtpSettings other = settings;
    other.entreprise = 6;
    saveSmtpSettings(store.db, other);
    settings.port = 2525;
    settings.securite = int(SmtpSecurity::StartTls);
    // The second save for company 5 changes the port to 2525 and security to StartTls, testing
    // replacement rather than a second row.
    saveSmtpSettings(store.db, settings);
    QCOMPARE(readSmtpSettings(store.db, 5), settings);
    QCOMPARE(readSmtpSettings(store.db, 6), other);
    // Exactly two rows: one for company 5, one for company 6.
    QCOMPARE(store.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM serveur_envoi")), 2);
    // No column holds a password.
    const QString columns
        = store.db.texts(QStringLiteral("SELECT name FROM pragma_table_info('serveur_envoi')"))
              .join(QLatin1Char(' '));
    // The exact list and order of columns makes any added column, a password one included, fail
    // this comparison.
    QCOMPARE(columns, QStringLiteral("entreprise serveur port securite utilisateur expediteur"));
}

QTEST_GUILESS_MAIN(MailTest)
#include "test_mail.moc"
