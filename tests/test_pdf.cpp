/*
 * Tests the line editor's PDF actions on an application folder built for each test: generating a
 * document's PDF through the converter script under html2pdf, attaching a chosen PDF, opening the
 * stored one, and the process and desktop helpers behind them. PdfApp adds a company and a client,
 * inserts invoices straight into the database, opens the editor on one and queues the
 * confirmations it will be asked. Each test then clicks Button16, Button17 or Button18 and reads
 * what the recording UI kept (errors, messages, questions, opened files, busy texts) and the PDF
 * folder, where each document's PDF is named by its id. Several tests overwrite the converter with
 * scripts that fail, hang or are killed, and the unix-only tests check that no process started by
 * it outlives the run.
 */
#include "AppFixture.h"
#include "FaultKit.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "domain/Amounts.h"
#include "main/gui/Controls.h"
#include "main/gui/DesktopOpen.h"
#include "output/PdfStore.h"
#include "output/Process.h"
#include "storage/Conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <cmath>

#include <signal.h>
#endif

namespace {

// Replaces the converter with a script of the test's own.
void writeConverter(const QString &dir, const QByteArray &body)
{
    // dir must end with a separator, as every caller's does, since the script path is built by
    // plain concatenation.
    const QString script = dir + QStringLiteral("html2pdf/lance.sh");
    // The header sets $here to the script's own folder, so each body reads the rendered page and
    // writes facture.pdf beside it, whatever the working folder is.
    writeFile(script, "#!/bin/bash\nhere=\"$(dirname \"$0\")\"\n" + body);
    // Execute bits are added to those writeFile left, so the script can be run directly.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// A converter that does its job quickly, without WeasyPrint.
const QByteArray fakeGenerated = "%PDF-1.4 generated";
void writeFakeConverter(const QString &dir)
{
    // Exits 9 when facture_devis.html is missing, so a generation that skipped rendering the page
    // fails instead of passing; otherwise it writes fakeGenerated into facture.pdf, which the
    // tests then expect as the document's PDF.
    writeConverter(dir,
        "test -f \"$here/facture_devis.html\" || exit 9\n"
        "printf '%s' '"
            + fakeGenerated + "' > \"$here/facture.pdf\"\n");
}

// The text of a PDF, pages separated by form feeds.
QString pdfText(const QString &pdf)
{
    QProcess pdftotext;
    // -layout keeps columns side by side, so amounts stay on the lines of their labels; "-" sends
    // the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // A run that fails or lasts beyond a minute gives an empty string, which
    // converterTurnsTheDocumentIntoItsPdf refuses first.
    if (!pdftotext.waitForFinished(60 * 1000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// One invoice line as the tests insert it: quantite is a plain count and prix_unitaire is in
// cents, as the expected total divides it by 100.
struct Line {
    QString reference;
    QString description;
    int quantite;
    int prix_unitaire;
};

// An application folder with the converter installed and the company Acme,
// whose details make up the page's heading, and its client Dupont.
class PdfApp {
public:
    // beforeDocuments runs once the company and client exist and before any invoice, so a test can
    // prepare the database, as the sqlite_sequence row that fixes the next invoice id does.
    explicit PdfApp(
        const std::function<void(AppFixture &)> &beforeDocuments = {}, const QString &folderName = QString())
        : app({}, folderName)
    {
        // Installed before any document, so a test may then overwrite lance.sh with its own
        // script.
        installConverter(app.dir());
        const int company = app.addCompany(QStringLiteral("Acme Plomberie"));
        // Address lines are parted by \r\n; the generation test looks for the second line alone,
        // "75011 Paris".
        app.db().exec(
            QStringLiteral("UPDATE entreprise SET adresse = :A, telephone = :T, email = :E, siret = :S, "
                           "siren = :N, forme = :F, tva = 1 WHERE id = :I"),
            { QStringLiteral("12 rue des Lilas\r\n75011 Paris"), QStringLiteral("01 23 45 67 89"),
                QStringLiteral("contact@acme.example"), QStringLiteral("12345678900011"),
                QStringLiteral("123456789"), QStringLiteral("SARL"), company });
        // Every mention an invoice needs, so that no question comes first.
        app.db().exec(
            QStringLiteral("UPDATE entreprise SET tva_intracommunautaire = 'FR32123456789' WHERE id = :I"),
            { company });
        // The SIREN is set so that a professional client lacks no mention; removing it is what the
        // "SIREN of a professional client" row tests.
        app.db().exec(
            QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise, siren) "
                           "VALUES (:I, :N, :A, :U, :E, '552100554')"),
            { QStringLiteral("DUP"), QStringLiteral("Jérôme Dupont"),
                QStringLiteral("3 place Bellecour\r\n69002 Lyon"), 7, company });
        // Read back by identifiant because the insert leaves the id to the database;
        // incompleteInvoiceAsksFirst binds it as :L.
        client = app.db().scalarInt(
            QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { QStringLiteral("DUP") });
        m_company = company;
        if (beforeDocuments)
            beforeDocuments(app);
    }

    // Adds an invoice with its lines; the workspace is opened on it later.
    int addInvoice(const QString &nom, const QList<Line> &lines, int deja_paye = 0)
    {
        // Every invoice shares the number 31, the dates 2024-03-15 and 2024-04-14 and a nature,
        // which complete its mentions. deja_paye is in cents: 5000 prints as 50,00 €.
        app.db().exec(
            QStringLiteral(
                "INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                "infos_complementaires, entreprise, deja_paye, date_echeance, nature) "
                "VALUES (:N, 0, :M, 1, 31, :D, :C, :X, :E, :P, '2024-04-14', 'Prestation de services')"),
            { nom, QStringLiteral("TVA 20 % incluse"), QStringLiteral("2024-03-15"), client,
                QStringLiteral("Chantier rue Pasteur"), m_company, deja_paye });
        // Found by name, so the names within one test must differ.
        const int id
            = app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
        // ordre counts from 1 in the list's order: the third line gets 3.
        int ordre = 0;
        for (const Line &line : lines)
            app.db().exec(
                QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                               "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
                { id, line.reference, line.description, line.quantite, line.prix_unitaire, ++ordre });
        return id;
    }

    // Opens the company and picks the document in the line editor's chooser.
    void openOn(const QString &nom)
    {
        // Emitting activated with the current index loads the picked document as a user's choice
        // would; the id test then finds it in state.id_facture_devis.
        app.open(QStringLiteral("Acme Plomberie"));
        QVERIFY(child<PickList>(w(), "ComboBox5")->selectFirstEqual(nom));
        emit child<PickList>(w(), "ComboBox5")->activated(child<PickList>(w(), "ComboBox5")->currentIndex());
        // Drops what opening recorded, so each test's checks see only what its own clicks produce.
        app.ui().reset();
        // These invoices lack what an electronic invoice needs: their plain
        // PDF is asked for when the program offers it, and the draft is
        // issued to be handed out.
        app.ui().confirmAnswers.enqueue(true);
        // A test wanting other answers clears this queue first, as incompleteInvoiceAsksFirst
        // does.
        app.ui().confirmAnswers.enqueue(true);
    }

    TForm2 &w() { return app.form2(); }
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The stored PDF of a document is named by its id: PDF/17.pdf for id 17.
    QString pdf(int id) const { return pdfPath(app.dir(), id); }

    AppFixture app;
    // Id of the client DUP, bound as :L in incompleteInvoiceAsksFirst.
    int client = 0;

private:
    int m_company = 0;
};

#ifdef Q_OS_UNIX
// True while the process runs; a zombie waiting for its parent's reaping
// has ended.
bool processRuns(qint64 pid)
{
    // Signal 0 sends nothing: it only tells whether the pid exists and may be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // In /proc/<pid>/stat the state letter comes one blank after the ')' closing the command name;
    // searching from the end copes with names holding ')'. 'Z' marks a zombie, and a stat with no
    // ')' counts as running.
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}
#endif

} // namespace

class PdfTest : public QObject {
    Q_OBJECT
private slots:
    // Some tests cut the wait to one second to reach time-outs quickly; two minutes are set back
    // after each test, so the next real conversion has time.
    void cleanup() { setProcessWaitLimit(2 * 60 * 1000); }

