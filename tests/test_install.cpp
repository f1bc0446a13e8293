/*
 * Checks which data folder prepareApplicationFolder settles on for a given executable path and
 * user data folder. A folder that holds the executable with an html2pdf folder beside it is used
 * as it stands, even when it is read-only, and the user data folder is never created. The
 * installed tree that installedLayout builds under usr/bin and usr/share gets its converter copied
 * into the user data folder, where a later start rewrites only the files that differ. Without a
 * user data folder, the executable's own folder is returned. Two further tests cover the manager
 * window's about button and CloseOnTermination, which hides every window on SIGTERM or SIGINT
 * while it lives.
 */
#include "AppFixture.h"
#include "TestFiles.h"

#include "main/AppFolder.h"
#include "main/Version.h"
#include "main/gui/CloseOnTermination.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>

// Where an installed or a portable program keeps its data, what the manager
// window tells of it, and the end of the program on a request to end.
class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void portableFolderKeepsEverything_data();
    void portableFolderKeepsEverything();
    void installedProgramUsesTheUserDataFolder();
    void upgradeReplacesOnlyWhatChanged();
    void withoutUserDataFolderStaysBesideTheExecutable();
    void aboutBoxShowsVersionAndFolder();
    void requestToEndClosesEveryWindow();

private:
    // Lays out <root>/usr/bin/korvane and the installed converter; returns the executable.
    static QString installedLayout(const QString &root);
    // Scratch folder shared by the tests and checked once in initTestCase; the portable test names
    // a folder inside it that must stay absent.
    QTemporaryDir m_root;
};

namespace {
// Launcher bytes of the installed layout; the upgrade test plants a copy saying version 1, so a
// differing file must come out equal to these.
const QByteArray script = "#!/bin/sh\necho version 2\n";
const QByteArray stylesheet = "@page { size: A4 }\n";
// Owner rwx, group and others r-x: the mode the copied launcher must keep so that it can still be
// run from the user data folder.
constexpr QFile::Permissions scriptMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Compares only the Owner, Group and Other bits; the User flags report access for whoever runs the
// test, so they would vary between accounts.
QFile::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}
} // namespace

void InstallTest::initTestCase()
{
    QVERIFY(m_root.isValid());
}

QString InstallTest::installedLayout(const QString &root)
{
    // prepareApplicationFolder receives only this path, so the converter must be found from the
    // executable's place under usr/bin; the bytes written do not matter.
    const QString executable = root + QStringLiteral("/usr/bin/korvane");
    writeFile(executable, "ELF");
    const QString converter = root + QStringLiteral("/usr/share/korvane/html2pdf/");
    writeFile(converter + QStringLiteral("lance.sh"), script);
    // Set explicitly so the copy's mode can be checked against scriptMode rather than against
    // whatever the default creation mode gives.
    QFile::setPermissions(converter + QStringLiteral("lance.sh"), scriptMode);
    writeFile(converter + QStringLiteral("page.css"), stylesheet);
    return executable;
}

void InstallTest::portableFolderKeepsEverything_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable") << false;
    // Its data is there: the writes fail and say so, rather than an empty
    // data folder elsewhere taking its place.
    QTest::newRow("read-only") << true;
}

