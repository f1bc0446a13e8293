// The e-mail windows as the user meets them, against a real SMTP server
// (aiosmtpd) on a loopback port: the sending server's settings with their
// test, and a document sent from the Suivi, recorded only once the server
// took it.
#include "CompleteInvoiceApp.h"
#include "SmtpTestServer.h"
#include "TestFiles.h"
#include "WidgetByName.h"

#include "domain/Amounts.h"
#include "domain/InvoiceRecord.h"
#include "main/gui/Controls.h"
#include "output/SmtpPassword.h"
#include "storage/MailSettings.h"
#include "storage/MailTemplates.h"
#include "workspace/FollowUpModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString user = QStringLiteral("atelier@exemple.fr");
const QString password = QStringLiteral("mot-dé-passe §1");
// The same address is the settings' sender and the address the test message goes to, as
// testOfTheSettings expects.
const QString fromAddress = QStringLiteral("factures@atelier-dupont.fr");

// The settings as the user types them in the details tab.
void typeSettings(TForm2 &w, int port, const QString &typedPassword)
{
    child<QLineEdit>(w, "EditSmtpServeur")->setText(QStringLiteral("127.0.0.1"));
    QComboBox *security = child<QComboBox>(w, "ComboSmtpSecurite");
    // The security item is found by its data value, so reordering the combo's items does not
    // change the choice.
    security->setCurrentIndex(security->findData(int(SmtpSecurity::StartTls)));
    child<QSpinBox>(w, "SpinSmtpPort")->setValue(port);
    child<QLineEdit>(w, "EditSmtpUtilisateur")->setText(user);
    child<QLineEdit>(w, "EditSmtpMotDePasse")->setText(typedPassword);
    child<QLineEdit>(w, "EditSmtpExpediteur")->setText(fromAddress);
}

// securite is left at its default, so the comparisons with what the window saved hold only if that
// default equals the StartTls typed in typeSettings.
SmtpSettings storedSettings(qint64 company, int port)
{
    SmtpSettings settings;
    settings.entreprise = company;
    settings.serveur = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.utilisateur = user;
    settings.expediteur = fromAddress;
    return settings;
}

QString followUpCell(TForm2 &w, int column)
{
    // Reads the table's current row, so a document must be selected in the follow-up first.
    QTableView *table = child<QTableView>(w, "TableSuivi");
    return table->model()->index(table->currentIndex().row(), column).data().toString();
}
} // namespace

class MailWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsKeepThePasswordOutOfTheDataSet_data();
    void settingsKeepThePasswordOutOfTheDataSet();
    void testOfTheSettings_data();
    void testOfTheSettings();
    void documentSentFromTheFollowUp_data();
    void documentSentFromTheFollowUp();

private:
    QTemporaryDir m_folder;
    QString m_dir;
};

void MailWindowTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_dir = m_folder.path() + QLatin1Char('/');
    QVERIFY(QFile::exists(mailPython));
    QVERIFY(makeAuthority(m_dir, QStringLiteral("ca")));
    QVERIFY(makeServerCertificate(
        m_dir, QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"), QStringLiteral("ca")));
    // The program trusts the run's authority as OpenSSL's programs would.
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_dir + QStringLiteral("ca.pem")));
}

void MailWindowTest::settingsKeepThePasswordOutOfTheDataSet_data()
{
    // A non-empty reason makes the scripted secret store refuse, and that reason must appear in
    // the message shown.
    QTest::addColumn<QString>("storeDown"); // why no store answers; empty when one does
    QTest::addColumn<QString>("expected");
    QTest::newRow("secret store") << QString() << "Les paramètres d'envoi ont été enregistrés.";
    QTest::newRow("no secret store")
        << "pas de bus D-Bus"
        << "Les paramètres d'envoi ont été enregistrés.\r\nLe mot de passe n'a pas pu être gardé dans le "
           "trousseau (pas de bus D-Bus) : il sera demandé à chaque envoi.";
}

