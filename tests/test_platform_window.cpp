// The e-invoicing platform's windows as the user meets them, against the
// stand-in platform that checks every request against the flow service's
// contract: the settings with their test, "Transmettre à la plateforme"
// from the Suivi, the outbox that keeps what could not go, and the
// lifecycle statuses shown beside each invoice.
#include "CompleteInvoiceApp.h"
#include "StandInPlatform.h"
#include "TestFiles.h"
#include "WidgetByName.h"

#include "platform/PlatformSecret.h"
#include "storage/MailSettings.h"
#include "storage/Outbox.h"
#include "storage/PlatformSettings.h"
#include "workspace/FollowUpModel.h"

#include <QBrush>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Folder of lifecycle example files read by transmittedOnceWithItsStatuses; it ends with a slash
// so a file name can be appended directly.
const QString examples = QStringLiteral(KORVANE_SOURCE_DIR "/tests/einvoicing/examples/lifecycle/");

// Reads the Platform column of the follow-up table on its current row, so it shows whichever
// invoice selectInFollowUp last selected; the tests read its display, foreground and tooltip
// roles.
QModelIndex platformCell(TForm2 &w)
{
    QTableView *table = child<QTableView>(w, "TableSuivi");
    return table->model()->index(table->currentIndex().row(), FollowUpModel::Platform);
}

// Presses the push button with that object name as a user would, with a left mouse click.
void click(TForm2 &w, const char *button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}
} // namespace

// Each test slot runs against a platform server freshly started in init, and cleanup fails the
// test if that server saw any request breaking its contract; setUp gives the usual starting point
// of an issued invoice with settings and secret already stored.
class PlatformWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsKeepTheSecretOutOfTheDataSet_data();
    void settingsKeepTheSecretOutOfTheDataSet();
    void connectionTest_data();
    void connectionTest();
    void aDraftStaysHome();
    void transmittedOnceWithItsStatuses();
    void waitsWhilePlatformIsDownThenGoesOnce();

private:
    // A company with invoice 12, its platform set and its secret kept.
    std::unique_ptr<CompleteInvoiceApp> setUp();
    // Owned per test: created in init and destroyed in cleanup, so request counts and stored flows
    // never carry over from one test to the next.
    std::unique_ptr<StandInPlatform> m_platform;
};

void PlatformWindowTest::init()
{
    m_platform = std::make_unique<StandInPlatform>();
    // Filled by start with the reason it could not start, which becomes the failure before any
    // test body runs.
    QString why;
    if (!m_platform->start(&why))
        QFAIL(qPrintable(why));
}

void PlatformWindowTest::cleanup()
{
    // Every request the windows made met the contract.
    const QStringList violations = m_platform->violations();
    // The list is copied out first because reset destroys the server; resetting before the check
    // also tears the server down when QVERIFY2 fails and returns.
    m_platform.reset();
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

std::unique_ptr<CompleteInvoiceApp> PlatformWindowTest::setUp()
{
    auto p = std::make_unique<CompleteInvoiceApp>();
    // Issued rather than left as a draft: aDraftStaysHome shows a draft is refused before any
    // request, so every test built on setUp needs this.
    p->issue(p->addDocument(QStringLiteral("Facture 12"), 0, 12));
    writePlatformSettings(p->app.db(),
        PlatformSettings {
            p->company, m_platform->apiAddress(), m_platform->tokenAddress(), StandInPlatform::clientId });
    p->openOn(QStringLiteral("Facture 12"));
    // The client secret goes straight into the UI's secret store under the company's key, so
    // transmitting and testing do not prompt; connectionTest clears it to force the prompt.
    p->app.ui().secrets.secrets.insert(platformSecretKey(p->company), StandInPlatform::clientSecret);
    return p;
}

void PlatformWindowTest::settingsKeepTheSecretOutOfTheDataSet_data()
{
    // Each row types an API address, then checks the single message shown and whether settings and
    // secret were kept; %1 becomes the server's own address, which is accepted, while plain HTTP
    // to another host is refused.
    QTest::addColumn<QString>("api"); // %1: the stand-in's address
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("saved");
    QTest::newRow("loopback address") << "%1"
                                      << "Les paramètres de la plateforme ont été enregistrés." << true;
    QTest::newRow("plain HTTP elsewhere")
        << "http://pa.exemple.fr/flow-service"
        << "L'adresse de l'API « http://pa.exemple.fr/flow-service » doit commencer par https:// : la "
           "plateforme ne se joint que par une connexion chiffrée."
        << false;
}

void PlatformWindowTest::settingsKeepTheSecretOutOfTheDataSet()
{
    QFETCH(QString, api);
    QFETCH(QString, expected);
    QFETCH(bool, saved);
    // Built without setUp, so nothing is stored before the form is filled and saved through its
    // button.
    CompleteInvoiceApp p;
    p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    p.openOn(QStringLiteral("Facture 12"));
    child<QLineEdit>(p.w(), "EditPlateformeApi")->setText(api.arg(m_platform->apiAddress()));
    child<QLineEdit>(p.w(), "EditPlateformeJeton")->setText(m_platform->tokenAddress());
    child<QLineEdit>(p.w(), "EditPlateformeClient")->setText(StandInPlatform::clientId);
    child<QLineEdit>(p.w(), "EditPlateformeSecret")->setText(StandInPlatform::clientSecret);
    click(p.w(), "ButtonPlateformeEnregistrer");

    QCOMPARE(p.app.ui().messages, QStringList { expected });
    const PlatformSettings stored = readPlatformSettings(p.app.db(), p.company);
    // On refusal the stored API address is empty and the secret store has nothing under the
    // company's key, so a refused form keeps neither.
    QCOMPARE(stored.adresse_api, saved ? m_platform->apiAddress() : QString());
    QCOMPARE(p.app.ui().secrets.secrets.value(platformSecretKey(p.company)),
        saved ? StandInPlatform::clientSecret : QString());
    // Closing the database first lets its file be read whole; the check then shows the client
    // secret's bytes appear nowhere in base.db, only in the secret store.
    p.app.db().close();
    QVERIFY(
        !readFile(p.app.dir() + QStringLiteral("base.db")).contains(StandInPlatform::clientSecret.toUtf8()));
}

void PlatformWindowTest::connectionTest_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("expected");
    // healthChecks counts getHealth requests: one after an accepted secret, none when the
    // authentication service refuses it, so the test stops before the health call.
    QTest::addColumn<int>("healthChecks");
    QTest::newRow("right secret") << StandInPlatform::clientSecret << "Connexion à la plateforme réussie."
                                  << 1;
    QTest::newRow("wrong secret")
        << "faux"
        << "Identifiants refusés par le service d'authentification de la plateforme : "
           "vérifiez l'identifiant client et le secret."
        << 0;
}