    void converterTurnsTheDocumentIntoItsPdf_data();
    void converterTurnsTheDocumentIntoItsPdf();
    void failedConversionKeepsTheEarlierPdf_data();
    void failedConversionKeepsTheEarlierPdf();
    void hungConverterIsKilledWithWhatItStarted();
    void converterDiesWithKorvane();
    void generatedPdfTakesTheDocumentIdAndReplacesTheAttachedOne();
    void attach_data();
    void attach();
    void openPdf();
    void openFailureSaysWhereTheFileIs_data();
    void openFailureSaysWhereTheFileIs();
    void desktopOpenTellsWhetherAProgramTookTheFile_data();
    void desktopOpenTellsWhetherAProgramTookTheFile();
    void programGetsItsArgumentsAsTheyAre();
    void missingProgramIsNotStarted();
    void incompleteInvoiceAsksFirst_data();
    void incompleteInvoiceAsksFirst();
};

void PdfTest::converterTurnsTheDocumentIntoItsPdf_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("severalPages");
    QTest::addColumn<QString>("folderName"); // "" for a plain one
    QTest::newRow("three lines") << 3 << false << QString();
    QTest::newRow("sixty lines") << 60 << true << QString();
    // Quotes, an apostrophe and a double blank in the folder's name check that paths reach the
    // converter whole.
    QTest::newRow("quotes and blanks in the folder")
        << 3 << false << QStringLiteral("un \"dossier\"  d'essai");
}

