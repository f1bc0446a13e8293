// The import and the export killed (SIGKILL) at every call that changes the
// file system: after the next start, the application folder holds the old
// data set or the new one, whole, and an earlier archive at the export's
// name is intact or replaced by the complete new one.

#include "FaultKit.h"

#include "output/DataSetArchive.h"
#include "output/FolderUtils.h"
#include "output/ImportRecovery.h"
#include "storage/Errors.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace faultkit;

namespace {

namespace fs = std::filesystem;

void copyTree(const QString &from, const QString &to)
{
    fs::copy(fs::path(from.toStdString()), fs::path(to.toStdString()),
        fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Spreads `count` kill points over 1..total, the first and last included.
QList<long> killPoints(long total, long count)
{
    QList<long> points;
    if (total <= count) {
        for (long n = 1; n <= total; ++n)
            points.append(n);
        return points;
    }
    for (long i = 0; i < count; ++i) {
        const long n = 1 + i * (total - 1) / (count - 1);
        if (points.isEmpty() || points.last() != n)
            points.append(n);
    }
    return points;
}

} // namespace

class CrashConsistencyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void importKilledAnywhere();
    void recoveryKilledAnywhere();
    void startUpFinishesTheSwap();
    void damagedJournal_data();
    void damagedJournal();
    void importWaitsForTheRecovery();
    void exportKilledAnywhere();

private:
    // A fresh application folder holding the old data set.
    QString freshFolder();
    // Checks the folder after a kill and the start-up recovery: returns
    // whether it holds the new data set.
    bool checkWhole(const QString &dir, const QString &context);

    QTemporaryDir m_root;
    QString m_template; // application folder with the old data set
    QString m_archive; // the new data set, exported by another installation
    DataSetSnapshot m_old;
    DataSetSnapshot m_new;
    int m_folders = 0;
    // Folders left in the middle of a swap, for the recovery's own kills.
    QStringList m_interrupted;
};

void CrashConsistencyTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_template = m_root.filePath(QStringLiteral("modele/"));
    QVERIFY(QDir().mkpath(m_template));
    buildDataSet(m_template, 0);
    m_old = dataSetSnapshot(m_template);

    const QString other = m_root.filePath(QStringLiteral("autre/"));
    QVERIFY(QDir().mkpath(other));
    buildDataSet(other, 1);
    m_new = dataSetSnapshot(other);
    QVERIFY(m_new != m_old);
    m_archive = m_root.filePath(QStringLiteral("autre.zip"));
    ZipFolder(other, m_archive);
}

QString CrashConsistencyTest::freshFolder()
{
    const QString dir = m_root.filePath(QStringLiteral("app-%1/").arg(++m_folders));
    copyTree(m_template, dir);
    return dir;
}

bool CrashConsistencyTest::checkWhole(const QString &dir, const QString &context)
{
    const DataSetSnapshot now = dataSetSnapshot(dir);
    const bool isNew = now == m_new;
    [&] {
        QVERIFY2(now == m_old || isNew,
            qPrintable(context + QStringLiteral("\nneither the old nor the new data set: ") + describe(now)
                + QStringLiteral("\nold: ") + describe(m_old) + QStringLiteral("\nnew: ") + describe(m_new)));
        QCOMPARE(integrity(dir + QStringLiteral("base.db")), QStringLiteral("ok"));
        QVERIFY2(importLeftovers(dir).isEmpty(),
            qPrintable(context + importLeftovers(dir).join(QLatin1Char(' '))));
        // Nothing an import unpacked stays in the staging folder.
        QVERIFY2(filesUnder(dir + QStringLiteral("EXPORT")).isEmpty(),
            qPrintable(context + filesUnder(dir + QStringLiteral("EXPORT")).join(QLatin1Char(' '))));
        QVERIFY2(QDir(dir + QStringLiteral("sauvegardes"))
                     .entryList({ QStringLiteral("*.part*") }, QDir::Files)
                     .isEmpty(),
            qPrintable(context));
    }();
    return isNew;
}

