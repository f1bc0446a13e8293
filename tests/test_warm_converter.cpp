// The converter kept warm by the workspace: its protocol, its recovery when
// it fails (lance.sh makes the PDF), its output beside lance.sh's, and what
// a company's logo can make it read.
#include "AppFixture.h"
#include "FaultKit.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "output/ConverterWorker.h"
#include "output/DocumentPdf.h"
#include "output/PdfStore.h"
#include "output/Process.h"
#include "output/WarmConverter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3 * 60 * 1000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
}

QString pageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    return QRegularExpression(QStringLiteral("^Pages: *(\\d+)$"), QRegularExpression::MultilineOption)
        .match(info)
        .captured(1);
}

// The sizes of the pictures in the PDF, "6x5" each.
QStringList pictureSizes(const QString &pdf)
{
    QStringList sizes;
    const QStringList lines = run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 4)
            sizes << fields.at(3) + QLatin1Char('x') + fields.at(4);
    }
    return sizes;
}

// True while some process of the group runs; a zombie waiting for its
// parent's reaping has ended.
bool groupRuns(qint64 group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const qsizetype close = stat.lastIndexOf(')');
        if (entry.toLongLong() <= 0 || close < 0)
            continue;
        // After the name: state, parent, group.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == group)
            return true;
    }
    return false;
}

void makePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(picture.save(path, "PNG"));
}

// Replaces a script of the converter folder by the test's own.
void writeScript(const QString &dir, const QString &name, const QByteArray &body)
{
    const QString script = dir + QStringLiteral("html2pdf/") + name;
    QFile::remove(script);
    writeFile(script, body);
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// An application folder with the warm converter, the company Acme, a client
// and invoices with their lines.
class Invoices {
public:
    Invoices()
        : app([](const QString &dir) { installWarmConverter(dir); })
    {
        company = app.addCompany(QStringLiteral("Acme"));
        app.db().exec(QStringLiteral("UPDATE entreprise SET adresse = '1 rue de la Paix', siret = "
                                     "'12345678900011', siren = '123456789', forme = 'SARL', tva = 1 "
                                     "WHERE id = :I"),
            { company });
        app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                                     "VALUES ('DUP', 'Jérôme Dupont', '3 place Bellecour', 7, :E)"),
            { company });
        client = app.db().scalarInt(QStringLiteral("SELECT id FROM client WHERE identifiant = 'DUP'"));
    }

    int addInvoice(const QString &nom, int lineCount)
    {
        app.db().exec(
            QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                           "entreprise) VALUES (:N, 0, 'TVA 20 %', 1, 31, '2024-03-15', :C, :E)"),
            { nom, client, company });
        const int id
            = app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
        for (int ordre = 1; ordre <= lineCount; ++ordre)
            app.db().exec(
                QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                               "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, 2, :P, :O)"),
                { id, QStringLiteral("REF-%1").arg(ordre),
                    QStringLiteral("Pose de faïence murale, joints compris, lot n°%1").arg(ordre),
                    1000 + ordre * 37, ordre });
        return id;
    }

    // Opens the workspace on the invoice, ready for a click on "Générer le PDF".
    void openOn(const QString &nom)
    {
        app.open(QStringLiteral("Acme"));
        QVERIFY(child<PickList>(w(), "ComboBox5")->selectFirstEqual(nom));
        emit child<PickList>(w(), "ComboBox5")->activated(child<PickList>(w(), "ComboBox5")->currentIndex());
        app.ui().reset();
    }

    void click()
    {
        // These invoices lack mentions of a complete one: the PDF is wanted;
        // a draft is issued.
        app.ui().confirmAnswers.enqueue(true);
        if (app.db().scalarInt(QStringLiteral("SELECT emise FROM facture_devis WHERE id = :I"),
                { w().state.id_facture_devis })
            == 0)
            app.ui().confirmAnswers.enqueue(true);
        QTest::mouseClick(child<QPushButton>(w(), "Button18"), Qt::LeftButton);
    }

    CompanyHeading heading(const QString &logo = {})
    {
        CompanyHeading result;
        result.logo = logo;
        result.nom_entreprise = QStringLiteral("Acme");
        result.SIREN = QStringLiteral("123456789");
        return result;
    }

    TForm2 &w() { return app.form2(); }
    WarmConverter &warm() { return *w().warmConverter; }
    QString dir() const { return app.dir(); }

    AppFixture app;
    int company = 0;
    int client = 0;
};

// A converter script that is warm at once and then never answers, telling
// its process id first.
const QByteArray hangingWorker = "#!/bin/bash\necho $$ > \"$(dirname \"$0\")/worker.pid\"\necho prêt\n"
                                 "read request\nexec sleep 600\n";

} // namespace

class WarmConverterTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setProcessWaitLimit(2 * 60 * 1000); }

    void protocol_data();
    void protocol();
    void recovery_data();
    void recovery();
    void sameOutputAsLance_data();
    void sameOutputAsLance();
    void hostileLogo_data();
    void hostileLogo();
    void noOrphanWhenKorvaneDiesMidConversion();
};

// Requests straight to the converter: each answer, then a normal page that
// the same converter still makes.
void WarmConverterTest::protocol_data()
{
    QTest::addColumn<QString>("page"); // relative to html2pdf/
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("refusal"); // the start of the French error; empty for a PDF

    QTest::newRow("normal page") << "facture_devis.html"
                                 << "made.pdf" << QString();
    QTest::newRow("missing page") << "absente.html"
                                  << "made.pdf" << QStringLiteral("page introuvable : ");
    QTest::newRow("PDF folder missing") << "facture_devis.html"
                                        << "nulle/part/made.pdf" << QStringLiteral("WeasyPrint a échoué : ");
    QTest::newRow("page naming a file elsewhere") << "ailleurs.html"
                                                  << "made.pdf" << QString();
}

void WarmConverterTest::protocol()
{
    QFETCH(QString, page);
    QFETCH(QString, pdf);
    QFETCH(QString, refusal);
    Invoices p;
    const QString folder = p.dir() + QStringLiteral("html2pdf/");
    writeDocumentPage(
        readInvoiceRecord(p.app.db(), p.addInvoice(QStringLiteral("F1"), 3)), p.heading(), p.dir());
    // The secret is a picture beside the folder; the page names it, and the
    // converter must not fetch it.
    makePicture(p.dir() + QStringLiteral("secret.png"), 37, 23);
    writeFile(folder + QStringLiteral("ailleurs.html"),
        "<html><body><img src=\"../secret.png\"><img src=\"file://" + QFile::encodeName(p.dir())
            + "secret.png\"><p>Texte</p></body></html>");

    ConverterWorker worker;
    QVERIFY(worker.start(folder + QStringLiteral("convertisseur.py")));
    QVERIFY(worker.waitReady(60 * 1000));
    const ConverterWorker::Answer answer = worker.convert(folder + page, folder + pdf, true, 60 * 1000);
    QCOMPARE(answer.done, refusal.isEmpty());
    QVERIFY2(answer.refusal.startsWith(refusal), qPrintable(answer.refusal));
    QCOMPARE(QFileInfo::exists(folder + pdf), refusal.isEmpty());
    QVERIFY(!QFileInfo::exists(folder + pdf + QStringLiteral(".part")));
    if (refusal.isEmpty())
        QCOMPARE(pictureSizes(folder + pdf), QStringList());

    const ConverterWorker::Answer next = worker.convert(
        folder + QStringLiteral("facture_devis.html"), folder + QStringLiteral("next.pdf"), false, 60 * 1000);
    QVERIFY(next.done);
    QVERIFY(pdfText(folder + QStringLiteral("next.pdf")).contains(QStringLiteral("Jérôme Dupont")));
}

// Clicks on "Générer le PDF" whatever becomes of the converter: each gets
// its PDF, from the warm converter or from lance.sh.
void WarmConverterTest::recovery_data()
{
    QTest::addColumn<QByteArray>("worker"); // the converter script; the real one when empty
    QTest::addColumn<QString>("betweenClicks");
    QTest::addColumn<bool>("lanceUsed"); // on the second click

    QTest::newRow("normal pages") << QByteArray() << QString() << false;
    QTest::newRow("converter killed between two clicks") << QByteArray() << "kill" << false;
    QTest::newRow("converter that answers an error") << QByteArray(
        "#!/bin/bash\necho prêt\nwhile read r; do echo 'erreur WeasyPrint a échoué : test'; "
        "done\n") << QString() << true;
    QTest::newRow("converter that dies at a request")
        << QByteArray("#!/bin/bash\necho prêt\nread r\nkill -KILL $$\n") << QString() << true;
    QTest::newRow("converter that says something else")
        << QByteArray("#!/bin/bash\necho prêt\nwhile read r; do echo 'bonjour'; done\n") << QString() << true;
    QTest::newRow("hung converter") << hangingWorker << QString() << true;
    QTest::newRow("converter never warm") << QByteArray("#!/bin/bash\nexec sleep 600\n") << QString() << true;
}

