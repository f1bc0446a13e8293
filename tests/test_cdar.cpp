/*
 * Checks the lifecycle status code against the reference material under tests/einvoicing. Example
 * messages are read with readCdar, whose CdarReading holds either a status or a problem text.
 * Copies of one valid example, each with one part broken, must be refused with a problem naming
 * that part. A collected-status message built by writeCollectedStatus is validated by xmllint
 * against the XSD and by Saxon running the Schematron XSLT, then read back. Status labels and
 * collectedStatusDue, which decides when such a message is owed, are checked from tables.
 */
#include "RuleReport.h"
#include "TestFiles.h"
#include "ToolRun.h"

#include "platform/CdarReader.h"
#include "platform/CdarWriter.h"
#include "platform/CollectedStatusDue.h"
#include "platform/LifecycleLabels.h"
#include "storage/Documents.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Lifecycle status messages (CDAR): those the platform sends are read into a
// status of one invoice, what is not one is refused with its reason, and the
// "Encaissée" message the program writes passes the schema and the French
// rules.
namespace {
const QString reference = QStringLiteral(KORVANE_SOURCE_DIR "/tests/einvoicing");
const QString examples = reference + QStringLiteral("/examples/lifecycle/");
// This is a fixed system path; without the jar, the rules test fails rather than being skipped.
const QString saxonJar = QStringLiteral("/usr/share/java/Saxon-HE.jar");

QByteArray example(const char *name)
{
    return readFile(examples + QLatin1String(name));
}

// The SIREN with spaces must come out as nine digits. The names carry & and <, which the writer
// has to escape for xmllint to accept the file. Each amounts pair is cents and a rate in
// hundredths of a percent: 10550 at 550 becomes 105.50 at 5.50.
CollectedStatus paidInvoice()
{
    CollectedStatus status;
    status.sellerSiren = QStringLiteral("732 829 320");
    status.sellerName = QStringLiteral("Atelier Zèbre & fils");
    status.buyerSiren = QStringLiteral("552100554");
    status.buyerName = QStringLiteral("Boulangerie <Martin>");
    status.invoiceNumber = QStringLiteral("42");
    status.invoiceDate = QDate(2027, 9, 3);
    status.depositedAt = QDateTime(QDate(2027, 9, 3), QTime(15, 10));
    status.paidOn = QDate(2027, 10, 1);
    status.amounts = { { 120000, 2000 }, { 10550, 550 } };
    status.writtenAt = QDateTime(QDate(2027, 10, 2), QTime(9, 30, 5));
    return status;
}
} // namespace

class TestCdar : public QObject {
    Q_OBJECT
private slots:
    void readsTheStandardsMessages_data();
    void readsTheStandardsMessages();
    void refusesWhatIsNoStatus_data();
    void refusesWhatIsNoStatus();
    void writtenCollectedStatusPassesSchemaAndRules();
    void labels();
    void collectedStatusIsDueOnce_data();
    void collectedStatusIsDueOnce();
};

void TestCdar::readsTheStandardsMessages_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("code");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("reasonCode");
    QTest::addColumn<QString>("text");
    const QDateTime july1(QDate(2025, 7, 1), QTime(15, 10));
    // An invalid QDateTime in the date column means only the read date's validity is checked. An
    // empty reason code skips the reason checks.
    QTest::newRow("200") << example("UC1_F202500003_01-CDV-200_Deposee.xml") << "F202500003" << 200 << july1
                         << ""
                         << "";
    QTest::newRow("205") << example("UC1_F202500003_05-CDV-205_Approuvee.xml") << "F202500003" << 205
                         << QDateTime() << ""
                         << "";
    QTest::newRow("212") << example("UC1_F202500003_07-CDV-212_Encaissee.xml") << "F202500003" << 212
                         << QDateTime(QDate(2025, 8, 2), QTime(10, 0)) << ""
                         << "";
    QTest::newRow("213 with its reason") << example("UC2_F202500004_02-CDV-213_Rejetee.xml") << "F202500004"
                                         << 213 << QDateTime(QDate(2025, 7, 1), QTime(16, 10)) << "DOUBLON"
                                         << "Facture identique reçue sur une autre adresse";
    QTest::newRow("210") << example("UC3_F202500005_04-CDV-210_Refusee.xml") << "F202500005" << 210
                         << QDateTime() << ""
                         << "";
}