void CrashConsistencyTest::importKilledAnywhere()
{
    // The uninterrupted import, with the list of its calls.
    const QString first = freshFolder();
    const ChildRun whole = runChild({ QStringLiteral("import"), first, m_archive }, tracing());
    QVERIFY2(whole.finished, qPrintable(whole.output));
    QCOMPARE(whole.errors, QStringList());
    QCOMPARE(whole.messages, QStringList { QStringLiteral("Base de données importée !") });
    QCOMPARE(whole.trace.size(), int(whole.calls));
    QVERIFY(checkWhole(first, QStringLiteral("uninterrupted")));
    QVERIFY(whole.calls > 20);

    int olds = 0;
    int news = 0;
    for (long n = 1; n <= whole.calls; ++n) {
        const QString dir = freshFolder();
        const ChildRun run = runChild({ QStringLiteral("import"), dir, m_archive }, killingAt(n));
        const QString context = whole.callContext(QStringLiteral("killed before call %1 of %2: %3\n"), n);
        QVERIFY2(run.killed, qPrintable(context + run.output));
        const bool journalled = importInterrupted(dir);
        if (journalled && m_interrupted.size() < 40) {
            const QString kept = m_root.filePath(QStringLiteral("interrompu-%1/").arg(n));
            copyTree(dir, kept);
            m_interrupted.append(kept);
        }
        recoverInterruptedImport(dir);
        if (checkWhole(dir, context))
            ++news;
        else
            ++olds;
        if (QTest::currentTestFailed())
            return;
        QDir(dir).removeRecursively();
    }
    // Both outcomes occur: the kills did cover the swap.
    QVERIFY(olds > 0);
    QVERIFY(news > 0);
    QVERIFY(!m_interrupted.isEmpty());
}

void CrashConsistencyTest::recoveryKilledAnywhere()
{
    // A recovery that is itself killed is taken up by the next start.
    QVERIFY(!m_interrupted.isEmpty());
    const QList<long> states = killPoints(m_interrupted.size(), 6);
    for (const long state : states) {
        const QString interrupted = m_interrupted.at(int(state - 1));
        const QString dry = m_root.filePath(QStringLiteral("reprise-%1/").arg(++m_folders));
        copyTree(interrupted, dry);
        const ChildRun whole = runChild({ QStringLiteral("recover"), dry }, tracing());
        QVERIFY2(whole.finished && whole.errors.isEmpty(), qPrintable(whole.output));
        checkWhole(dry, QStringLiteral("recovery of ") + interrupted);
        for (long n = 1; n <= whole.calls; ++n) {
            // Killed there, or that call failing: the recovery reports the
            // failure and the next start finishes the work.
            for (const bool kill : { true, false }) {
                const QString dir = m_root.filePath(QStringLiteral("reprise-%1/").arg(++m_folders));
                copyTree(interrupted, dir);
                const ChildRun run
                    = runChild({ QStringLiteral("recover"), dir }, kill ? killingAt(n) : failingAt(n));
                const QString context = QStringLiteral("recovery of %1, call %2 %3: %4\n")
                                            .arg(interrupted)
                                            .arg(n)
                                            .arg(kill ? QStringLiteral("killed") : QStringLiteral("failing"))
                                            .arg(whole.trace.value(int(n - 1)));
                QVERIFY2(kill ? run.killed : run.finished, qPrintable(context + run.output));
                if (!kill && !run.errors.isEmpty())
                    QVERIFY2(run.errors.first().startsWith(
                                 QStringLiteral("L'import de la base de données interrompu")),
                        qPrintable(context + run.shown()));
                recoverInterruptedImport(dir);
                checkWhole(dir, context);
                if (QTest::currentTestFailed())
                    return;
                QDir(dir).removeRecursively();
            }
        }
    }
}

void CrashConsistencyTest::startUpFinishesTheSwap()
{
    // The program's own start does the recovery before it opens base.db,
    // then shows the companies of the data set it settled on.
    QVERIFY(!m_interrupted.isEmpty());
    const QString dir = m_root.filePath(QStringLiteral("demarrage/"));
    copyTree(m_interrupted.last(), dir);
    const ChildRun run = runChild({ QStringLiteral("start"), dir });
    QVERIFY2(run.finished, qPrintable(run.output));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.messages, QStringList());
    QVERIFY(checkWhole(dir, QStringLiteral("start")));
}

void CrashConsistencyTest::damagedJournal_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("garbage") << QByteArray("\x01\x02 n'importe quoi\n");
    QTest::newRow("cut short") << QByteArray(
        "korvane-import 1\nsens remplacement\nelement base.db ancien nouveau\n");
    QTest::newRow("name outside the folder")
        << QByteArray("korvane-import 1\nsens remplacement\nelement ../base.db ancien nouveau\nfin\n");
    QTest::newRow("unknown direction")
        << QByteArray("korvane-import 1\nsens ailleurs\nelement base.db ancien nouveau\nfin\n");
}

