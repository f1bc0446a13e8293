// The invoice PDF as the user gets it: a Factur-X invoice when the data make
// a valid one, a plain PDF on request when they do not, a quote always plain;
// and the export of the electronic invoice.
#include "AppFixture.h"
#include "CompleteInvoiceApp.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "output/DocumentPdf.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXml.h"
#include "output/PdfStore.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The names of the files embedded in a PDF.
QStringList attachments(const QString &pdf)
{
    // Runs pdfdetach -list on the file. A failed run returns a one-element list holding the tool's
    // output, so any comparison against expected names fails and shows that text.
    const ToolRun list = runTool(QStringLiteral("pdfdetach"), { QStringLiteral("-list"), pdf });
    if (list.exitCode != 0)
        return { QStringLiteral("pdfdetach failed: ") + list.output };
    // Empty parts are skipped, so a trailing newline in the tool output adds no blank name.
    QStringList names = list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.removeFirst(); // "N embedded files"
    // Each remaining line looks like "1: factur-x.xml". section(": ", 1) keeps everything after
    // the first separator, so a name that itself contains ": " comes back whole.
    for (QString &name : names)
        name = name.section(QStringLiteral(": "), 1);
    return names;
}

// Extracts the attachment named factur-x.xml into the scratch directory and returns its bytes. If
// pdfdetach fails it returns an empty array, so a missing attachment fails any comparison with the
// expected XML.
QByteArray attachedXml(const QString &pdf, const QString &scratch)
{
    const QString extracted = scratch + QStringLiteral("extrait.xml");
    // Deletes a copy left by an earlier extraction in the same directory, so stale bytes cannot
    // match when this run writes nothing.
    QFile::remove(extracted);
    const ToolRun save = runTool(QStringLiteral("pdfdetach"),
        { QStringLiteral("-savefile"), QStringLiteral("factur-x.xml"), QStringLiteral("-o"), extracted,
            pdf });
    return save.exitCode == 0 ? readFile(extracted) : QByteArray();
}

} // namespace

namespace {
// The exact confirmation text recorded before draft number 12 is issued. Tests compare the
// recorded questions against it verbatim, so any wording change in the program must be made here
// too.
const QString issueQuestion = QStringLiteral("Émettre la facture n° 12 ? Une facture émise ne peut plus être "
                                             "modifiée ni supprimée ; une erreur se corrige par un avoir.");
} // namespace

// Each slot builds its own CompleteInvoiceApp and drives it by enqueuing answers (confirmAnswers,
// fileAnswers) before the click. It then compares what was recorded: questions, errors, messages,
// opened files and file dialogs.
class EInvoicePdfTest : public QObject {
    Q_OBJECT
private slots:
    void completeInvoiceIsFacturX();
    void quoteStaysPlain();
    void incompleteInvoiceAsks_data();
    void incompleteInvoiceAsks();
    void exportSavesWhereChosen_data();
    void exportSavesWhereChosen();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void controlCharacterInTheCompanyNameKeepsTheMetadata_data();
    void controlCharacterInTheCompanyNameKeepsTheMetadata();
};

void EInvoicePdfTest::completeInvoiceIsFacturX()
{
    CompleteInvoiceApp p;
    const qint64 id = p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    // Guards the premise: the fixture's data must leave no e-invoice field missing, otherwise the
    // Factur-X expectations below would not apply.
    QCOMPARE(missingForEInvoice(eInvoiceOf(readInvoiceRecord(p.app.db(), id))), QStringList());
    p.openOn(QStringLiteral("Facture 12"));
    // A draft's PDF is made once it is issued.
    p.app.ui().confirmAnswers.enqueue(true);

    // The single queued true answers the issue question. After it the PDF is expected to be
    // written and opened exactly once.
    QTest::mouseClick(child<QPushButton>(p.w(), "Button18"), Qt::LeftButton);

    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(p.app.ui().questions, QStringList { issueQuestion });
    QCOMPARE(p.app.ui().opened, QStringList { p.pdf(id) });
    // qpdf --check validates the file's structure; its output is printed if the check fails.
    const ToolRun check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), p.pdf(id) });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QCOMPARE(attachments(p.pdf(id)), QStringList { QStringLiteral("factur-x.xml") });
    QCOMPARE(attachedXml(p.pdf(id), p.app.dir()), facturXml(eInvoiceOf(readInvoiceRecord(p.app.db(), id))));
    const QByteArray bytes = readFile(p.pdf(id));
    // The two markers declare PDF/A-3 and the EN 16931 conformance level. They are looked for in
    // the raw file bytes.
    for (const QByteArray &xmp : { QByteArray("<pdfaid:part>3</pdfaid:part>"),
             QByteArray("<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>") })
        QVERIFY2(bytes.contains(xmp), xmp.constData());
    const ToolRun text = runTool(QStringLiteral("pdftotext"), { p.pdf(id), QStringLiteral("-") });
    // Checks that the characters &, < and > in the client's name come out as literal text on the
    // page rather than being lost as markup.
    QVERIFY2(text.output.contains(QStringLiteral("Martin & Fils <SAS>")), qPrintable(text.output));
}