void PlatformWindowTest::connectionTest()
{
    QFETCH(QString, secret);
    QFETCH(QString, expected);
    QFETCH(int, healthChecks);
    std::unique_ptr<CompleteInvoiceApp> p = setUp();
    // Nothing kept: the secret is asked, saying why.
    p->app.ui().secrets.secrets.clear();
    // The queued answer is what the single password prompt returns; passwordPrompts later confirms
    // that exactly one prompt was shown.
    p->app.ui().passwordAnswers.enqueue(secret);
    click(p->w(), "ButtonTesterConnexion");
    // The connection test answers asynchronously, so QTRY keeps the event loop turning for up to
    // 30 seconds until the one message arrives.
    QTRY_COMPARE_WITH_TIMEOUT(p->app.ui().messages.size(), 1, 30000);
    QCOMPARE(p->app.ui().messages.first(), expected);
    QCOMPARE(p->app.ui().passwordPrompts.size(), 1);
    QCOMPARE(m_platform->count(QStringLiteral("getHealth")), healthChecks);
}

// A draft may still change: it goes neither to the platform nor by e-mail,
// and the user is told to issue it first.
void PlatformWindowTest::aDraftStaysHome()
{
    // Never issued, so the invoice stays a draft; platform and mail settings are both saved so
    // that only the draft state can block either action.
    auto p = std::make_unique<CompleteInvoiceApp>();
    p->addDocument(QStringLiteral("Facture 12"), 0, 12);
    writePlatformSettings(p->app.db(),
        PlatformSettings {
            p->company, m_platform->apiAddress(), m_platform->tokenAddress(), StandInPlatform::clientId });
    saveSmtpSettings(p->app.db(),
        SmtpSettings { p->company, QStringLiteral("smtp.exemple.fr"), 587, int(SmtpSecurity::StartTls),
            QString(), QStringLiteral("atelier@exemple.fr") });
    p->openOn(QStringLiteral("Facture 12"));
    ScriptedPlatform &ui = p->app.ui();
    p->selectInFollowUp(QStringLiteral("Facture 12"));
    click(p->w(), "ButtonTransmettre");
    click(p->w(), "ButtonEnvoyerMail");
    QCOMPARE(ui.messages,
        (QStringList {
            QStringLiteral("La facture n° 12 est un brouillon : émettez-la avant de la transmettre."),
            QStringLiteral("La facture n° 12 est un brouillon : émettez-la avant de l'envoyer.") }));
    QCOMPARE(m_platform->count(QStringLiteral("createFlow")), 0);
    // No transmission row either: a refused draft never enters the outbox.
    QCOMPARE(p->app.db().scalarInt(QStringLiteral("SELECT count(*) FROM transmission")), 0);
    QVERIFY(ui.mailProposals.isEmpty());
}