void CrashConsistencyTest::damagedJournal()
{
    // A journal that cannot be trusted drives nothing: the old items set
    // aside come back only where an item is missing, the rest goes.
    QFETCH(QByteArray, journal);
    QVERIFY(!m_interrupted.isEmpty());
    // Killed after base.db was set aside and before the new one came in.
    QString interrupted;
    for (const QString &candidate : std::as_const(m_interrupted)) {
        if (!QFileInfo::exists(candidate + QStringLiteral("base.db"))) {
            interrupted = candidate;
            break;
        }
    }
    QVERIFY(!interrupted.isEmpty());
    const QString dir = m_root.filePath(QStringLiteral("journal-%1/").arg(++m_folders));
    copyTree(interrupted, dir);
    const QString outside = m_root.filePath(QStringLiteral("base.db"));
    QVERIFY(tryWriteFile(outside, "hors du dossier"));
    QVERIFY(tryWriteFile(dir + importJournalName, journal));

    recoverInterruptedImport(dir);
    QCOMPARE(dataSetSnapshot(dir), m_old);
    QCOMPARE(integrity(dir + QStringLiteral("base.db")), QStringLiteral("ok"));
    QCOMPARE(importLeftovers(dir), QStringList());
    QCOMPARE(readFile(outside), QByteArray("hors du dossier"));
    QVERIFY(QFile::remove(outside));
}

void CrashConsistencyTest::importWaitsForTheRecovery()
{
    // While a swap waits for the next start, its prepared items may be all
    // that is left of the new data set: a new import must not replace them.
    QVERIFY(!m_interrupted.isEmpty());
    const QString dir = m_root.filePath(QStringLiteral("attente-%1/").arg(++m_folders));
    copyTree(m_interrupted.first(), dir);
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    try {
        DataSetImport refused(dir, m_archive);
        QFAIL("no error");
    } catch (const FileError &error) {
        QVERIFY2(
            error.message().startsWith(QStringLiteral("Un import précédent, interrompu, n'est pas terminé")),
            qPrintable(error.message()));
    }
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    recoverInterruptedImport(dir);
    QVERIFY(checkWhole(dir, QStringLiteral("after the refused import")));
}

void CrashConsistencyTest::exportKilledAnywhere()
{
    const QString earlier = m_root.filePath(QStringLiteral("sortie/export.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    QVERIFY(QFile::copy(m_archive, earlier));
    const QByteArray earlierBytes = readFile(earlier);

    const QString first = freshFolder();
    const QString firstTarget = m_root.filePath(QStringLiteral("sortie-1/export.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(firstTarget).absolutePath()));
    const ChildRun whole = runChild({ QStringLiteral("export"), first, firstTarget }, tracing());
    QVERIFY2(whole.finished, qPrintable(whole.output));
    QCOMPARE(whole.messages, QStringList { QStringLiteral("Base de données exportée !") });
    QVERIFY(whole.calls > 10);

    const QString unpacked = m_root.filePath(QStringLiteral("deballe"));
    int replaced = 0;
    int kept = 0;
    for (long n = 1; n <= whole.calls + 1; ++n) {
        const QString dir = freshFolder();
        const ChildRun run = runChild({ QStringLiteral("export"), dir, earlier }, killingAt(n));
        const QString context = whole.callContext(QStringLiteral("killed before call %1 of %2: %3\n"), n);
        QVERIFY2(run.killed == (n <= whole.calls), qPrintable(context + run.output));
        QCOMPARE(dataSetSnapshot(dir), m_old);
        const QByteArray now = readFile(earlier);
        if (now == earlierBytes) {
            ++kept;
        } else {
            // The complete new archive: it unpacks whole, to the data set.
            QDir(unpacked).removeRecursively();
            try {
                unZipFolder(unpacked, earlier);
            } catch (const FileError &error) {
                QFAIL(qPrintable(context + error.message()));
            }
            QVERIFY2(dataSetSnapshot(unpacked + QLatin1Char('/')) == m_old, qPrintable(context));
            ++replaced;
            // The next kill starts again from the earlier archive.
            QVERIFY(QFile::remove(earlier));
            QVERIFY(QFile::copy(m_archive, earlier));
        }
        QDir(dir).removeRecursively();
    }
    QVERIFY(kept > 0);
    QVERIFY(replaced > 0);
    // What interrupted writes left beside the archive goes with the next one.
    QCOMPARE(QDir(QFileInfo(earlier).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("export.zip") });
}

QTEST_MAIN(CrashConsistencyTest)
#include "test_crash_consistency.moc"