// The real converter, on a page rendered from the database.
void PdfTest::converterTurnsTheDocumentIntoItsPdf()
{
    QFETCH(int, lineCount);
    QFETCH(bool, severalPages);
    QFETCH(QString, folderName);
    PdfApp p({}, folderName);
    QVERIFY(p.app.dir().contains(folderName));
    QList<Line> lines;
    // References run REF-001 onwards, quantities cycle 2, 3, 4, 1 and prices climb 37 cents from
    // 10,37 €, so each line's amount differs.
    for (int i = 1; i <= lineCount; ++i)
        lines.append({ QStringLiteral("REF-%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("Tête-%1").arg(i), i % 4 + 1, 1000 + i * 37 });
    const int id = p.addInvoice(QStringLiteral("Facture chantier"), lines, 5000);
    p.openOn(QStringLiteral("Facture chantier"));
    // An earlier PDF is put in place first so the checks below prove it was replaced.
    writeFile(p.pdf(id), "%PDF-1.4 earlier");

    p.click(child<QPushButton>(p.w(), "Button18"));

    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(p.app.ui().messages, QStringList());
    QCOMPARE(p.app.ui().opened, QStringList { p.pdf(id) });
    // One busy text and a depth back to 0 show the wait indicator was shown once and closed.
    QCOMPARE(p.app.ui().busyTexts, QStringList { QStringLiteral("Génération du PDF…") });
    QCOMPARE(p.app.ui().busyDepth, 0);
    QVERIFY(readFile(p.pdf(id)).startsWith("%PDF-"));
    QVERIFY(readFile(p.pdf(id)) != "%PDF-1.4 earlier");

    QString text = pdfText(p.pdf(id));
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    // pdftotext ends each page with a form feed, so more than one means several pages: sixty lines
    // must spill over, three must not.
    QCOMPARE(text.count(QLatin1Char('\f')) > 1, severalPages);
    for (const QString &expected : { QStringLiteral("Acme Plomberie"), QStringLiteral("75011 Paris"),
             QStringLiteral("contact@acme.example"), QStringLiteral("Jérôme Dupont"),
             QStringLiteral("3 place Bellecour"), QStringLiteral("Chantier rue Pasteur"),
             QStringLiteral("Facture"), QStringLiteral("15/03/2024"), QStringLiteral("SIREN : 123456789") })
        QVERIFY2(text.contains(expected), qPrintable(expected));

    double total = 0;
    for (const Line &line : std::as_const(lines)) {
        QVERIFY2(text.contains(line.reference), qPrintable(line.reference));
        QVERIFY2(text.contains(line.description), qPrintable(line.description));
        // Computed in euros: the first line gives 2 × 10,37 = 20,74.
        total += line.quantite * (line.prix_unitaire / 100.0);
    }
    // The amounts are printed through the page's "&euro;" entity, their
    // thousands parted by a narrow no-break space, read here as a blank.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    // Built with the same grouping as the page and its narrow space turned into a blank, as in the
    // text.
    const auto amount = [](double euros) {
        return groupedCentsText(std::llround(euros * 100)).replace(QChar(0x202F), QLatin1Char(' '))
            + QStringLiteral(" €");
    };
    // Prices are taken before VAT: for a total of 100 € the page must show 100, 20 of VAT, 120,
    // the 50 already paid and 70 to pay.
    for (const QString &expected :
        { amount(total), amount(total * 0.2), amount(total * 1.2), amount(50.0), amount(total * 1.2 - 50.0) })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString &expected : { QStringLiteral("Total HT"), QStringLiteral("Total TTC"),
             QStringLiteral("Déjà payé"), QStringLiteral("À payer") })
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void PdfTest::failedConversionKeepsTheEarlierPdf_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("removeScript");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("lastWords");

    // Every converter here may find a facture.pdf from an earlier run.
    QTest::newRow("writes nothing") << QByteArray(
        "echo 'début' >&2\necho 'pas de sortie demandée' >&2\nexit 0\n")
                                    << false << QStringLiteral("aucun fichier")
                                    << QStringLiteral("pas de sortie demandée");
    // The partial file it writes must not replace the stored PDF.
    QTest::newRow("fails after writing")
        << QByteArray("printf '%%PDF-1.4 partial' > \"$here/facture.pdf\"\necho 'étape 1' >&2\n"
                      "echo 'erreur fatale : police introuvable' >&2\nexit 3\n")
        << false << QStringLiteral("code de sortie 3")
        << QStringLiteral("erreur fatale : police introuvable");
    QTest::newRow("killed by a signal") << QByteArray("echo 'arrêt' >&2\nkill -KILL $$\n") << false
                                        << QStringLiteral("arrêté brutalement") << QStringLiteral("arrêt");
    // Outlasts the one-second wait set in the test, so the run is stopped.
    QTest::newRow("hangs") << QByteArray("echo 'en attente du réseau' >&2\nsleep 600\n") << false
                           << QStringLiteral("il a été arrêté") << QStringLiteral("en attente du réseau");
    // With no script at all the launch fails, and the error ends with the system's message.
    QTest::newRow("cannot start") << QByteArray() << true << QStringLiteral("n'a pas pu être lancé")
                                  << QStringLiteral("No such file or directory");
}

void PdfTest::failedConversionKeepsTheEarlierPdf()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, removeScript);
    QFETCH(QString, reason);
    QFETCH(QString, lastWords);
    PdfApp p;
    const int id
        = p.addInvoice(QStringLiteral("F1"), { { QStringLiteral("A"), QStringLiteral("B"), 1, 100 } });
    p.openOn(QStringLiteral("F1"));
    writeFile(p.pdf(id), "%PDF-1.4 earlier");
    // A facture.pdf left by an earlier run must not be taken for this run's output; without it
    // "writes nothing" could pass.
    writeFile(p.app.dir() + QStringLiteral("html2pdf/facture.pdf"), "%PDF-1.4 from an earlier run");
    if (removeScript)
        QVERIFY(QFile::remove(p.app.dir() + QStringLiteral("html2pdf/lance.sh")));
    else
        writeConverter(p.app.dir(), script);
    setProcessWaitLimit(1000);

    p.click(child<QPushButton>(p.w(), "Button18"));

    QCOMPARE(p.app.ui().errors.size(), 1);
    const QString error = p.app.ui().errors.constFirst();
    QVERIFY2(error.startsWith(QStringLiteral("Le PDF n'a pas été généré : ")), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The error ends with the converter's last line on standard error, with or without a closing
    // full stop.
    QVERIFY2(error.endsWith(lastWords) || error.endsWith(lastWords + QLatin1Char('.')), qPrintable(error));
    QCOMPARE(p.app.ui().messages, QStringList());
    QCOMPARE(p.app.ui().opened, QStringList());
    QCOMPARE(p.app.ui().busyDepth, 0);
    QCOMPARE(readFile(p.pdf(id)), QByteArray("%PDF-1.4 earlier"));
    // Only the document's own PDF remains: no partial or temporary file is left in the PDF folder.
    QCOMPARE(QDir(p.app.dir() + QStringLiteral("PDF")).entryList(QDir::Files),
        QStringList { QStringLiteral("%1.pdf").arg(id) });
}

void PdfTest::hungConverterIsKilledWithWhatItStarted()
{
#ifndef Q_OS_UNIX
    QSKIP("process groups are a unix notion");
#else
    PdfApp p;
    // One line, as a complete invoice has: no question comes first.
    p.addInvoice(QStringLiteral("F1"), { { QStringLiteral("A"), QStringLiteral("B"), 1, 100 } });
    p.openOn(QStringLiteral("F1"));
    const QString pidFile = p.app.dir() + QStringLiteral("sleeper.pid");
    // The script starts a sleep in the background, records its pid beside the application folder
    // and waits; the sleep ends only if what the script started is killed along with it.
    writeConverter(p.app.dir(), "sleep 600 &\necho $! > \"$here/../sleeper.pid\"\nwait\n");
    setProcessWaitLimit(1000);

    p.click(child<QPushButton>(p.w(), "Button18"));

    QCOMPARE(p.app.ui().errors.size(), 1);
    QVERIFY(p.app.ui().errors.constFirst().contains(QStringLiteral("il a été arrêté")));
    // The pid file is written before the script hangs, so it is complete once the click returns.
    const qint64 sleeper = readFile(pidFile).trimmed().toLongLong();
    QVERIFY(sleeper > 0);
    // Polls, since the sleep may end and be reaped after the click has returned.
    QTRY_VERIFY(!processRuns(sleeper));
#endif
}

// Korvane killed while the real converter script runs takes the script and
// WeasyPrint with it.
void PdfTest::converterDiesWithKorvane()
{
#ifndef Q_OS_LINUX
    QSKIP("the parent's death signal is a Linux notion");
#else
    QTemporaryDir folder;
    const QString dir = folder.path() + QLatin1Char('/');
    faultkit::buildDataSet(dir, 0);
    installConverter(dir);
    // A WeasyPrint that tells who it is and who started it, then never ends.
    const QString pids = dir + QStringLiteral("weasyprint.pids");
    // A weasyprint put first on PATH writes its own pid and its parent's, the converter script's,
    // then exec keeps that pid while it sleeps.
    writeFile(dir + QStringLiteral("bin/weasyprint"),
        "#!/bin/bash\necho \"$$ $PPID\" > \"$WEASYPRINT_PIDS\"\nexec sleep 600\n");
    QFile::setPermissions(
        dir + QStringLiteral("bin/weasyprint"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    QProcess korvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("PATH"), dir + QStringLiteral("bin:") + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("WEASYPRINT_PIDS"), pids);
    korvane.setProcessEnvironment(environment);
    // The executable named at build time is started with "generate" on the folder, and the
    // environment set above leads its converter to this weasyprint.
    korvane.start(QStringLiteral(KORVANE_FAULT_CHILD), { QStringLiteral("generate"), dir });
    QVERIFY(korvane.waitForStarted());
    qint64 weasyprint = 0;
    qint64 script = 0;
    // On leaving, whatever failed, each known pid is killed so no sleeper remains; zeros are
    // skipped, since kill on pid 0 would signal the whole process group.
    const auto noneLeft = qScopeGuard([&] {
        for (const qint64 pid : { korvane.processId(), script, weasyprint })
            if (pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    // The line ends with a newline only once echo is done, so a half-written file is never parsed.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(pids).endsWith('\n'), 60 * 1000);
    const QList<QByteArray> started = readFile(pids).trimmed().split(' ');
    QCOMPARE(started.size(), 2);
    weasyprint = started.at(0).toLongLong();
    script = started.at(1).toLongLong();
    QVERIFY(processRuns(weasyprint));
    QVERIFY(processRuns(script));

    ::kill(static_cast<pid_t>(korvane.processId()), SIGKILL);
    QVERIFY(korvane.waitForFinished());

    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(script), 10 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(weasyprint), 10 * 1000);
#endif
}

// The document with id 17 has the PDF 17.pdf, whatever its name; generating
// replaces the PDF attached before.
void PdfTest::generatedPdfTakesTheDocumentIdAndReplacesTheAttachedOne()
{
    PdfApp p([](AppFixture &app) {
        // With the sequence at 16, the next invoice gets id 17, whatever its name.
        app.db().exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:N, :S)"),
            { QStringLiteral("facture_devis"), 16 });
    });
    const int id = p.addInvoice(
        QStringLiteral("Facture 2024-007"), { { QStringLiteral("A"), QStringLiteral("B"), 1, 100 } });
    QCOMPARE(id, 17);
    p.openOn(QStringLiteral("Facture 2024-007"));
    QCOMPARE(p.w().state.id_facture_devis, 17);
    writeFakeConverter(p.app.dir());
    const QString chosen = p.app.dir() + QStringLiteral("elsewhere/attached.pdf");
    writeFile(chosen, "%PDF-1.4 attached");

    p.app.ui().fileAnswers.enqueue(chosen);
    // Button16 attaches the answered file: it is copied to PDF/17.pdf.
    p.click(child<QPushButton>(p.w(), "Button16"));
    QCOMPARE(readFile(p.app.dir() + QStringLiteral("PDF/17.pdf")), QByteArray("%PDF-1.4 attached"));

    p.click(child<QPushButton>(p.w(), "Button18"));

    QCOMPARE(p.app.ui().errors, QStringList());
    QCOMPARE(readFile(p.app.dir() + QStringLiteral("PDF/17.pdf")), fakeGenerated);
    QCOMPARE(p.app.ui().opened, QStringList { p.app.dir() + QStringLiteral("PDF/17.pdf") });
    // Generating left no other file beside 17.pdf.
    QCOMPARE(QDir(p.app.dir() + QStringLiteral("PDF")).entryList(QDir::Files),
        QStringList { QStringLiteral("17.pdf") });
    // The chosen file itself is untouched: attaching copied it.
    QCOMPARE(readFile(chosen), QByteArray("%PDF-1.4 attached"));
}

void PdfTest::attach_data()
{
    QTest::addColumn<QString>("answer"); // relative to the application folder; "" cancels
    QTest::addColumn<bool>("withPdfFolder");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("errors");

    const QStringList saved { QStringLiteral("Enregistré !") };
    QTest::newRow("chosen file") << QStringLiteral("in/choisi.pdf") << true << QByteArray("%PDF-1.4 chosen")
                                 << saved << 0;
    // The PDF folder is removed first, so attaching must create it.
    QTest::newRow("PDF folder missing")
        << QStringLiteral("in/choisi.pdf") << false << QByteArray("%PDF-1.4 chosen") << saved << 0;
    // An empty answer cancels: the earlier PDF stays and nothing is said.
    QTest::newRow("cancelled") << QString() << true << QByteArray("%PDF-1.4 earlier") << QStringList() << 0;
    // A file that does not exist gives one error and leaves the earlier PDF in place.
    QTest::newRow("no such file") << QStringLiteral("in/absent.pdf") << true << QByteArray("%PDF-1.4 earlier")
                                  << QStringList() << 1;
}

void PdfTest::attach()
{
    QFETCH(QString, answer);
    QFETCH(bool, withPdfFolder);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, messages);
    QFETCH(int, errors);
    PdfApp p;
    const int id = p.addInvoice(QStringLiteral("F1"), {});
    p.openOn(QStringLiteral("F1"));
    writeFile(p.app.dir() + QStringLiteral("in/choisi.pdf"), "%PDF-1.4 chosen");
    if (withPdfFolder)
        writeFile(p.pdf(id), "%PDF-1.4 earlier");
    else
        QVERIFY(QDir(p.app.dir() + QStringLiteral("PDF")).removeRecursively());

    // Answers are relative to the application folder; an empty one is passed as a null string,
    // which cancels.
    p.app.ui().fileAnswers.enqueue(answer.isEmpty() ? QString() : p.app.dir() + answer);
    p.click(child<QPushButton>(p.w(), "Button16"));

    QCOMPARE(p.app.ui().fileDialogs.size(), 1);
    const FileDialogOptions dialog = p.app.ui().fileDialogs.constFirst();
    QCOMPARE(dialog.initialName, QString());
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("pdf"));
    // The filter is written as a label and a pattern parted by '|'.
    QCOMPARE(dialog.filter, QStringLiteral("Fichier PDF|*.pdf"));
    QCOMPARE(readFile(p.pdf(id)), stored);
    QCOMPARE(p.app.ui().messages, messages);
    QCOMPARE(p.app.ui().errors.size(), errors);
    QCOMPARE(p.app.ui().opened, QStringList());
}