void TestCdar::readsTheStandardsMessages()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reference);
    QFETCH(int, code);
    QFETCH(QDateTime, date);
    QFETCH(QString, reasonCode);
    QFETCH(QString, text);
    const CdarReading reading = readCdar(xml);
    QVERIFY2(reading.status, qPrintable(reading.problem));
    QCOMPARE(reading.status->reference, reference);
    QCOMPARE(reading.status->code, code);
    QVERIFY(reading.status->date.isValid());
    if (date.isValid())
        QCOMPARE(reading.status->date, date);
    if (!reasonCode.isEmpty()) {
        QCOMPARE(reading.status->reasonCode, reasonCode);
        // The code DOUBLON is read into its fixed French label, while text keeps the message's own
        // words.
        QCOMPARE(reading.status->reason, QStringLiteral("Facture en doublon (déjà émise / réçue)"));
        QCOMPARE(reading.status->text, text);
    }
}

void TestCdar::refusesWhatIsNoStatus_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("problem");
    // This valid example is the base of each broken case. The check guards the code replacement
    // below, which would otherwise change nothing and let the row pass for the wrong reason.
    const QByteArray good = example("UC1_F202500003_02-CDV-202_Recue.xml");
    QVERIFY(good.contains("<ram:ProcessConditionCode>202</ram:ProcessConditionCode>"));
    // Half a document is not well-formed XML.
    QByteArray cut = good.left(good.size() / 2);
    QTest::newRow("cut short") << cut << "pas du XML lisible";
    // A valid invoice is readable XML but not a status message.
    QTest::newRow("an invoice") << readFile(
        reference + QStringLiteral("/examples/invoices/UC4_F202500006_00-INV_20250701_CII.xml"))
                                << "pas un message de statut";
    QByteArray unknownCode = good;
    // 299 is not a known status code, and the problem quotes it.
    unknownCode.replace("<ram:ProcessConditionCode>202<", "<ram:ProcessConditionCode>299<");
    QTest::newRow("unknown code") << unknownCode << "« 299 »";
    QByteArray noReference = good;
    // Without the invoice number, there is nothing for the status to attach to.
    noReference.replace("<ram:IssuerAssignedID>F202500003</ram:IssuerAssignedID>", "");
    QTest::newRow("no reference") << noReference << "numéro de la facture";
    QByteArray badDate = good;
    // The date is searched for after the acknowledgement element begins. 13 is the length of
    // format="204">, so dateAt is the first of 14 date characters, which are overwritten with a
    // date in month 13.
    const int at = badDate.indexOf("<rsm:AcknowledgementDocument>");
    QVERIFY(at > 0);
    const int dateAt = badDate.indexOf("format=\"204\">", at) + 13;
    badDate.replace(dateAt, 14, "20251399999999");
    QTest::newRow("impossible date") << badDate << "date du statut";
    QByteArray two = good;
    // Copies the whole referenced-document element, 34 being the length of its closing tag, and
    // inserts the copy after the original, so the message names two invoices.
    const QByteArray document = good.mid(good.indexOf("<ram:ReferenceReferencedDocument>"),
        good.indexOf("</ram:ReferenceReferencedDocument>") + 34
            - good.indexOf("<ram:ReferenceReferencedDocument>"));
    two.replace("</ram:ReferenceReferencedDocument>", "</ram:ReferenceReferencedDocument>" + document);
    QTest::newRow("two invoices") << two << "plusieurs factures";
}

void TestCdar::refusesWhatIsNoStatus()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, problem);
    const CdarReading reading = readCdar(xml);
    QVERIFY(!reading.status);
    QVERIFY2(reading.problem.contains(problem), qPrintable(reading.problem));
}