void MailWindowTest::settingsKeepThePasswordOutOfTheDataSet()
{
    QFETCH(QString, storeDown);
    QFETCH(QString, expected);
    CompleteInvoiceApp p;
    p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    p.openOn(QStringLiteral("Facture 12"));
    // Set after the window opens but before saving, when the password is stored.
    p.app.ui().secrets.unavailable = storeDown;

    typeSettings(p.w(), 2525, password);
    child<QLineEdit>(p.w(), "EditModeleObjet")->setText(QStringLiteral("{type} {numero} de {entreprise}"));
    QTest::mouseClick(child<QPushButton>(p.w(), "ButtonSmtpEnregistrer"), Qt::LeftButton);

    // Exactly one message: the save notice, with the store refusal on a second line after CRLF
    // when the store is down.
    QCOMPARE(p.app.ui().messages, QStringList { expected });
    const SmtpSettings saved = storedSettings(p.company, 2525);
    QCOMPARE(readSmtpSettings(p.app.db(), p.company), saved);
    QCOMPARE(
        readMailTemplate(p.app.db(), p.company).sujet, QStringLiteral("{type} {numero} de {entreprise}"));
    // The password is kept under the key of the saved settings only while the store answers;
    // otherwise nothing is stored.
    QCOMPARE(
        p.app.ui().secrets.secrets.value(smtpPasswordKey(saved)), storeDown.isEmpty() ? password : QString());
    // The password field is emptied after saving.
    QVERIFY(child<QLineEdit>(p.w(), "EditSmtpMotDePasse")->text().isEmpty());
    // Closing the database first writes everything to the file, so the password's UTF-8 bytes are
    // searched for in the whole file.
    p.app.db().close();
    QVERIFY(!readFile(p.app.dir() + QStringLiteral("base.db")).contains(password.toUtf8()));
}

void MailWindowTest::testOfTheSettings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("arrived");
    QTest::newRow("right password") << password
                                    << "Message de test envoyé à " + fromAddress
            + " : vérifiez qu'il est bien arrivé."
                                    << 1;
    QTest::newRow("wrong password") << "faux"
                                    << "Le message n'a pas été envoyé : le serveur d'envoi « 127.0.0.1 » "
                                       "(port %1) a refusé l'identifiant "
                                       "« atelier@exemple.fr » ou son mot de passe."
                                    << 0;
}

void MailWindowTest::testOfTheSettings()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, arrived);
    const QString spool = m_dir + QStringLiteral("test-") + QTest::currentDataTag();
    SmtpTestServer server(
        QStringLiteral("starttls"), m_dir + QStringLiteral("server"), spool, user, password);
    QVERIFY(server.port() > 0);
    CompleteInvoiceApp p;
    p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    p.openOn(QStringLiteral("Facture 12"));

    // The password typed is tried without being saved.
    typeSettings(p.w(), server.port(), typed);
    QPushButton *test = child<QPushButton>(p.w(), "ButtonTesterEnvoi");
    QTest::mouseClick(test, Qt::LeftButton);
    // The test send runs while the event loop turns, so the check waits up to 30 seconds for the
    // one message.
    QTRY_COMPARE_WITH_TIMEOUT(p.app.ui().messages.size(), 1, 30000);
    QCOMPARE(p.app.ui().messages.first(), expected.arg(server.port()));
    // The test button must be enabled again once the send has ended.
    QVERIFY(test->isEnabled());
    QCOMPARE(server.messages().size(), arrived);
    // A typed password is only tried: nothing goes into the store and no settings are saved.
    QVERIFY(p.app.ui().secrets.secrets.isEmpty());
    QCOMPARE(readSmtpSettings(p.app.db(), p.company).serveur, QString());
}

void MailWindowTest::documentSentFromTheFollowUp_data()
{
    QTest::addColumn<QString>("kept"); // the password in the store; empty for none
    QTest::addColumn<QString>("storeDown");
    // Each answer is given to one password prompt, in order.
    QTest::addColumn<QStringList>("typed"); // the passwords the user types when asked
    QTest::addColumn<bool>("reviewed"); // the user sends the message, rather than cancel it
    QTest::addColumn<QString>("expected"); // %1: the server's port
    QTest::addColumn<int>("passwordBoxes");

    const QString sent = QStringLiteral("Message envoyé à compta@martin.example.");
    QTest::newRow("password kept") << password << QString() << QStringList() << true << sent << 0;
    QTest::newRow("no secret store, password typed")
        << QString() << "pas de bus D-Bus" << QStringList { password } << true << sent << 1;
    QTest::newRow("nothing kept, password typed")
        << QString() << QString() << QStringList { password } << true << sent << 1;
    QTest::newRow("wrong password kept") << "faux" << QString() << QStringList() << true
                                         << "Le message n'a pas été envoyé : le serveur d'envoi « 127.0.0.1 "
                                            "» (port %1) a refusé l'identifiant "
                                            "« atelier@exemple.fr » ou son mot de passe."
                                         << 0;
    QTest::newRow("message cancelled") << password << QString() << QStringList() << false << QString() << 0;
}