void PdfTest::openPdf()
{
    PdfApp p;
    const int id = p.addInvoice(QStringLiteral("F1"), {});
    p.openOn(QStringLiteral("F1"));

    // Button17 opens the stored PDF; with none, a message is shown instead.
    p.click(child<QPushButton>(p.w(), "Button17"));
    QCOMPARE(p.app.ui().messages, QStringList { QStringLiteral("Aucun PDF pour ce document !") });
    QCOMPARE(p.app.ui().opened, QStringList());

    // Cleared so the second click's outcome is read alone.
    p.app.ui().reset();
    writeFile(p.pdf(id), "%PDF-1.4 mine");
    p.click(child<QPushButton>(p.w(), "Button17"));
    QCOMPARE(p.app.ui().messages, QStringList());
    QCOMPARE(p.app.ui().opened, QStringList { p.pdf(id) });
}

void PdfTest::openFailureSaysWhereTheFileIs_data()
{
    QTest::addColumn<bool>("generate"); // else the PDF in place is opened
    QTest::addColumn<bool>("viewer");
    QTest::newRow("open, viewer") << false << true;
    QTest::newRow("open, no viewer") << false << false;
    QTest::newRow("generate, viewer") << true << true;
    QTest::newRow("generate, no viewer") << true << false;
}

