// Full disk and read-only application folder: every action that writes,
// run in a child program whose writes fail (a file-size limit, or a folder
// it may not write to), shows a clear message and leaves the data set as it
// was.

#include "FaultKit.h"

#include "output/FolderUtils.h"
#include "output/ImportRecovery.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <unistd.h>

using namespace faultkit;

namespace {

namespace fs = std::filesystem;

// Where the writes fail.
enum class Fault { SmallLimit, LargeLimit, ReadOnlyFolder };

// The file-size limits: one below the size of a rollback journal's first
// page, one that lets the journal through but not base.db's last pages.
constexpr qint64 smallLimit = 1024;
constexpr qint64 largeLimit = 16 * 1024;

void setModes(const QString &root, fs::perms folders, fs::perms files)
{
    const fs::path top(root.toStdString());
    for (const auto &entry : fs::recursive_directory_iterator(top))
        fs::permissions(entry.path(), entry.is_directory() ? folders : files);
    fs::permissions(top, folders);
}

const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
    | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
const fs::perms readOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// The converter: a PDF larger than either limit.
const QByteArray converter = "#!/bin/bash\n"
                             "set -e\n"
                             "here=\"$(dirname \"$0\")\"\n"
                             "test -f \"$here/facture_devis.html\"\n"
                             "head -c 60000 /dev/zero > \"$here/facture.pdf\"\n";

// A small plain JPEG picture.
QByteArray jpegPicture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void writesFailCleanly_data();
    void writesFailCleanly();
    void importWithEachCallFailing();
    void exportWithEachCallFailing();

private:
    // A fresh application folder holding the data set of variant 0.
    QString freshFolder();

    QTemporaryDir m_root;
    QString m_inputs;
    QString m_template;
    DataSetSnapshot m_old;
    DataSetSnapshot m_new;
    int m_folders = 0;
    bool m_unprivileged = false;
};

void FaultsTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The unprivileged child must reach the folders below.
    QVERIFY(QFile::setPermissions(m_root.path(),
        QFile::permissions(m_root.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    m_unprivileged = ::geteuid() == 0;

    // What the dialogs answer with, all larger than the large limit.
    m_inputs = m_root.filePath(QStringLiteral("entrees/"));
    QVERIFY(tryWriteFile(m_inputs + QStringLiteral("logo.png"), picture(7, 120)));
    QVERIFY(readFile(m_inputs + QStringLiteral("logo.png")).size() > largeLimit);
    QVERIFY(tryWriteFile(m_inputs + QStringLiteral("document.pdf"), pdf("joint", 60000)));
    // A picture below the small limit, named unlike any stored logo.
    QVERIFY(tryWriteFile(m_inputs + QStringLiteral("petit.jpg"), jpegPicture()));
    QVERIFY(readFile(m_inputs + QStringLiteral("petit.jpg")).size() < smallLimit);
    const QString other = m_root.filePath(QStringLiteral("autre/"));
    QVERIFY(QDir().mkpath(other));
    buildDataSet(other, 1);
    ZipFolder(other, m_inputs + QStringLiteral("autre.zip"));
    m_new = dataSetSnapshot(other);
    setModes(m_inputs, readOnlyFolder, readOnlyFile);

    m_template = m_root.filePath(QStringLiteral("modele/"));
    QVERIFY(QDir().mkpath(m_template));
    buildDataSet(m_template, 0);
    m_old = dataSetSnapshot(m_template);
}

void FaultsTest::cleanupTestCase()
{
    setModes(m_inputs, fs::perms::owner_all, fs::perms::owner_all);
}

QString FaultsTest::freshFolder()
{
    const QString dir = m_root.filePath(QStringLiteral("copie-%1/").arg(++m_folders));
    fs::copy(fs::path(m_template.toStdString()), fs::path(dir.toStdString()), fs::copy_options::recursive);
    return dir;
}

void FaultsTest::writesFailCleanly_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("input"); // the dialog's answer, in the inputs folder
    QTest::addColumn<QString>("success"); // the message that must not be shown
    QTest::addColumn<QString>("expected"); // what the error shown starts with (a pattern)

    struct Action {
        const char *name;
        const char *input;
        const char *success;
        const char *expected;
    };
    const char *const databaseRefused = "La base de données n'a pas pu être (modifiée|lue|ouverte)";
    const Action actions[] = {
        { "export", "", "Base de données exportée !", "Impossible (de créer|de copier|d'écrire)" },
        { "import", "autre.zip", "Base de données importée !", "Impossible (de créer|d'écrire)" },
        { "logo", "logo.png", "", "Impossible de copier le logo" },
        { "attach", "document.pdf", "Enregistré !", "Impossible d'enregistrer le PDF" },
        // Issuing the draft invoice writes to the database before the PDF.
        { "generate", "", "",
            "(Le PDF n'a pas été généré|Impossible d'écrire la page du document|La base de données n'a pas "
            "pu être (modifiée|lue))" },
        { "company", "", "Entreprise ajoutée !", databaseRefused },
        { "client", "", "Client ajouté !", databaseRefused },
        { "document", "", "Facture ajoutée !", databaseRefused },
        { "lines", "", "", databaseRefused },
        { "details", "", "Les informations de l'entreprise a été enregistrées !", databaseRefused },
    };
    const struct {
        Fault fault;
        const char *name;
    } faults[] = { { Fault::SmallLimit, "limit 1 KiB" }, { Fault::LargeLimit, "limit 16 KiB" },
        { Fault::ReadOnlyFolder, "read-only folder" } };
    for (const auto &fault : faults) {
        for (const Action &action : actions) {
            QTest::addRow("%s: %s", fault.name, action.name)
                << fault.fault << QString::fromUtf8(action.name) << QString::fromUtf8(action.input)
                << QString::fromUtf8(action.success) << QString::fromUtf8(action.expected);
        }
    }
    // A picture small enough to be copied, of another kind than the stored
    // logo: the database cannot name it, and the copy goes.
    QTest::addRow("limit 1 KiB: small logo") << Fault::SmallLimit << "logo"
                                             << "petit.jpg"
                                             << "" << databaseRefused;
}

void FaultsTest::writesFailCleanly()
{
    QFETCH(Fault, fault);
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QString, success);
    QFETCH(QString, expected);
    if (fault == Fault::ReadOnlyFolder && m_unprivileged && !canRunUnprivileged())
        QSKIP("running as root, and setpriv cannot drop to the user nobody here");

    QTemporaryDir folder(m_root.filePath(QStringLiteral("app-XXXXXX")));
    // Writable again before it goes, for a user other than root.
    const auto writable
        = qScopeGuard([&folder] { setModes(folder.path(), fs::perms::owner_all, fs::perms::owner_all); });
    const QString dir = folder.path() + QLatin1Char('/');
    buildDataSet(dir, 0);
    QVERIFY(tryWriteFile(dir + QStringLiteral("html2pdf/lance.sh"), converter));
    QVERIFY(QFile::setPermissions(dir + QStringLiteral("html2pdf/lance.sh"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    // An earlier export at the name the export is given.
    const QString target = dir + QStringLiteral("sortie/export.zip");
    QVERIFY(tryWriteFile(target, "archive précédente"));

    ChildOptions options;
    if (fault == Fault::ReadOnlyFolder) {
        setModes(dir, readOnlyFolder, readOnlyFile);
        QVERIFY(QFile::setPermissions(dir + QStringLiteral("html2pdf/lance.sh"),
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // The export's own folder may be written: the application folder is
        // what stops it.
        QVERIFY(QFile::setPermissions(dir + QStringLiteral("sortie"), QFileDevice::Permissions(0x7777)));
        options.unprivileged = m_unprivileged;
    } else {
        options.fileSizeLimit = fault == Fault::SmallLimit ? smallLimit : largeLimit;
    }
    const DataSetSnapshot before = dataSetSnapshot(dir);
    const QStringList namesBefore
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString answer = action == QLatin1String("export") ? target
        : input.isEmpty()                                    ? QString()
                                                             : m_inputs + input;
    const ChildRun run = runChild({ action, dir, answer }, options);
    QVERIFY2(run.finished, qPrintable(run.output));
    QVERIFY2(!success.isEmpty() || !run.messages.isEmpty() || !run.errors.isEmpty(), qPrintable(run.output));
    if (!success.isEmpty())
        QVERIFY2(!run.messages.contains(success), qPrintable(run.shown()));
    QVERIFY2(run.errors.size() == 1, qPrintable(run.shown()));
    QVERIFY2(QRegularExpression(QStringLiteral("^(") + expected + QLatin1Char(')'))
                 .match(run.errors.first())
                 .hasMatch(),
        qPrintable(run.shown()));

    // A statement that failed half-way may leave its rollback journal, which
    // the next opening plays back (as root, like the next start).
    QCOMPARE(integrity(dir + QStringLiteral("base.db")), QStringLiteral("ok"));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("base.db-journal")));
    QVERIFY2(dataSetSnapshot(dir) == before,
        qPrintable(describe(dataSetSnapshot(dir)) + QStringLiteral("\n") + describe(before)));
    QCOMPARE(readFile(target), QByteArray("archive précédente"));
    // Nothing left behind by the attempt, but the staging folder.
    QStringList namesAfter = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    namesAfter.removeAll(QStringLiteral("EXPORT"));
    namesAfter.removeAll(QStringLiteral("sauvegardes"));
    QCOMPARE(namesAfter, namesBefore);
}

void FaultsTest::importWithEachCallFailing()
{
    // Every call that changes the file system fails in turn (EIO): the
    // import either ends with its message and the new data set, or shows an
    // error and keeps the old one; whatever it leaves, the next start tidies.
    const QString archive = m_inputs + QStringLiteral("autre.zip");
    const ChildRun whole = runChild({ QStringLiteral("import"), freshFolder(), archive }, tracing());
    QVERIFY2(whole.finished, qPrintable(whole.output));
    QCOMPARE(whole.messages, QStringList { QStringLiteral("Base de données importée !") });

    for (long n = 1; n <= whole.calls; ++n) {
        const QString dir = freshFolder();
        const ChildRun run = runChild({ QStringLiteral("import"), dir, archive }, failingAt(n));
        const QString context = whole.callContext(QStringLiteral("call %1 of %2 failing: %3\n"), n);
        QVERIFY2(run.finished, qPrintable(context + run.output));
        recoverInterruptedImport(dir);
        const DataSetSnapshot now = dataSetSnapshot(dir);
        QVERIFY2(now == m_old || now == m_new, qPrintable(context + describe(now)));
        // What the user was told is what happened.
        if (run.messages.contains(QStringLiteral("Base de données importée !")))
            QVERIFY2(now == m_new && run.errors.isEmpty(), qPrintable(context + run.shown()));
        else
            QVERIFY2(now == m_old && run.errors.size() == 1, qPrintable(context + run.shown()));
        QCOMPARE(integrity(dir + QStringLiteral("base.db")), QStringLiteral("ok"));
        QVERIFY2(
            QDir(dir).entryList({ QStringLiteral(".import-*") }, QDir::AllEntries | QDir::Hidden).isEmpty(),
            qPrintable(context));
        QDir(dir).removeRecursively();
    }
}

void FaultsTest::exportWithEachCallFailing()
{
    const QString target = m_root.filePath(QStringLiteral("sorties/export.zip"));
    QVERIFY(tryWriteFile(target, "archive précédente"));
    const QString first = m_root.filePath(QStringLiteral("sorties/premier.zip"));
    const ChildRun whole = runChild({ QStringLiteral("export"), freshFolder(), first }, tracing());
    QVERIFY2(whole.finished, qPrintable(whole.output));
    QCOMPARE(whole.messages, QStringList { QStringLiteral("Base de données exportée !") });

    const QString unpacked = m_root.filePath(QStringLiteral("deballe"));
    for (long n = 1; n <= whole.calls; ++n) {
        const QString dir = freshFolder();
        const ChildRun run = runChild({ QStringLiteral("export"), dir, target }, failingAt(n));
        const QString context = whole.callContext(QStringLiteral("call %1 of %2 failing: %3\n"), n);
        QVERIFY2(run.finished, qPrintable(context + run.output));
        QCOMPARE(dataSetSnapshot(dir), m_old);
        if (run.errors.isEmpty()) {
            QCOMPARE(run.messages, QStringList { QStringLiteral("Base de données exportée !") });
            QDir(unpacked).removeRecursively();
            unZipFolder(unpacked, target);
            QVERIFY2(dataSetSnapshot(unpacked + QLatin1Char('/')) == m_old, qPrintable(context));
            QVERIFY(tryWriteFile(target, "archive précédente"));
        } else {
            QCOMPARE(run.messages, QStringList());
            QCOMPARE(readFile(target), QByteArray("archive précédente"));
        }
        QDir(dir).removeRecursively();
    }
}

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"