void MailWindowTest::documentSentFromTheFollowUp()
{
    QFETCH(QString, kept);
    QFETCH(QString, storeDown);
    QFETCH(QStringList, typed);
    QFETCH(bool, reviewed);
    QFETCH(QString, expected);
    QFETCH(int, passwordBoxes);
    const QString spool = m_dir + QStringLiteral("document-") + QTest::currentDataTag();
    SmtpTestServer server(
        QStringLiteral("starttls"), m_dir + QStringLiteral("server"), spool, user, password);
    QVERIFY(server.port() > 0);
    CompleteInvoiceApp p;
    const qint64 id = p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    p.issue(id);
    const SmtpSettings settings = storedSettings(p.company, server.port());
    saveSmtpSettings(p.app.db(), settings);
    p.openOn(QStringLiteral("Facture 12"));
    ScriptedPlatform &ui = p.app.ui();
    // The row's password goes into the store under the key of the stored settings, where the send
    // looks for it.
    if (!kept.isEmpty())
        ui.secrets.secrets.insert(smtpPasswordKey(settings), kept);
    ui.secrets.unavailable = storeDown;
    for (const QString &answer : typed)
        ui.passwordAnswers.enqueue(answer);

    p.selectInFollowUp(QStringLiteral("Facture 12"));
    // The user changes the subject; the rest goes as proposed.
    const QString subject = QStringLiteral("Votre facture — décembre");
    // With no queued draft the mail dialog gets no answer, which the "message cancelled" row
    // treats as cancelling.
    if (reviewed) {
        MailDraft draft;
        draft.to = QStringLiteral("compta@martin.example");
        draft.subject = subject;
        draft.body = QStringLiteral("Bonjour,\nla facture est jointe.");
        draft.attachmentName = QStringLiteral("Facture 12 - Martin & Fils _SAS_.pdf");
        ui.mailAnswers.enqueue(draft);
    }
    QTest::mouseClick(child<QPushButton>(p.w(), "ButtonEnvoyerMail"), Qt::LeftButton);

    // The proposal: the client's address, the company's default texts filled.
    QCOMPARE(ui.mailProposals.size(), 1);
    const MailDraft proposal = ui.mailProposals.first();
    const InvoiceRecord record = readInvoiceRecord(p.app.db(), id);
    QCOMPARE(proposal.to, QStringLiteral("compta@martin.example"));
    QCOMPARE(proposal.subject, QStringLiteral("Atelier Dupont — facture n° 12"));
    // The body must hold the type and number, the gross amount as euroText formats it, the due
    // date and the company name.
    for (const QString &part : { QStringLiteral("facture n° 12"), euroText(record.totals.grossCents),
             QStringLiteral("31/12/2026"), QStringLiteral("Atelier Dupont") })
        QVERIFY2(proposal.body.contains(part), qPrintable(proposal.body));
    QCOMPARE(proposal.attachmentName, QStringLiteral("Facture 12 - Martin & Fils _SAS_.pdf"));

    // An empty expected text stands for a cancelled send: no prompt and no message.
    if (expected.isEmpty()) {
        QCOMPARE(ui.passwordPrompts.size(), 0);
        QCOMPARE(ui.messages, QStringList());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!ui.messages.isEmpty(), 30000);
        // arg is applied only when the text holds %1, since QString::arg warns when it finds no
        // placeholder.
        QCOMPARE(ui.messages,
            QStringList { expected.contains(QStringLiteral("%1")) ? expected.arg(server.port()) : expected });
    }
    QCOMPARE(ui.passwordPrompts.size(), passwordBoxes);
    // When the store is down, the prompt must name the reason.
    if (passwordBoxes > 0 && !storeDown.isEmpty())
        QVERIFY2(ui.passwordPrompts.first().contains(storeDown), qPrintable(ui.passwordPrompts.first()));

    // Only a success message counts as delivered; server, recorded sendings and Sent cell are all
    // checked against it.
    const bool delivered = expected.startsWith(QStringLiteral("Message envoyé"));
    QCOMPARE(server.messages().size(), delivered ? 1 : 0);
    QCOMPARE(readSendings(p.app.db(), id).size(), delivered ? 1 : 0);
    const QString sentCell = followUpCell(p.w(), FollowUpModel::Sent);
    if (!delivered) {
        // A failed or cancelled send leaves the Sent cell empty.
        QCOMPARE(sentCell, QString());
        return;
    }
    QCOMPARE(sentCell, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The message as a mail program reads it: the subject typed, the PDF
    // made for it byte for byte under its name.
    const QString attachment = spool + QStringLiteral("/attachment.out");
    const QJsonObject read = readMessage(server.messages().first(), attachment);
    QCOMPARE(read.value(QStringLiteral("subject")).toString(), subject);
    QCOMPARE(read.value(QStringLiteral("filename")).toString(),
        QStringLiteral("Facture 12 - Martin & Fils _SAS_.pdf"));
    // The attachment must equal the document's PDF file byte for byte.
    QCOMPARE(readFile(attachment), readFile(p.pdf(id)));
    QVERIFY(readFile(attachment).startsWith("%PDF-"));
}

QTEST_MAIN(MailWindowTest)
#include "test_mail_window.moc"