void PdfTest::openFailureSaysWhereTheFileIs()
{
    QFETCH(bool, generate);
    QFETCH(bool, viewer);
    PdfApp p;
    const int id = p.addInvoice(QStringLiteral("F1"), {});
    p.openOn(QStringLiteral("F1"));
    if (generate)
        writeFakeConverter(p.app.dir());
    else
        writeFile(p.pdf(id), "%PDF-1.4 mine");
    // Tells the recording UI whether opening on the desktop succeeds.
    p.app.ui().desktopOpens = viewer;

    p.click(generate ? child<QPushButton>(p.w(), "Button18") : child<QPushButton>(p.w(), "Button17"));
    QCOMPARE(p.app.ui().errors, QStringList());
    // Opening is tried in every case; only its failure adds a message.
    QCOMPARE(p.app.ui().opened, QStringList { p.pdf(id) });
    // The message ends with the file's path in native separators, so the user can find it by hand.
    const QString failure = QStringLiteral("Impossible d'ouvrir le PDF : aucun programme n'est installé pour "
                                           "afficher les fichiers PDF.\r\nLe fichier est ici : ")
        + QDir::toNativeSeparators(p.pdf(id));
    QCOMPARE(p.app.ui().messages, viewer ? QStringList() : QStringList { failure });
}