void PlatformWindowTest::transmittedOnceWithItsStatuses()
{
    std::unique_ptr<CompleteInvoiceApp> p = setUp();
    ScriptedPlatform &ui = p->app.ui();
    p->selectInFollowUp(QStringLiteral("Facture 12"));
    click(p->w(), "ButtonTransmettre");
    // Up to 60 seconds for the token, the flow creation and the reply before the one confirmation
    // message.
    QTRY_COMPARE_WITH_TIMEOUT(ui.messages.size(), 1, 60000);
    QCOMPARE(ui.messages.first(), QStringLiteral("Facture transmise à la plateforme."));
    QCOMPARE(m_platform->count(QStringLiteral("createFlow")), 1);
    const QJsonArray flows = m_platform->flows();
    QCOMPARE(flows.size(), 1);
    QCOMPARE(platformCell(p->w()).data().toString(), QStringLiteral("Transmise"));

    // Once only, unless the platform rejects it.
    click(p->w(), "ButtonTransmettre");
    // No wait here: the second attempt is refused at once with a second message, and createFlow
    // stays at one.
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.last(),
        QStringLiteral(
            "La facture n° 12 a déjà été transmise à la plateforme : elle ne peut l'être qu'une fois."));
    QCOMPARE(m_platform->count(QStringLiteral("createFlow")), 1);

    // Deposited, then rejected: shown in red with its reason, the history
    // in the cell's tip.
    QByteArray deposited = readFile(examples + QStringLiteral("UC1_F202500003_01-CDV-200_Deposee.xml"));
    // The example files name another invoice number; replacing it with 12 makes both statuses
    // apply to invoice 12.
    deposited.replace("F202500003", "12");
    m_platform->addLifecycle(QStringLiteral("lc-200"), deposited);
    QByteArray rejected = readFile(examples + QStringLiteral("UC2_F202500004_02-CDV-213_Rejetee.xml"));
    rejected.replace("F202500004", "12");
    m_platform->addLifecycle(QStringLiteral("lc-213"), rejected);
    // Fetching statuses is asynchronous; the third message reports the two statuses added above.
    click(p->w(), "ButtonStatuts");
    QTRY_COMPARE_WITH_TIMEOUT(ui.messages.size(), 3, 30000);
    QCOMPARE(ui.messages.last(), QStringLiteral("2 nouveau(x) statut(s) reçu(s)."));
    const QModelIndex cell = platformCell(p->w());
    const QString shown = cell.data().toString();
    // "Rejetée : " has 10 characters, so a size over 10 means a reason follows the status word.
    QVERIFY2(shown.startsWith(QStringLiteral("Rejetée : ")) && shown.size() > 10, qPrintable(shown));
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // The tooltip holds one line per status in the order received: the deposit first, then the
    // rejection ending with the same text the cell shows.
    const QStringList history = cell.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
    QCOMPARE(history.size(), 2);
    QVERIFY2(history.at(0).contains(QStringLiteral(" — Déposée")), qPrintable(history.at(0)));
    QVERIFY2(history.at(1).endsWith(QStringLiteral(" — ") + shown), qPrintable(history.at(1)));
}

void PlatformWindowTest::waitsWhilePlatformIsDownThenGoesOnce()
{
    std::unique_ptr<CompleteInvoiceApp> p = setUp();
    ScriptedPlatform &ui = p->app.ui();
    p->selectInFollowUp(QStringLiteral("Facture 12"));
    // Taken down before the click, so the transmission fails and is kept in the outbox.
    m_platform->goDown();
    click(p->w(), "ButtonTransmettre");
    QTRY_COMPARE_WITH_TIMEOUT(ui.messages.size(), 1, 60000);
    QVERIFY2(ui.messages.first().endsWith(QStringLiteral("La facture reste en attente d'envoi : elle partira "
                                                         "d'elle-même dès que la plateforme répondra.")),
        qPrintable(ui.messages.first()));
    // The cell shows the waiting state rather than an error while the invoice is queued.
    QCOMPARE(platformCell(p->w()).data().toString(), QStringLiteral("En attente d'envoi"));

    // Back up, once the file's next attempt is due the outbox's round sends it.
    m_platform->comeUp();
    // Setting every transmission's next attempt to a past instant makes it due now, without
    // waiting out the retry delay.
    p->app.db().exec(QStringLiteral("UPDATE transmission SET prochain_essai = '2000-01-01T00:00:00Z'"));
    QTimer *round = p->w().findChild<QTimer *>(QStringLiteral("TimerPlateforme"));
    // The outbox round runs from the TimerPlateforme timer, which must exist and already be
    // running; emitting its timeout starts a round at once.
    QVERIFY(round && round->isActive());
    QMetaObject::invokeMethod(round, "timeout");
    QTRY_COMPARE_WITH_TIMEOUT(platformCell(p->w()).data().toString(), QStringLiteral("Transmise"), 30000);
    // One flow and still one message: the round sends the waiting invoice once and tells the user
    // nothing more.
    QCOMPARE(m_platform->flows().size(), 1);
    QCOMPARE(ui.messages.size(), 1);
}

QTEST_MAIN(PlatformWindowTest)
#include "test_platform_window.moc"
