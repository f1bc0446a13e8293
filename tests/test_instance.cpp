/*
 * Checks InstanceLock, one lock per application folder, each test in a fresh temporary folder
 * passed with a trailing slash. A second lock on a folder whose lock is still held is refused,
 * even from the same process. A lock file whose recorded process no longer runs is taken over. A
 * lock released by its destructor can be taken again.
 */
#include "main/InstanceLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// One instance per application folder.
class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefused();
    void lockOfACrashedInstanceIsTakenOver();
    void releasedLockCanBeTakenAgain();
};

void InstanceTest::secondInstanceIsRefused()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    InstanceLock first(folder);
    QCOMPARE(first.outcome(), InstanceLock::Outcome::Acquired);
    // Same process, second object: the refusal does not depend on being another process.
    InstanceLock second(folder);
    QCOMPARE(second.outcome(), InstanceLock::Outcome::HeldByAnother);
}

void InstanceTest::lockOfACrashedInstanceIsTakenOver()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The lock file a killed instance leaves behind: its process no longer runs.
    QFile stale(folder + QStringLiteral(".korvane.lock"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // Lock file lines: process number, program name, then this machine's host name.
    stale.write(QByteArray("999999\nkorvane\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    InstanceLock lock(folder);
    QCOMPARE(lock.outcome(), InstanceLock::Outcome::Acquired);
}

void InstanceTest::releasedLockCanBeTakenAgain()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    {
        InstanceLock first(folder);
    }
    InstanceLock again(folder);
    QCOMPARE(again.outcome(), InstanceLock::Outcome::Acquired);
}

QTEST_MAIN(InstanceTest)
#include "test_instance.moc"