void PdfTest::desktopOpenTellsWhetherAProgramTookTheFile_data()
{
    QTest::addColumn<QByteArray>("launcher"); // what the stand-in for xdg-open does
    QTest::addColumn<bool>("taken");
    QTest::newRow("opened") << QByteArray("exit 0") << true;
    QTest::newRow("no program for the type") << QByteArray("exit 3") << false;
    QTest::newRow("program failed") << QByteArray("exit 4") << false;
    QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
    // The viewer runs in the launcher's foreground until it is closed.
    QTest::newRow("viewer in the foreground") << QByteArray("sleep 2") << true;
}

void PdfTest::desktopOpenTellsWhetherAProgramTookTheFile()
{
    QFETCH(QByteArray, launcher);
    QFETCH(bool, taken);
    using namespace std::chrono_literals;

    QTemporaryDir bin;
    const QString arguments = bin.path() + QStringLiteral("/arguments");
    const QString stand_in = bin.path() + QStringLiteral("/xdg-open");
    // The script writes each argument in brackets, then acts as the row says; one bracket pair
    // shows the path arrived as a single argument, blanks and quotes included.
    writeFile(stand_in, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + arguments.toUtf8() + "'\n" + launcher + "\n");
    QFile::setPermissions(stand_in, QFile::permissions(stand_in) | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put first on PATH so this xdg-open is the one found; the guard sets PATH back on leaving.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

    const QString pdf = bin.path() + QStringLiteral("/un dossier/l'offre \"2\" à Noël.pdf");
    // Within 500 ms an exit status decides, 0 alone meaning taken; a launcher still running then
    // counts as taken, as the "sleep 2" row shows.
    QCOMPARE(openOnDesktop(pdf, 500ms), taken);
    QCOMPARE(readFile(arguments), '[' + pdf.toUtf8() + ']');
    // The launcher is reaped once it ends, however long it runs.
    QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QProcess *>().isEmpty(), 10 * 1000);
}