void EInvoicePdfTest::quoteStaysPlain()
{
    CompleteInvoiceApp p;
    const qint64 id = p.addDocument(QStringLiteral("Devis 3"), 1, 3);
    p.openOn(QStringLiteral("Devis 3"));

    // Nothing is queued. The empty question list shows a quote asks nothing, not even the issue
    // question, and its PDF carries no attachment.
    QTest::mouseClick(child<QPushButton>(p.w(), "Button18"), Qt::LeftButton);

    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(p.app.ui().questions, QStringList());
    QCOMPARE(attachments(p.pdf(id)), QStringList());
}

void EInvoicePdfTest::incompleteInvoiceAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no: nothing written") << false;
    QTest::newRow("yes: the plain PDF") << true;
}

// Without the client's SIREN and e-mail the invoice is no valid e-invoice;
// the question names both and says what the plain PDF is.
void EInvoicePdfTest::incompleteInvoiceAsks()
{
    QFETCH(bool, answer);
    CompleteInvoiceApp p;
    // Blanking both fields makes the invoice incomplete in exactly two ways, which the question
    // must name.
    p.app.db().exec(QStringLiteral("UPDATE client SET siren = '', email = '' WHERE id = :I"), { p.client });
    const qint64 id = p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    p.openOn(QStringLiteral("Facture 12"));
    // A dummy earlier PDF at the output path shows whether declining leaves the existing file
    // untouched.
    writeFile(p.pdf(id), "%PDF-1.4 earlier");
    // Answers are consumed in the order questions appear: first the incomplete-invoice question,
    // then the issue question. With no, only the first is asked and the second queued answer goes
    // unused.
    p.app.ui().confirmAnswers.enqueue(answer);
    // Then the draft is issued.
    p.app.ui().confirmAnswers.enqueue(true);

    QTest::mouseClick(child<QPushButton>(p.w(), "Button18"), Qt::LeftButton);

    QCOMPARE(p.app.ui().errors, QStringList());
    // Tracing the rows: yes gives 2 questions (incomplete, then issue); no gives 1.
    QCOMPARE(p.app.ui().questions.size(), answer ? 2 : 1);
    if (answer)
        QCOMPARE(p.app.ui().questions.constLast(), issueQuestion);
    const QString question = p.app.ui().questions.constFirst();
    for (const QString &expected :
        { QStringLiteral("le SIREN du client"), QStringLiteral("l'adresse e-mail du client"),
            QStringLiteral("Ce PDF ne sera pas une facture électronique valide.") })
        QVERIFY2(question.contains(expected), qPrintable(question));
    if (answer) {
        QCOMPARE(p.app.ui().opened, QStringList { p.pdf(id) });
        // The placeholder must have been replaced by a real PDF, and that PDF has no factur-x.xml
        // attached.
        QVERIFY(readFile(p.pdf(id)) != "%PDF-1.4 earlier");
        QCOMPARE(attachments(p.pdf(id)), QStringList());
    } else {
        QCOMPARE(p.app.ui().opened, QStringList());
        QCOMPARE(readFile(p.pdf(id)), QByteArray("%PDF-1.4 earlier"));
    }
}