void TestCdar::writtenCollectedStatusPassesSchemaAndRules()
{
    // The tools are looked up on the path. If any is missing, the test fails with a hint instead
    // of being skipped.
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()
        || !QFile::exists(saxonJar))
        QFAIL("xmllint, java or Saxon-HE is missing: run scripts/install-deps.sh");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("status.xml"));
    const QByteArray xml = writeCollectedStatus(paidInvoice());
    writeFile(path, xml);

    // xmllint validates the structure against the XSD in the reference folder.
    const ToolRun schema = runTool(QStringLiteral("xmllint"),
        { QStringLiteral("--noout"), QStringLiteral("--schema"),
            reference + QStringLiteral("/cdar/xsd/CrossDomainAcknowledgementAndResponse_100pD22B.xsd"),
            path });
    QVERIFY2(schema.exitCode == 0, qPrintable(schema.output));
    const QString report = folder.filePath(QStringLiteral("report.xml"));
    // Saxon applies the French Schematron rules compiled to XSLT and writes a report whose failed
    // assertions must number none.
    const ToolRun rules = runTool(java,
        { QStringLiteral("-cp"), saxonJar, QStringLiteral("net.sf.saxon.Transform"),
            QStringLiteral("-s:") + path,
            QStringLiteral("-xsl:") + reference
                + QStringLiteral("/cdar/schematron/BR-FR-CDV-Schematron-CDAR.xslt"),
            QStringLiteral("-o:") + report });
    QVERIFY2(rules.exitCode == 0, qPrintable(rules.output));
    const QStringList failures = failedAssertions(report);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // What it states, as a reader of statuses sees it.
    const CdarReading reading = readCdar(xml);
    QVERIFY2(reading.status, qPrintable(reading.problem));
    QCOMPARE(reading.status->reference, QStringLiteral("42"));
    QCOMPARE(reading.status->code, 212);
    // The status is dated on paidOn, the day of payment, not on writtenAt.
    QCOMPARE(reading.status->date.date(), QDate(2027, 10, 1));
    // Amounts are written with a dot and two decimals, and the SIREN is written without its spaces
    // under scheme 0002.
    QVERIFY(xml.contains("<ram:ValueAmount currencyID=\"EUR\">1200.00</ram:ValueAmount>"));
    QVERIFY(xml.contains("<ram:ValueAmount currencyID=\"EUR\">105.50</ram:ValueAmount>"));
    QVERIFY(xml.contains("<ram:ValuePercent>5.50</ram:ValuePercent>"));
    QVERIFY(xml.contains("<ram:GlobalID schemeID=\"0002\">732829320</ram:GlobalID>"));
}

void TestCdar::labels()
{
    QCOMPARE(lifecycleLabel(200), QStringLiteral("Déposée"));
    QCOMPARE(lifecycleLabel(212), QStringLiteral("Encaissée"));
    QCOMPARE(lifecycleLabel(213), QStringLiteral("Rejetée"));
    // 210 and 213 count as stopping statuses; 207 does not.
    QVERIFY(isStoppingStatus(210) && isStoppingStatus(213) && !isStoppingStatus(207));
}

void TestCdar::collectedStatusIsDueOnce_data()
{
    QTest::addColumn<QString>("nature");
    QTest::addColumn<int>("tva");
    QTest::addColumn<int>("tvaDebits");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("due");
    const QString services = QStringLiteral("Prestation de services");
    // Columns are nature, tva, tvaDebits, paid before, paid after and due, against 12000 cents.
    // Only a payment that takes a services invoice with VAT and no VAT on debits from below 12000
    // to 12000 or more makes the status due.
    QTest::newRow("services paid in full") << services << 1 << 0 << qint64(0) << qint64(12000) << true;
    QTest::newRow("the last instalment") << services << 1 << 0 << qint64(5000) << qint64(12000) << true;
    QTest::newRow("an instalment") << services << 1 << 0 << qint64(0) << qint64(5000) << false;
    // The invoice was already fully paid before, so a further payment owes no second message.
    QTest::newRow("paid before") << services << 1 << 0 << qint64(12000) << qint64(12500) << false;
    QTest::newRow("goods") << "Livraison de biens" << 1 << 0 << qint64(0) << qint64(12000) << false;
    QTest::newRow("VAT on debits") << services << 1 << 1 << qint64(0) << qint64(12000) << false;
    QTest::newRow("no VAT") << services << 0 << 0 << qint64(0) << qint64(12000) << false;
}

void TestCdar::collectedStatusIsDueOnce()
{
    QFETCH(QString, nature);
    QFETCH(int, tva);
    QFETCH(int, tvaDebits);
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(bool, due);
    Document invoice;
    invoice.nature = nature;
    invoice.tva = tva;
    invoice.tva_debits = tvaDebits;
    // 12000 is the amount that each row's before and after are compared against.
    QCOMPARE(collectedStatusDue(invoice, 12000, before, after), due);
}

QTEST_GUILESS_MAIN(TestCdar)
#include "test_cdar.moc"