void WarmConverterTest::recovery()
{
    QFETCH(QByteArray, worker);
    QFETCH(QString, betweenClicks);
    QFETCH(bool, lanceUsed);
    Invoices p;
    if (!worker.isEmpty())
        writeScript(p.dir(), QStringLiteral("convertisseur.py"), worker);
    // lance.sh, still the real one, leaves a mark when it runs.
    const QString lance = p.dir() + QStringLiteral("html2pdf/lance.sh");
    const QString mark = p.dir() + QStringLiteral("lance.used");
    writeScript(p.dir(), QStringLiteral("lance.sh"),
        "#!/bin/bash\ntouch \"" + QFile::encodeName(mark) + "\"\n"
            + readFile(lance).mid(readFile(lance).indexOf('\n')));
    // Each wait on the converter is bounded by a quarter of this; the real
    // one keeps the default, as it gets warm on a loaded machine.
    if (!worker.isEmpty())
        setProcessWaitLimit(8 * 1000);
    const int id = p.addInvoice(QStringLiteral("F1"), 2);
    p.openOn(QStringLiteral("F1"));

    for (int click = 1; click <= 2; ++click) {
        QFile::remove(mark);
        QFile::remove(pdfPath(p.dir(), id));
        const qint64 before = p.warm().processId();
        if (click == 2 && betweenClicks == QLatin1String("kill")) {
            QVERIFY(::kill(static_cast<pid_t>(before), SIGKILL) == 0);
            QTRY_COMPARE(p.warm().processId(), 0);
        }
        p.click();
        QCOMPARE(p.app.ui().errors, QStringList());
        QCOMPARE(p.app.ui().opened.size(), click);
        QVERIFY(pdfText(pdfPath(p.dir(), id)).contains(QStringLiteral("Jérôme Dupont")));
        QCOMPARE(QFileInfo::exists(mark), lanceUsed);
        if (!lanceUsed)
            QVERIFY(p.warm().processId() > 0);
        if (click == 2 && !betweenClicks.isEmpty())
            QVERIFY(p.warm().processId() != before);
    }
    // A converter that failed is gone with its group; one that never got
    // warm is not started again.
    const QString pidFile = p.dir() + QStringLiteral("html2pdf/worker.pid");
    if (QFileInfo::exists(pidFile)) {
        const qint64 hung = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(hung > 0);
        QTRY_VERIFY(!groupRuns(hung) || hung == p.warm().processId());
    }
    const qint64 last = p.warm().processId();
    p.w().close();
    QCOMPARE(p.warm().processId(), 0);
    if (last > 0)
        QTRY_VERIFY(!groupRuns(last));
}

// The warm converter and lance.sh make the same PDF of the same page.
void WarmConverterTest::sameOutputAsLance_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("pdfA");
    QTest::newRow("one line, PDF/A-3b") << 1 << true;
    QTest::newRow("sixty lines, plain") << 60 << false;
    QTest::newRow("sixty lines, PDF/A-3b") << 60 << true;
}

void WarmConverterTest::sameOutputAsLance()
{
    QFETCH(int, lineCount);
    QFETCH(bool, pdfA);
    Invoices p;
    const QString folder = p.dir() + QStringLiteral("html2pdf/");
    makePicture(p.dir() + QStringLiteral("logos/1.png"), 40, 20);
    writeDocumentPage(readInvoiceRecord(p.app.db(), p.addInvoice(QStringLiteral("F1"), lineCount)),
        p.heading(QStringLiteral("1.png")), p.dir());
    const QStringList arguments = pdfA ? QStringList { QStringLiteral("--pdf-a-3b") } : QStringList();
    ProcessOutcome lance;
    QVERIFY(LanceAppliAttenteFin(folder + QStringLiteral("lance.sh"), arguments, false, &lance));
    QVERIFY2(lance.succeeded(), lance.output.constData());
    const QString byLance = p.dir() + QStringLiteral("lance.pdf");
    QVERIFY(QFile::rename(folder + QStringLiteral("facture.pdf"), byLance));

    WarmConverter warm;
    warm.start(p.dir());
    const QString byWorker = p.dir() + QStringLiteral("worker.pdf");
    QVERIFY(warm.convert(folder + QStringLiteral("facture_devis.html"), byWorker, pdfA));

    const QString text = pdfText(byWorker);
    QVERIFY(text.contains(QStringLiteral("REF-%1").arg(lineCount)));
    QCOMPARE(text, pdfText(byLance));
    QCOMPARE(pageCount(byWorker), pageCount(byLance));
    QCOMPARE(pageCount(byWorker).toInt() > 1, lineCount > 1);
    QCOMPARE(pictureSizes(byWorker), QStringList { QStringLiteral("40x20") });
    const QByteArray pdfAMark = "pdfaid:part";
    QCOMPARE(readFile(byWorker).contains(pdfAMark), pdfA);
}

