/*
 * Drives the program's platform code (PlatformClient, OutboxSender, StatusSync and the outbox and
 * status storage) against a StandInPlatform that init starts afresh for each test and whose
 * contract violations cleanup reports. Each test builds a Books fixture with its own base.db,
 * queues or scripts what it needs, and runs every asynchronous call to its end through await.
 * Calling Books::open again stands in for a restart of the program, so the tests show that outbox
 * states and reading marks live in base.db and not in memory. The platform's per-operation counts
 * and the flows it holds are the evidence that a file goes once, and that retries happen only
 * where the platform's answer allows them.
 */
#include "StandInPlatform.h"
#include "TestFiles.h"

#include "platform/CdarWriter.h"
#include "platform/LifecycleLabels.h"
#include "platform/OutboxSender.h"
#include "platform/PlatformClient.h"
#include "platform/StatusSync.h"
#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Database.h"
#include "storage/DocumentStatuses.h"
#include "storage/Documents.h"
#include "storage/Outbox.h"
#include "storage/PlatformSettings.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

// The program and a platform that checks every request against the flow
// service's contract: the connection check, the outbox (sent once, retried
// when the platform is busy or out of reach, not retried when it refuses,
// nothing sent twice after a stop) and the reading of lifecycle statuses.
namespace {
// Built at compile time from KORVANE_SOURCE_DIR; lifecycleMessage reads its example files from
// this folder.
const QString examples = QStringLiteral(KORVANE_SOURCE_DIR "/tests/einvoicing/examples/lifecycle/");
// The fixed "now" handed to the outbox and the status sync; due times and reading marks are
// checked as offsets from it, so no result depends on the wall clock.
const QDateTime t0(QDate(2027, 9, 6), QTime(9, 0), Qt::UTC);

// Runs an asynchronous call to its end (at most 30 s).
template <typename Result, typename Start> std::optional<Result> await(Start start)
{
    // Stays empty if the callback never runs; await then returns nullopt and the callers' QVERIFY
    // fails instead of the test hanging.
    std::optional<Result> result;
    QEventLoop loop;
    start([&](const Result &r) {
        result = r;
        loop.quit();
    });
    // A callback that runs before start returns has already filled result, so exec is skipped
    // rather than relying on a quit made before the loop was running.
    if (!result) {
        // The timer is a child of loop and goes with it when await returns; after 30000 ms the
        // loop quits with result still empty.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

// A standard example message, made about the test's invoice.
QByteArray lifecycleMessage(const char *example, const QByteArray &exampleInvoice, int invoice)
{
    QByteArray xml = readFile(examples + QLatin1String(example));
    // Every occurrence of the example's invoice number becomes the test's number, e.g.
    // "F202500003" becomes "41", so the message points at an invoice that exists in Books.
    xml.replace(exampleInvoice, QByteArray::number(invoice));
    return xml;
}

// A company with invoices 41 to 43 in base.db, which can be closed and
// opened again as the program does at its next start.
struct Books {
    // Leaves invoices holding the ids of numbers 41, 42 and 43 in that order, so invoices.at(0) is
    // invoice 41 and invoices.at(2) is invoice 43.
    Books()
    {
        // Must come first: db is null until open has run.
        open();
        insertCompany(*db, QStringLiteral("Atelier Zèbre"), QStringLiteral("TVA 20 %"));
        // The id is read back by name because insertCompany's result is not used.
        company = readCompany(*db, QStringLiteral("Atelier Zèbre")).id;
        for (int numero = 41; numero <= 43; ++numero) {
            Document d;
            d.nom = QStringLiteral("Facture %1").arg(numero);
            d.numero = numero;
            d.date_ = QStringLiteral("2027-09-03");
            d.entreprise = company;
            invoices.append(insertDocument(*db, d));
        }
    }
    void open()
    {
        // The assignment destroys the previous Database before the new one opens the same file,
        // which is what a test means by a restart.
        db = std::make_unique<Database>();
        db->setPath(folder.filePath(QStringLiteral("base.db")));
        db->open();
    }

    // Declared before db, so it is destroyed after db and the folder is removed only once the
    // database object is gone.
    QTemporaryDir folder;
    std::unique_ptr<Database> db;
    qint64 company = 0;
    QList<qint64> invoices;
};
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // Sets LC_ALL in the process environment before any test runs.
    void initTestCase();
    void init();
    void cleanup();
    void connectionCheck_data();
    void connectionCheck();
    void outbox_data();
    void outbox();
    void stopDuringSendSendsNothingTwice_data();
    void stopDuringSendSendsNothingTwice();
    void anInvoiceGoesOnce();
    void deletingADocumentDropsOnlyItsWaitingFiles();
    void collectedStatusGoesAsALifecycleFlow();
    void lifecycleStatuses_data();
    void lifecycleStatuses();

private:
    PlatformCredentials credentials() const;
    std::optional<OutboxRun> runOutbox(Books &books, const QDateTime &now);

    // Replaced in init and reset in cleanup, so no flow, count or script survives from one test to
    // the next.
    std::unique_ptr<StandInPlatform> platform;
};

void TestPlatform::initTestCase()
{
    qputenv("LC_ALL", "C.UTF-8");
}

void TestPlatform::init()
{
    // A platform of its own for each test: nothing it holds leaks into the next.
    platform = std::make_unique<StandInPlatform>();
    QString why;
    // A platform that cannot start fails the test with its reason before any request is made.
    if (!platform->start(&why))
        QFAIL(qPrintable(why));
}

void TestPlatform::cleanup()
{
    // Every request the test made met the contract.
    const QStringList violations = platform->violations();
    // Violations are read first, and the platform is reset before the check: a failing QVERIFY2
    // returns from cleanup, and the platform must already be stopped by then.
    platform.reset();
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

PlatformCredentials TestPlatform::credentials() const
{
    return PlatformCredentials { platform->apiAddress(), platform->tokenAddress(), StandInPlatform::clientId,
        StandInPlatform::clientSecret };
}

std::optional<OutboxRun> TestPlatform::runOutbox(Books &books, const QDateTime &now)
{
    // A new client and sender on each call, as on a fresh start of the program; the expired-token
    // case in outbox builds its own pair so that one client keeps its token.
    PlatformClient client(credentials());
    // Ten seconds is well below await's 30 s, so a silent platform shows up as a failure reply
    // rather than as an empty result.
    client.setTimeout(std::chrono::seconds(10));
    OutboxSender sender(*books.db, client, books.company);
    return await<OutboxRun>([&](auto done) { sender.sendDue(now, done); });
}

void TestPlatform::connectionCheck_data()
{
    // How to break the connection; an empty value matches none of the branches in connectionCheck
    // and leaves everything working.
    QTest::addColumn<QString>("change");
    // The PlatformReply::Failure expected, stored as an int for the test data.
    QTest::addColumn<int>("failure");
    // A part of the reply's message, checked with contains rather than equality.
    QTest::addColumn<QString>("message");
    using F = PlatformReply::Failure;
    QTest::newRow("up") << "" << int(F::None) << "";
    QTest::newRow("wrong secret") << "secret" << int(F::Credentials) << "Identifiants refusés";
    QTest::newRow("plain http elsewhere") << "http" << int(F::Address) << "doit commencer par https://";
    QTest::newRow("unknown host") << "host" << int(F::Address) << "Adresse introuvable";
    QTest::newRow("certificate no authority signed")
        << "certificate" << int(F::Certificate) << "Certificat refusé";
    QTest::newRow("no server") << "down" << int(F::Unavailable) << "injoignable";
    QTest::newRow("service down") << "503" << int(F::Unavailable) << "Service indisponible";
}

void TestPlatform::connectionCheck()
{
    QFETCH(QString, change);
    QFETCH(int, failure);
    QFETCH(QString, message);
    PlatformCredentials given = credentials();
    if (change == QLatin1String("secret"))
        given.clientSecret = QStringLiteral("faux");
    if (change == QLatin1String("http"))
        given.apiAddress = QStringLiteral("http://pa.example.fr/flow-service");
    if (change == QLatin1String("host"))
        given.apiAddress = QStringLiteral("https://pa.invalid/flow-service");
    if (change == QLatin1String("certificate"))
        given.apiAddress = platform->selfSignedAddress();
    // The platform stays down until comeUp below; if a check fails first, init's new platform for
    // the next test starts up anyway.
    if (change == QLatin1String("down"))
        platform->goDown();
    if (change == QLatin1String("503"))
        platform->script(QStringLiteral("getHealth"), { 503 });
    PlatformClient client(given);
    client.setTimeout(std::chrono::seconds(10));
    const std::optional<PlatformReply> reply
        = await<PlatformReply>([&](auto done) { client.checkConnection(done); });
    QVERIFY(reply);
    QCOMPARE(int(reply->failure), failure);
    QVERIFY2(reply->message.contains(message), qPrintable(reply->message));
    if (change == QLatin1String("down"))
        platform->comeUp();
    // Only a successful check is counted: it must have cost exactly one getHealth request.
    if (failure == int(PlatformReply::Failure::None))
        QCOMPARE(platform->count(QStringLiteral("getHealth")), 1);
}

void TestPlatform::outbox_data()
{
    // Codes the platform gives to the first createFlow calls; once they are used up it answers
    // normally, which the "later" rows need to end as sent.
    QTest::addColumn<QList<int>>("answers"); // what the platform answers the first sends
    QTest::addColumn<bool>("tokenExpired");
    QTest::addColumn<bool>("networkDown");
    // The entry's state after the first run at t0; finalState is its state after a restart and a
    // second run an hour later.
    QTest::addColumn<QString>("firstState");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("finalState");
    QTest::newRow("sent") << QList<int>() << false << false << outboxSent << "" << outboxSent;
    // The first createFlow is refused for the stale token, a new token is fetched and the send is
    // made again, which is why two token and two createFlow requests are expected.
    QTest::newRow("401, a new token") << QList<int>() << true << false << outboxSent << "" << outboxSent;
    QTest::newRow("429, later") << QList<int> { 429 } << false << false << outboxWaiting
                                << "Service indisponible" << outboxSent;
    QTest::newRow("503, later") << QList<int> { 503 } << false << false << outboxWaiting
                                << "Service indisponible" << outboxSent;
    QTest::newRow("422, never again")
        << QList<int> { 422 } << false << false << outboxRefused
        << "Refus de la plateforme (422) : Numéro de TVA du client invalide" << outboxRefused;
    QTest::newRow("413, never again")
        << QList<int> { 413 } << false << false << outboxRefused << "(413)" << outboxRefused;
    // Without an answer the file may have arrived: it is in doubt until
    // the platform says it has not.
    QTest::newRow("network down, then up")
        << QList<int>() << false << true << outboxSending << "injoignable" << outboxSent;
}

void TestPlatform::outbox()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, tokenExpired);
    QFETCH(bool, networkDown);
    QFETCH(QString, firstState);
    QFETCH(QString, message);
    QFETCH(QString, finalState);
    Books books;
    // A header plus 3000 filler bytes; the platform's sha256 of the flow must match the hash of
    // exactly these bytes.
    const QByteArray pdf = "%PDF-1.7 une facture Factur-X\n" + QByteArray(3000, '\xe9');
    // A positive id means the file was queued; anInvoiceGoesOnce shows that 0 means refused.
    const qint64 id
        = queueInvoice(*books.db, books.invoices.at(0), pdf, QStringLiteral("Facture-41.pdf"), t0);
    QVERIFY(id > 0);
    QCOMPARE(transmissionLabel(*books.db, books.invoices.at(0)), QStringLiteral("En attente d'envoi"));

    // The text is what the platform gives with its refusals; the 422 row expects to find it in the
    // entry's message.
    platform->script(
        QStringLiteral("createFlow"), answers, QStringLiteral("Numéro de TVA du client invalide"));
    if (networkDown)
        platform->goDown();

    std::optional<OutboxRun> run;
    if (tokenExpired) {
        // The same client holds a token that the platform stops accepting.
        PlatformClient client(credentials());
        OutboxSender sender(*books.db, client, books.company);
        // Connecting first makes the client hold a token, so there is one for expireTokens to
        // invalidate.
        QVERIFY(await<PlatformReply>([&](auto done) { client.checkConnection(done); })->succeeded());
        platform->expireTokens();
        run = await<OutboxRun>([&](auto done) { sender.sendDue(t0, done); });
    } else {
        run = runOutbox(books, t0);
    }
    QVERIFY(run);
    OutboxEntry entry = readOutboxEntry(*books.db, id);
    QCOMPARE(entry.etat, firstState);
    QVERIFY2(entry.message.contains(message), qPrintable(entry.message));
    // A refusal is also reported in the run, not only stored in the entry.
    if (firstState == outboxRefused)
        QVERIFY2(run->refusals.join(QString()).contains(message), qPrintable(run->refusals.join(QString())));

    // The program stops and starts again: the queue is in base.db.
    books.open();
    if (networkDown)
        platform->comeUp();
    const int sendsBefore = platform->count(QStringLiteral("createFlow"));
    // A retry is not due 30 s after t0; the createFlow count must not move. At t0 + 3600 s it is
    // due and goes.
    QVERIFY(runOutbox(books, t0.addSecs(30))); // not due yet
    QCOMPARE(platform->count(QStringLiteral("createFlow")), sendsBefore);
    QVERIFY(runOutbox(books, t0.addSecs(3600)));
    entry = readOutboxEntry(*books.db, id);
    QCOMPARE(entry.etat, finalState);

    // What the platform holds: the file once, with its flowInfo as sent.
    QJsonArray held;
    // Only flows with this entry's tracking id count; exactly one held proves that retries and the
    // restart sent the file once.
    for (const QJsonValue &flow : platform->flows()) {
        if (flow.toObject().value(QStringLiteral("trackingId")).toString() == entry.suivi)
            held.append(flow);
    }
    // A refused file is never sent again, even after the restart and an hour later.
    if (finalState == outboxRefused) {
        QCOMPARE(held.size(), 0);
        QCOMPARE(platform->count(QStringLiteral("createFlow")), sendsBefore);
        QVERIFY(transmissionLabel(*books.db, books.invoices.at(0))
                    .startsWith(QStringLiteral("Refusée par la plateforme : ")));
        return;
    }
    QCOMPARE(held.size(), 1);
    const QJsonObject flow = held.first().toObject();
    // The entry keeps the platform's flowId, and its acknowledgement mentions it.
    QCOMPARE(entry.flux, flow.value(QStringLiteral("flowId")).toString());
    QVERIFY(entry.accuse.contains(entry.flux));
    QCOMPARE(flow.value(QStringLiteral("flowSyntax")).toString(), QStringLiteral("Factur-X"));
    QCOMPARE(flow.value(QStringLiteral("flowProfile")).toString(), QStringLiteral("CIUS"));
    QCOMPARE(flow.value(QStringLiteral("processingRule")).toString(), QStringLiteral("B2B"));
    QCOMPARE(flow.value(QStringLiteral("sha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(transmissionLabel(*books.db, books.invoices.at(0)), QStringLiteral("Transmise"));
    if (tokenExpired) {
        // Refused once with the old token, then sent with a new one.
        QCOMPARE(platform->count(QStringLiteral("token")), 2);
        QCOMPARE(platform->count(QStringLiteral("createFlow")), 2);
    }
}

void TestPlatform::stopDuringSendSendsNothingTwice_data()
{
    // Whether the first send reached the platform before the stop.
    QTest::addColumn<bool>("arrived");
    QTest::newRow("stopped after the file arrived") << true;
    QTest::newRow("stopped before it left") << false;
}

// The program records a file as being sent before it goes, and as sent when
// the platform answers: a stop between the two leaves it in doubt.
void TestPlatform::stopDuringSendSendsNothingTwice()
{
    QFETCH(bool, arrived);
    Books books;
    const qint64 id
        = queueInvoice(*books.db, books.invoices.at(1), "%PDF-1.7 n° 42", QStringLiteral("F-42.pdf"), t0);
    QString flowId;
    // A real send, so the platform holds the file and its flowId is known before the entry is
    // rewound.
    if (arrived) {
        QVERIFY(runOutbox(books, t0));
        flowId = readOutboxEntry(*books.db, id).flux;
        QVERIFY(!flowId.isEmpty());
    }
    // The state a stop during the call leaves.
    books.db->exec(QStringLiteral("UPDATE transmission SET etat = :S, flux = NULL WHERE id = :I"),
        { outboxSending, id });
    books.open();
    // Already due at t0 + 5 s. In both rows only one createFlow may exist in total: after arrival
    // the sender must find the flow and recover its flowId, and without it the send made here is
    // the first and only one.
    QVERIFY(runOutbox(books, t0.addSecs(5)));
    const OutboxEntry entry = readOutboxEntry(*books.db, id);
    QCOMPARE(entry.etat, outboxSent);
    QCOMPARE(platform->count(QStringLiteral("createFlow")), 1);
    QCOMPARE(platform->flows().size(), 1);
    if (arrived)
        QCOMPARE(entry.flux, flowId);
}

void TestPlatform::deletingADocumentDropsOnlyItsWaitingFiles()
{
    Books books;
    const qint64 waiting = books.invoices.at(0);
    const qint64 sent = books.invoices.at(1);
    // This invoice is queued and sent before the other is queued, so one entry is sent and the
    // other still waiting when both documents go.
    QVERIFY(queueInvoice(*books.db, sent, "%PDF", QStringLiteral("F-42.pdf"), t0) > 0);
    QVERIFY(runOutbox(books, t0));
    QVERIFY(queueInvoice(*books.db, waiting, "%PDF", QStringLiteral("F-41.pdf"), t0) > 0);

    deleteDocument(*books.db, waiting);
    deleteDocument(*books.db, sent);
    // The deleted invoice never reaches the platform; the record of the one
    // sent stays.
    QCOMPARE(documentOutbox(*books.db, waiting).size(), 0);
    // A far-off moment makes any waiting entry due; finding none shows the deleted invoice's entry
    // is gone, not only postponed.
    QCOMPARE(dueOutboxEntries(*books.db, books.company, QStringLiteral("2100-01-01T00:00:00Z")).size(), 0);
    const QList<OutboxEntry> kept = documentOutbox(*books.db, sent);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().etat, outboxSent);
}

void TestPlatform::anInvoiceGoesOnce()
{
    Books books;
    const qint64 invoice = books.invoices.at(2);
    QVERIFY(queueInvoice(*books.db, invoice, "%PDF", QStringLiteral("F-43.pdf"), t0) > 0);
    // Once queued, an invoice is refused a second place in the queue, and queueInvoice returns 0
    // for it.
    QCOMPARE(transmissionRefusal(*books.db, invoice),
        QStringLiteral("La facture n° 43 attend déjà son envoi à la plateforme."));
    QCOMPARE(queueInvoice(*books.db, invoice, "%PDF", QStringLiteral("F-43.pdf"), t0), 0);
    QVERIFY(runOutbox(books, t0));
    // After the send the refusal names the transmission instead of the wait.
    QVERIFY(transmissionRefusal(*books.db, invoice).contains(QStringLiteral("déjà été transmise")));
    // Rejected by the platform (213), it may go again.
    recordDocumentStatus(*books.db,
        DocumentStatus { 0, invoice, QStringLiteral("lc-1"), 213, QStringLiteral("2027-09-06T10:00:00"),
            QStringLiteral("DOUBLON"), {}, {} });
    QCOMPARE(transmissionRefusal(*books.db, invoice), QString());

    // Neither a quote nor an invoice to a private person.
    Document quote = readDocument(*books.db, invoice);
    // An id of 0 makes insertDocument create a new row rather than touching the invoice.
    quote.id = 0;
    quote.nom = QStringLiteral("Devis 1");
    quote.est_devis = 1;
    QVERIFY(transmissionRefusal(*books.db, insertDocument(*books.db, quote))
                .startsWith(QStringLiteral("Un devis")));
    Document toPerson = readDocument(*books.db, invoice);
    toPerson.id = 0;
    toPerson.nom = QStringLiteral("Facture 44");
    toPerson.numero = 44;
    toPerson.client = insertClient(*books.db, [&] {
        Client c;
        c.identifiant = QStringLiteral("C1");
        c.nom = QStringLiteral("Mme Martin");
        c.entreprise = books.company;
        // A client that is not professional turns the invoice away, with a refusal that names
        // e-reporting.
        c.professionnel = 0;
        return c;
    }());
    QVERIFY(transmissionRefusal(*books.db, insertDocument(*books.db, toPerson))
                .contains(QStringLiteral("e-reporting")));
}

void TestPlatform::collectedStatusGoesAsALifecycleFlow()
{
    Books books;
    CollectedStatus status;
    status.sellerSiren = QStringLiteral("732829320");
    status.sellerName = QStringLiteral("Atelier Zèbre");
    status.buyerSiren = QStringLiteral("552100554");
    status.buyerName = QStringLiteral("Boulangerie Martin");
    status.invoiceNumber = QStringLiteral("41");
    status.invoiceDate = QDate(2027, 9, 3);
    status.paidOn = QDate(2027, 9, 20);
    status.amounts = { { 12000, 2000 } };
    status.writtenAt = t0;
    // The status message is queued against invoice 41 but written by writeCollectedStatus, not
    // taken from a PDF.
    const qint64 id = queueStatusMessage(
        *books.db, books.invoices.at(0), writeCollectedStatus(status), collectedStatusFileName(status), t0);
    QVERIFY(runOutbox(books, t0));
    QCOMPARE(readOutboxEntry(*books.db, id).etat, outboxSent);
    // The platform is new for this test, so its first flow is the status message just sent.
    const QJsonObject flow = platform->flows().first().toObject();
    QCOMPARE(flow.value(QStringLiteral("flowSyntax")).toString(), QStringLiteral("CDAR"));
    QVERIFY(!flow.contains(QStringLiteral("flowProfile")));
    // A status message is no transmission of the invoice.
    QCOMPARE(transmissionLabel(*books.db, books.invoices.at(0)), QString());
}

void TestPlatform::lifecycleStatuses_data()
{
    // 0 gives all flows in one page; 3 gives pages of three.
    QTest::addColumn<int>("pageCap");
    QTest::newRow("one page") << 0;
    QTest::newRow("pages of three") << 3;
}

void TestPlatform::lifecycleStatuses()
{
    QFETCH(int, pageCap);
    Books books;
    platform->setPageCap(pageCap);
    const QByteArray uc1 = "F202500003";
    platform->addLifecycle(
        QStringLiteral("lc-200"), lifecycleMessage("UC1_F202500003_01-CDV-200_Deposee.xml", uc1, 41));
    platform->addLifecycle(
        QStringLiteral("lc-202"), lifecycleMessage("UC1_F202500003_02-CDV-202_Recue.xml", uc1, 41));
    platform->addLifecycle(QStringLiteral("lc-213"),
        lifecycleMessage("UC2_F202500004_02-CDV-213_Rejetee.xml", "F202500004", 42));
    platform->addLifecycle(
        QStringLiteral("lc-205"), lifecycleMessage("UC1_F202500003_05-CDV-205_Approuvee.xml", uc1, 41));
    const QByteArray refused = lifecycleMessage("UC3_F202500005_04-CDV-210_Refusee.xml", "F202500005", 41);
    // Cutting off the last 200 bytes leaves a message that is not XML, which the sync sets aside.
    platform->addLifecycle(QStringLiteral("lc-broken"), refused.left(refused.size() - 200));
    platform->addLifecycle(
        QStringLiteral("lc-212"), lifecycleMessage("UC1_F202500003_07-CDV-212_Encaissee.xml", uc1, 41));
    // Number 99 matches none of the three invoices, so this flow is set aside with that number in
    // the note.
    platform->addLifecycle(
        QStringLiteral("lc-other"), lifecycleMessage("UC1_F202500003_01-CDV-200_Deposee.xml", uc1, 99));

    PlatformClient client(credentials());
    StatusSync sync(*books.db, client, books.company);
    std::optional<StatusSyncRun> run = await<StatusSyncRun>([&](auto done) { sync.run(t0, done); });
    QVERIFY(run);
    QVERIFY2(run->stoppedBy.succeeded(), qPrintable(run->stoppedBy.message));
    // A complete reading records t0 as its mark.
    QCOMPARE(lastStatusReading(*books.db, books.company), QStringLiteral("2027-09-06T09:00:00Z"));
    // Seven flows are read: 200, 202, 213, 205 and 212 are recorded; the broken one and the one
    // for 99 are set aside.
    QCOMPARE(run->recorded, 5);
    QCOMPARE(run->setAside.size(), 2);
    QVERIFY2(
        run->setAside.at(0).contains(QStringLiteral("lc-broken a été écarté : le message n'est pas du XML")),
        qPrintable(run->setAside.at(0)));
    QVERIFY2(run->setAside.at(1).contains(QStringLiteral("« 99 »")), qPrintable(run->setAside.at(1)));

    // The history of 41, in order, the broken 210 left out.
    QList<int> codes;
    for (const DocumentStatus &status : documentStatuses(*books.db, books.invoices.at(0)))
        codes.append(status.code);
    // Ordered as the statuses were added; the broken 210 never reaches the history.
    QCOMPARE(codes, (QList<int> { 200, 202, 205, 212 }));
    QCOMPARE(lifecycleLabel(codes.last()), QStringLiteral("Encaissée"));
    const QList<DocumentStatus> rejected = documentStatuses(*books.db, books.invoices.at(1));
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(rejected.first().code, 213);
    QCOMPARE(rejected.first().motif_code, QStringLiteral("DOUBLON"));
    // The text and the date come from the example message, not from the test.
    QCOMPARE(rejected.first().texte, QStringLiteral("Facture identique reçue sur une autre adresse"));
    QCOMPARE(rejected.first().date_, QStringLiteral("2025-07-01T16:10:00"));

    // Pages of three: three searches with results, then one that finds
    // nothing past the last flow read; one page: the same end.
    QCOMPARE(platform->count(QStringLiteral("searchFlow")), pageCap ? 4 : 2);
    QCOMPARE(platform->count(QStringLiteral("getFlow")), 7);

    // The next reading gets only what is new.
    platform->addLifecycle(QStringLiteral("lc-207"),
        lifecycleMessage("UC4_F202500006_04-CDV-207_En_litige.xml", "F202500006", 43));
    // Two hours later only lc-207 is new: one more getFlow, from 7 to 8, and one status recorded.
    run = await<StatusSyncRun>([&](auto done) { sync.run(t0.addSecs(7200), done); });
    QVERIFY(run);
    QCOMPARE(run->recorded, 1);
    QCOMPARE(platform->count(QStringLiteral("getFlow")), 8);
    // lc-207 carries invoice number 43, which is invoices.at(2).
    QCOMPARE(documentStatuses(*books.db, books.invoices.at(2)).first().code, 207);

    // Out of reach: the reading stops, says why and is not counted as done.
    platform->goDown();
    // The run at t0 + 9000 s fails while the platform is down, so the mark stays at that of the t0
    // + 7200 s run.
    run = await<StatusSyncRun>([&](auto done) { sync.run(t0.addSecs(9000), done); });
    platform->comeUp();
    QVERIFY(run);
    QCOMPARE(int(run->stoppedBy.failure), int(PlatformReply::Failure::Unavailable));
    QCOMPARE(lastStatusReading(*books.db, books.company), QStringLiteral("2027-09-06T11:00:00Z"));
}

// A QCoreApplication is enough: await only needs an event loop, and these tests have no windows.
QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