void InstallTest::portableFolderKeepsEverything()
{
    QFETCH(bool, readOnly);
    QTemporaryDir portable;
    writeFile(portable.filePath(QStringLiteral("korvane")), "ELF");
    writeFile(portable.filePath(QStringLiteral("html2pdf/lance.sh")), script);
    // On the read-only row, the folder loses its write bit, so any file the program tried to
    // create beside the executable would fail.
    if (readOnly)
        QVERIFY(QFile::setPermissions(portable.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Gives the write bit back at scope exit, even when a QVERIFY returns early, so that
    // QTemporaryDir can still delete the folder.
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(portable.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QString userData = m_root.filePath(QStringLiteral("unused/Korvane"));
    // Both rows expect the portable folder itself, with a trailing slash, whether or not it is
    // writable.
    QCOMPARE(prepareApplicationFolder(portable.filePath(QStringLiteral("korvane")), userData),
        portable.path() + QLatin1Char('/'));
    // The user data folder is never created, so there is no silent fallback to an empty folder
    // elsewhere.
    QVERIFY(!QFileInfo::exists(userData));
}

void InstallTest::installedProgramUsesTheUserDataFolder()
{
    QTemporaryDir root;
    const QString executable = installedLayout(root.path());
    // Even where the program could write beside itself, as root can.
    QVERIFY(QFileInfo(QFileInfo(executable).path()).isWritable());
    const QString userData = root.filePath(QStringLiteral("home/.local/share/Korvane"));

    QCOMPARE(prepareApplicationFolder(executable, userData), userData + QLatin1Char('/'));
    const QString converter = userData + QStringLiteral("/html2pdf/");
    // Only the converter's two files are copied; the executable stays where it is.
    QCOMPARE(filesUnder(userData), QStringList({ "html2pdf/lance.sh", "html2pdf/page.css" }));
    QCOMPARE(readFile(converter + QStringLiteral("lance.sh")), script);
    QCOMPARE(modeOf(converter + QStringLiteral("lance.sh")), scriptMode);
    QCOMPARE(readFile(converter + QStringLiteral("page.css")), stylesheet);
}

void InstallTest::upgradeReplacesOnlyWhatChanged()
{
    QTemporaryDir root;
    const QString executable = installedLayout(root.path());
    const QString userData = root.filePath(QStringLiteral("Korvane"));
    const QString converter = userData + QStringLiteral("/html2pdf/");
    // The copy an earlier version made, with a page and a PDF the program wrote since.
    writeFile(converter + QStringLiteral("lance.sh"), "#!/bin/sh\necho version 1\n");
    writeFile(converter + QStringLiteral("page.css"), stylesheet);
    writeFile(converter + QStringLiteral("facture_devis.html"), "<html></html>");
    writeFile(converter + QStringLiteral("facture.pdf"), "%PDF-1.7");
    // A year back, so a rewritten file's time is clearly later and an untouched one compares
    // exactly equal.
    const QDateTime longAgo = QDateTime::currentDateTime().addYears(-1);
    for (const char *name : { "lance.sh", "page.css" }) {
        QFile file(converter + QLatin1String(name));
        // setFileTime acts on an open file, hence the open before each change of the modification
        // time.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    // The return value is not checked here; only the converter folder's content and times are.
    prepareApplicationFolder(executable, userData);
    QCOMPARE(readFile(converter + QStringLiteral("lance.sh")), script);
    QCOMPARE(modeOf(converter + QStringLiteral("lance.sh")), scriptMode);
    QVERIFY(QFileInfo(converter + QStringLiteral("lance.sh")).lastModified() > longAgo);
    // An unchanged file is not written again at every start.
    QCOMPARE(QFileInfo(converter + QStringLiteral("page.css")).lastModified(), longAgo);
    // Files the program wrote into the converter folder, not taken from the installation, survive
    // the upgrade unchanged.
    QCOMPARE(readFile(converter + QStringLiteral("facture_devis.html")), QByteArray("<html></html>"));
    QCOMPARE(readFile(converter + QStringLiteral("facture.pdf")), QByteArray("%PDF-1.7"));
}

void InstallTest::withoutUserDataFolderStaysBesideTheExecutable()
{
    QTemporaryDir root;
    const QString executable = installedLayout(root.path());
    // With an empty user data folder, even the installed layout stays in usr/bin, returned with
    // its trailing slash.
    QCOMPARE(prepareApplicationFolder(executable, QString()), root.path() + QStringLiteral("/usr/bin/"));
}

void InstallTest::aboutBoxShowsVersionAndFolder()
{
    AppFixture app;
    // Label2 of the manager window shows the data folder the fixture runs in.
    QCOMPARE(app.form1().Label2->text(), app.dir());
    auto *about = control<QPushButton>(&app.form1(), "Button5");
    QCOMPARE(about->text(), QStringLiteral("À propos"));
    // After the existing controls.
    QVERIFY(app.form1().layout()->indexOf(about) > app.form1().layout()->indexOf(app.form1().GroupBox4));
    QTest::mouseClick(about, Qt::LeftButton);
    // One message only: the version macro is pasted as a string literal, followed by the data
    // folder.
    QCOMPARE(app.ui().messages,
        QStringList(
            QStringLiteral("Korvane " KORVANE_VERSION "\nDevis et factures des petites entreprises\n\n"
                           "Dossier des données :\n")
            + app.dir()));
}

void InstallTest::requestToEndClosesEveryWindow()
{
    // Hiding the last window must not make the application quit while the test is still running.
    QApplication::setQuitOnLastWindowClosed(false);
    QWidget main;
    main.show();
    // A modal dialog on top of the main window must be hidden as well; being modal does not stop
    // the closing.
    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    {
        // The handling lasts only while this object lives; the block's end destroys it before the
        // signal action is read back.
        const CloseOnTermination closer;
        // raise sends the signal to this process; the windows close only once the event loop runs,
        // which QTRY_VERIFY does until the condition holds or times out.
        QVERIFY(::raise(SIGTERM) == 0);
        QTRY_VERIFY(!modal.isVisible() && !main.isVisible());

        // Shown again, so that SIGINT is checked on its own after SIGTERM.
        main.show();
        QVERIFY(::raise(SIGINT) == 0);
        QTRY_VERIFY(!main.isVisible());
    }
    // Gone, it leaves the signals their default action.
    struct sigaction current { };
    // A null new action makes sigaction only read the current one.
    QVERIFY(::sigaction(SIGTERM, nullptr, &current) == 0);
    QVERIFY(current.sa_handler == SIG_DFL);
}

QTEST_MAIN(InstallTest)
#include "test_install.moc"