// A logo name that the converter would have decoded, resolved or waited
// on: the PDF holds the harmless picture of that literal name, or none,
// never the file elsewhere; no hang, no crash.
void WarmConverterTest::hostileLogo_data()
{
    QTest::addColumn<QString>("name"); // @SECRET@: the secret's path, every character %-encoded
    QTest::addColumn<QString>("kind"); // of logos/<name>: png, fifo, link to the secret, link to /dev/zero
    QTest::addColumn<bool>("printed"); // the harmless 6x5 picture

    QTest::newRow("encoded way up to the secret") << "%2e%2e%2fsecret.png"
                                                  << "png" << true;
    QTest::newRow("encoded absolute path of the secret") << "@SECRET@"
                                                         << "png" << true;
    QTest::newRow("encoded way to /dev/zero")
        << "%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2fdev%2fzero"
        << "png" << true;
    QTest::newRow("encoded way to a missing file") << "%2e%2e%2fsecret.png"
                                                   << "none" << false;
    QTest::newRow("pipe") << "logo.png"
                          << "fifo" << false;
    QTest::newRow("link to the secret") << "logo.png"
                                        << "secret link" << false;
    QTest::newRow("link to /dev/zero") << "logo.png"
                                       << "zero link" << false;
}

void WarmConverterTest::hostileLogo()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, printed);
    Invoices p;
    const QString secret = p.dir() + QStringLiteral("secret.png");
    makePicture(secret, 37, 23);
    if (name == QLatin1String("@SECRET@")) {
        name.clear();
        for (const char c : QFile::encodeName(secret))
            name += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    const QString logo = p.dir() + QStringLiteral("logos/") + name;
    QVERIFY(QDir().mkpath(p.dir() + QStringLiteral("logos")));
    if (kind == QLatin1String("png"))
        makePicture(logo, 6, 5);
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(logo).constData(), 0600), 0);
    else if (kind == QLatin1String("secret link"))
        QVERIFY(QFile::link(secret, logo));
    else if (kind == QLatin1String("zero link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), logo));
    const int id = p.addInvoice(QStringLiteral("F1"), 1);

    // Both converters get the page: the warm one, and lance.sh without it.
    for (const bool warm : { true, false }) {
        WarmConverter converter;
        if (warm)
            converter.start(p.dir());
        const QString pdf = generateDocumentPdf(
            readInvoiceRecord(p.app.db(), id), p.heading(name), p.dir(), {}, {}, warm ? &converter : nullptr);
        QCOMPARE(pictureSizes(pdf), printed ? QStringList { QStringLiteral("6x5") } : QStringList());
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Jérôme Dupont")));
    }
}

// Korvane killed while the converter works on its page takes the converter
// and its whole process group with it.
void WarmConverterTest::noOrphanWhenKorvaneDiesMidConversion()
{
    QTemporaryDir folder;
    const QString dir = folder.path() + QLatin1Char('/');
    faultkit::buildDataSet(dir, 0);
    installWarmConverter(dir);
    writeScript(dir, QStringLiteral("convertisseur.py"), hangingWorker);
    const QString pidFile = dir + QStringLiteral("html2pdf/worker.pid");

    QProcess korvane;
    korvane.start(QStringLiteral(KORVANE_FAULT_CHILD), { QStringLiteral("generate"), dir });
    QVERIFY(korvane.waitForStarted());
    qint64 worker = 0;
    const auto noneLeft = qScopeGuard([&] {
        korvane.kill();
        if (worker > 0)
            ::kill(-static_cast<pid_t>(worker), SIGKILL);
    });
    QTRY_VERIFY_WITH_TIMEOUT(readFile(pidFile).endsWith('\n'), 60 * 1000);
    worker = readFile(pidFile).trimmed().toLongLong();
    QVERIFY(worker > 0);
    // The request is sent once the converter is warm; it then sleeps on it.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(QStringLiteral("/proc/%1/comm").arg(worker)) == "sleep\n", 60 * 1000);
    QVERIFY(groupRuns(worker));
    QCOMPARE(::getpgid(static_cast<pid_t>(worker)), static_cast<pid_t>(worker));

    ::kill(static_cast<pid_t>(korvane.processId()), SIGKILL);
    QVERIFY(korvane.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!groupRuns(worker), 10 * 1000);
}

QTEST_MAIN(WarmConverterTest)
#include "test_warm_converter.moc"