// The program and its arguments reach it as they are, whatever quotes and
// blanks they hold.
void PdfTest::programGetsItsArgumentsAsTheyAre()
{
    QTemporaryDir folder;
    const QString script = folder.path() + QStringLiteral("/un \"dossier\" d'essai/lance moi.sh");
    // Writes each argument in brackets, then the working folder, then a line on standard error,
    // and exits 4.
    writeFile(script, "#!/bin/bash\nprintf '[%s]' \"$@\"\necho\npwd\necho 'dernier mot' >&2\nexit 4\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    ProcessOutcome run;
    // The result tells whether the program started, not whether it succeeded: exit 4 still gives
    // true.
    QVERIFY(LanceAppliAttenteFin(script,
        { QStringLiteral("un"), QStringLiteral("\"deux\" trois"), QStringLiteral("l'autre"), QString() },
        false, &run));

    QVERIFY(run.started);
    QVERIFY(!run.timedOut);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 4);
    QVERIFY(!run.succeeded());
    // The three last lines: the arguments, the empty fourth as [], the working folder, which is
    // the test's own, and the error line.
    QCOMPARE(run.lastLines(3),
        QStringLiteral("[un][\"deux\" trois][l'autre][]\n") + QDir::currentPath()
            + QStringLiteral("\ndernier mot"));
}

void PdfTest::missingProgramIsNotStarted()
{
    QTemporaryDir folder;
    ProcessOutcome run;
    QVERIFY(!LanceAppliAttenteFin(folder.path() + QStringLiteral("/absent/lance.sh"), {}, false, &run));
    QVERIFY(!run.started);
    QVERIFY(!run.startError.isEmpty());
    // An empty program path is refused too, with no outcome asked for.
    QVERIFY(!LanceAppliAttenteFin(QString(), {}, false));
}

void PdfTest::incompleteInvoiceAsksFirst_data()
{
    QTest::addColumn<QString>("change"); // a statement taking :C (company), :L (client), :D (document)
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("answer");

    const auto row
        = [](const char *name, const char *change, const QStringList &missing, bool answer = false) {
              QTest::newRow(name) << QString::fromUtf8(change) << missing << answer;
          };
    row("company SIREN", "UPDATE entreprise SET siren = '12345' WHERE id = :C",
        { QStringLiteral("le SIREN de l'entreprise (9 chiffres)") });
    row("company address", "UPDATE entreprise SET adresse = '12 rue des Lilas' WHERE id = :C",
        { QStringLiteral("l'adresse de l'entreprise (code postal et ville)") });
    row("legal form", "UPDATE entreprise SET forme = ' ' WHERE id = :C",
        { QStringLiteral("la forme juridique de l'entreprise") });
    row("VAT number of a company charging VAT",
        "UPDATE entreprise SET tva_intracommunautaire = '' WHERE id = :C",
        { QStringLiteral("le numéro de TVA intracommunautaire de l'entreprise") });
    row("client name", "UPDATE client SET nom = '' WHERE id = :L", { QStringLiteral("le nom du client") });
    row("client address", "UPDATE client SET adresse = '' WHERE id = :L",
        { QStringLiteral("l'adresse du client (code postal et ville)") });
    row("SIREN of a professional client", "UPDATE client SET siren = NULL WHERE id = :L",
        { QStringLiteral("le SIREN du client (9 chiffres)") });
    row("due date", "UPDATE facture_devis SET date_echeance = '' WHERE id = :D",
        { QStringLiteral("la date d'échéance") });
    row("nature of the operation", "UPDATE facture_devis SET nature = '' WHERE id = :D",
        { QStringLiteral("la nature de l'opération (biens, services ou les deux)") });
    row("lines", "DELETE FROM ligne_facture_devis WHERE facture_devis = :D",
        { QStringLiteral("au moins une ligne") });
    // Missing mentions come in a fixed order, not the order the columns were changed: name, SIREN,
    // then address.
    row("several at once, in order", "UPDATE client SET nom = '', adresse = '', siren = NULL WHERE id = :L",
        { QStringLiteral("le nom du client"), QStringLiteral("le SIREN du client (9 chiffres)"),
            QStringLiteral("l'adresse du client (code postal et ville)") });
    // Answered yes, so the PDF is made despite the missing due date.
    row("generated anyway", "UPDATE facture_devis SET date_echeance = NULL WHERE id = :D",
        { QStringLiteral("la date d'échéance") }, true);
    // What a consumer or a company without VAT does not need.
    row("consumer without SIREN", "UPDATE client SET siren = NULL, professionnel = 0 WHERE id = :L", {},
        true);
    // Two statements parted by "; ", split and run one by one in the test.
    row("company without VAT",
        "UPDATE entreprise SET tva_intracommunautaire = '' WHERE id = :C; "
        "UPDATE facture_devis SET tva = 0 WHERE id = :D",
        {}, true);
    // A quote is not checked: no question and the PDF is made.
    row("quote", "UPDATE facture_devis SET est_devis = 1, date_echeance = NULL WHERE id = :D", {}, true);
}