void EInvoicePdfTest::exportSavesWhereChosen_data()
{
    // The four columns list, per row, the chosen file, the document type, the expected message and
    // the issue answer.
    QTest::addColumn<QString>("fileName"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("issued"); // the user's answer to the issue question
    QTest::newRow("PDF") << QStringLiteral("facture.pdf") << false
                         << QStringLiteral("Facture électronique enregistrée !") << true;
    QTest::newRow("XML alone") << QStringLiteral("facture.XML") << false
                               << QStringLiteral("Facture électronique enregistrée !") << true;
    QTest::newRow("cancelled") << QString() << false << QString() << true;
    // A draft stays a draft, and nothing of it leaves the program.
    QTest::newRow("not issued") << QStringLiteral("facture.pdf") << false << QString() << false;
    QTest::newRow("a quote") << QStringLiteral("devis.pdf") << true
                             << QStringLiteral("Seule une facture a une facture électronique : un devis doit "
                                               "d'abord être transformé en facture.")
                             << false;
}

void EInvoicePdfTest::exportSavesWhereChosen()
{
    QFETCH(QString, fileName);
    QFETCH(bool, quote);
    QFETCH(QString, message);
    QFETCH(bool, issued);
    CompleteInvoiceApp p;
    // Type 1 makes a quote and 0 an invoice, both numbered 12, so the same open call works for
    // either.
    const qint64 id = p.addDocument(QStringLiteral("Document 12"), quote ? 1 : 0, 12);
    p.openOn(QStringLiteral("Document 12"));
    QTemporaryDir elsewhere;
    // An empty target queued as the file dialog's answer stands for a cancelled dialog.
    const QString target = fileName.isEmpty() ? QString() : elsewhere.filePath(fileName);
    p.app.ui().fileAnswers.enqueue(target);
    // The issue question comes before the file dialog. Declining it means no dialog opens, no PDF
    // is written and emise stays 0.
    p.app.ui().confirmAnswers.enqueue(issued);

    QTest::mouseClick(control<QPushButton>(&p.w(), "exportEInvoiceButton"), Qt::LeftButton);

    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(p.app.ui().questions, quote ? QStringList() : QStringList { issueQuestion });
    // Tracing the rows: "a quote" and "not issued" give 0 dialogs; "PDF", "XML alone" and
    // "cancelled" give 1.
    QCOMPARE(p.app.ui().fileDialogs.size(), quote || !issued ? 0 : 1);
    QCOMPARE(readDocument(p.app.db(), id).emise, issued ? 1 : 0);
    if (!issued)
        QVERIFY(!QFileInfo::exists(p.pdf(id)));
    QCOMPARE(p.app.ui().messages, message.isEmpty() ? QStringList() : QStringList { message });
    // Export never opens the saved file, unlike the PDF button.
    QCOMPARE(p.app.ui().opened, QStringList());
    const QByteArray xml = facturXml(eInvoiceOf(readInvoiceRecord(p.app.db(), id)));
    // The upper-case ".XML" row still expects the bare XML, not a PDF; any other name expects a
    // PDF whose attachment equals the XML.
    if (quote || fileName.isEmpty() || !issued)
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    else if (fileName.endsWith(QStringLiteral(".XML")))
        QCOMPARE(readFile(target), xml);
    else
        QCOMPARE(attachedXml(target, p.app.dir()), xml);
}

void EInvoicePdfTest::exportAsksBeforeReplacing_data()
{
    // The placeholder value selects the program's own converter script as the target instead of a
    // file in the temporary directory.
    QTest::addColumn<QString>("fileName"); // "@CONVERTER@": the converter itself
    QTest::addColumn<bool>("agreed");
    QTest::newRow("replaced") << QStringLiteral("facture.xml") << true;
    QTest::newRow("kept") << QStringLiteral("facture.xml") << false;
    QTest::newRow("PDF kept") << QStringLiteral("facture.pdf") << false;
    // Written over, the converter made no PDF any more.
    QTest::newRow("converter") << QStringLiteral("@CONVERTER@") << true;
}

void EInvoicePdfTest::exportAsksBeforeReplacing()
{
    QFETCH(QString, fileName);
    QFETCH(bool, agreed);
    CompleteInvoiceApp p;
    const qint64 id = p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    // Issuing first means the issue question is not asked, so the only question left is the one
    // about replacing.
    p.issue(id);
    p.openOn(QStringLiteral("Facture 12"));
    QTemporaryDir elsewhere;
    const bool converter = fileName == QLatin1String("@CONVERTER@");
    const QString target
        = converter ? p.app.dir() + QStringLiteral("html2pdf/lance.sh") : elsewhere.filePath(fileName);
    if (!converter)
        writeFile(target, "précédent");
    // For the converter this captures the script as it is, so the refusal can be shown to have
    // changed nothing.
    const QByteArray before = readFile(target);
    p.app.ui().fileAnswers.enqueue(target);
    p.app.ui().confirmAnswers.enqueue(agreed);

    QTest::mouseClick(control<QPushButton>(&p.w(), "exportEInvoiceButton"), Qt::LeftButton);

    if (converter) {
        QCOMPARE(p.app.ui().questions, QStringList());
        QCOMPARE(p.app.ui().errors.size(), 1);
        QVERIFY2(p.app.ui().errors.first().contains(QStringLiteral("fait partie des données de Korvane")),
            qPrintable(p.app.ui().errors.first()));
        QCOMPARE(readFile(target), before);
        return;
    }
    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(p.app.ui().questions,
        QStringList {
            QStringLiteral("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?").arg(target) });
    // The "replaced" row gets the bare XML. The declined rows keep the bytes written before,
    // including the .pdf one, which is not replaced by a PDF.
    QCOMPARE(readFile(target), agreed ? facturXml(eInvoiceOf(readInvoiceRecord(p.app.db(), id))) : before);
    QCOMPARE(p.app.ui().messages,
        agreed ? QStringList { QStringLiteral("Facture électronique enregistrée !") } : QStringList());
}

void EInvoicePdfTest::controlCharacterInTheCompanyNameKeepsTheMetadata_data()
{
    QTest::addColumn<QString>("nom");
    // Vertical tab and escape are control characters not allowed in XML 1.0 text, so either would
    // break the XMP packet if copied in as is.
    QTest::newRow("vertical tab") << QStringLiteral("Atelier\vDupont");
    QTest::newRow("escape") << QStringLiteral("Atelier\x1b Dupont");
}

// The converter copies the page's title, which holds the company's name,
// into the PDF's XMP metadata as it is: a control character there made that
// XML unreadable ("Les métadonnées XMP du PDF sont illisibles") and every
// complete invoice fail. Stored names are cleaned; the page's title is
// cleaned too, whatever name it is given.
void EInvoicePdfTest::controlCharacterInTheCompanyNameKeepsTheMetadata()
{
    QFETCH(QString, nom);
    CompleteInvoiceApp p;
    const qint64 id = p.addDocument(QStringLiteral("Facture 12"), 0, 12);
    // A heading built in memory rather than read from storage bypasses the cleaning of stored
    // names. Only the title's own cleaning can then keep the metadata readable.
    CompanyHeading heading;
    heading.nom_entreprise = nom;

    const InvoiceRecord record = readInvoiceRecord(p.app.db(), id);
    // Calls the generator directly with the Factur-X XML, skipping the UI, so no questions or
    // issuing are involved.
    const QString pdf = generateDocumentPdf(record, heading, p.app.dir(), {}, facturXml(eInvoiceOf(record)));

    QCOMPARE(attachments(pdf), QStringList { QStringLiteral("factur-x.xml") });
    const QByteArray bytes = readFile(pdf);
    // Both rows expect the text "Atelier " to follow the number right after a '>' character.
    // Together with the next check, this shows the control character does not reach the file in
    // the raw name.
    QVERIFY(bytes.contains(QStringLiteral(">Facture 12 – Atelier ").toUtf8()));
    QVERIFY(!bytes.contains(nom.toUtf8()));
}

QTEST_MAIN(EInvoicePdfTest)
#include "test_einvoice_pdf.moc"