void PdfTest::incompleteInvoiceAsksFirst()
{
    QFETCH(QString, change);
    QFETCH(QStringList, missing);
    QFETCH(bool, answer);

    PdfApp p;
    const int id
        = p.addInvoice(QStringLiteral("F1"), { { QStringLiteral("A"), QStringLiteral("B"), 1, 100 } });
    const int company
        = p.app.db().scalarInt(QStringLiteral("SELECT entreprise FROM facture_devis WHERE id = :I"), { id });
    const QList<std::pair<QString, int>> names { { QStringLiteral(":C"), company },
        { QStringLiteral(":L"), p.client }, { QStringLiteral(":D"), id } };
    // Each statement gets the values of the placeholders it holds, in the order :C, :L, :D, so a
    // statement with several must name them in that order.
    for (const QString &statement : change.split(QStringLiteral("; "))) {
        QVariantList values;
        for (const auto &[name, value] : names) {
            if (statement.contains(name))
                values << value;
        }
        p.app.db().exec(statement, values);
    }
    p.openOn(QStringLiteral("F1"));
    writeFakeConverter(p.app.dir());
    // Taken before the click, so a refused generation can be shown to change nothing in the data
    // set.
    const DataSetSnapshot before = dataSetSnapshot(p.app.dir());
    // Drops the two answers openOn queued: the first answer now goes to the missing-mentions
    // question.
    p.app.ui().confirmAnswers.clear();
    p.app.ui().confirmAnswers.enqueue(answer);
    // Then the draft is issued.
    p.app.ui().confirmAnswers.enqueue(true);

    p.click(child<QPushButton>(p.w(), "Button18"));

    QCOMPARE(p.app.ui().errors, QStringList());
    // A quote is not checked. The invoices here make no valid electronic
    // invoice either (no client e-mail, no payment texts): after the missing
    // mentions, in their order, the question lists what the e-invoice lacks
    // and says what the PDF will be.
    const bool quote = change.contains(QStringLiteral("est_devis = 1"));
    if (quote) {
        QCOMPARE(p.app.ui().questions, QStringList());
    } else {
        // After a yes, a second question issues the draft; after a no nothing follows.
        QCOMPARE(p.app.ui().questions.size(), answer ? 2 : 1);
        if (answer)
            QVERIFY(p.app.ui().questions.constLast().startsWith(QStringLiteral("Émettre la facture n° ")));
        const QString question = p.app.ui().questions.constFirst();
        // For "company SIREN" the question starts "Il manque sur cette facture :\r\n- le SIREN de
        // l'entreprise (9 chiffres)\r\n- " and goes on with what the e-invoice lacks.
        const QString mentions = missing.isEmpty()
            ? QString()
            : QStringLiteral("\r\n- ") + missing.join(QStringLiteral("\r\n- "));
        QVERIFY2(question.startsWith(
                     QStringLiteral("Il manque sur cette facture :") + mentions + QStringLiteral("\r\n- ")),
            qPrintable(question));
        QVERIFY2(question.endsWith(QStringLiteral("\r\nGénérer le PDF quand même ?\r\nCe PDF ne sera pas une "
                                                  "facture électronique valide.")),
            qPrintable(question));
    }
    const bool generated = quote || answer;
    QCOMPARE(QFileInfo::exists(p.pdf(id)), generated);
    if (generated)
        QCOMPARE(readFile(p.pdf(id)), fakeGenerated);
    QCOMPARE(p.app.ui().opened, generated ? QStringList { p.pdf(id) } : QStringList());
    // A refusal leaves the whole data set as it was before the click.
    if (!generated)
        QCOMPARE(dataSetSnapshot(p.app.dir()), before);
}

QTEST_MAIN(PdfTest)
#include "test_pdf.moc"
