// The password of the sending server kept in the desktop's secret store: the
// settings' keys through a scripted store, and the QtKeychain store against
// a real Secret Service (GNOME Keyring on a private session bus) and against
// none.

#include "TestFiles.h"

#include "output/SmtpPassword.h"
#include "storage/Database.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Registering SmtpSettings as a metatype lets it be a QTest data column, fetched with QFETCH and
// compared with QCOMPARE.
Q_DECLARE_METATYPE(SmtpSettings)

namespace {
// A store that answers from a map, or not at all, and notes every call.
class ScriptedSecretStore : public SecretStore {
public:
    // Each call is recorded before anything else, so even failed calls appear in calls. A
    // non-empty reason wins over any stored key and makes every read Unavailable. Otherwise the
    // map alone decides between Missing and Found.
    SecretAnswer read(const QString &key) override
    {
        calls << QStringLiteral("read ") + key;
        if (!reason.isEmpty())
            return { SecretAnswer::State::Unavailable, QString(), reason };
        if (!secrets.contains(key))
            return { SecretAnswer::State::Missing, QString(), QString() };
        return { SecretAnswer::State::Found, secrets.value(key), QString() };
    }
    // Stores the secret only when no reason is set, and returns that reason. An empty string
    // therefore stands for a write that succeeded.
    QString write(const QString &key, const QString &secret) override
    {
        calls << QStringLiteral("write ") + key;
        if (reason.isEmpty())
            secrets.insert(key, secret);
        return reason;
    }
    // Like write, it removes the key only when no reason is set, and returns the reason.
    QString remove(const QString &key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (reason.isEmpty())
            secrets.remove(key);
        return reason;
    }

    // QMap keeps its keys sorted, so keys() gives the "smtp/4/…" key before "smtp/5/…", in the
    // order the keptKeys rows list them.
    QMap<QString, QString> secrets;
    QString reason; // set: no store answers
    // Holds the operation and the key of every call, in call order. The test compares it as a
    // whole list, so an extra or reordered call fails.
    QStringList calls;
};

// Port and security keep their default values; every setting built here shares the same sender.
SmtpSettings settings(qint64 entreprise, const QString &serveur, const QString &utilisateur)
{
    SmtpSettings s;
    s.entreprise = entreprise;
    s.serveur = serveur;
    s.utilisateur = utilisateur;
    s.expediteur = QStringLiteral("factures@exemple.fr");
    return s;
}

// The child program's path comes from a compile-time definition; its "roundtrip" mode is what the
// two real-store tests run.
const QString childProgram = QStringLiteral(KORVANE_KEYRING_CHILD);
// The accented and symbol characters check that the secret survives UTF-8 both ways. runChild sets
// a C.UTF-8 locale and decodes the output with fromUtf8.
const QString secret = QStringLiteral("mot de passe ✓ « é »");

// An exitCode of -1 covers both a child that ran past the time limit and one that crashed.
struct ChildRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the child with that environment added to a bare one (no display, no
// session bus but those given).
ChildRun runChild(
    const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment)
{
    // A default QProcessEnvironment starts empty, so only PATH and the locale are inherited.
    // DISPLAY, DBUS_SESSION_BUS_ADDRESS and HOME reach the child only through environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The caller's entries are inserted last and override PATH or the locale if they name them.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // On timeout the child is killed and then waited for again, so the process is reaped before
    // the QProcess goes out of scope.
    if (!process.waitForFinished(60 * 1000)) {
        process.kill();
        process.waitForFinished();
        return { -1, QString(), QStringLiteral("did not end within a minute") };
    }
    // A crash is reported as -1 whatever exitCode() holds, because QProcess's exit code only has
    // meaning after a normal exit.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// A home of its own for a child, so that nothing of the machine's is read or written.
QMap<QString, QString> privateHome(const QString &home)
{
    // These directories are only named here, not created. realSecretService creates the run
    // directory itself.
    return { { QStringLiteral("HOME"), home },
        { QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data") },
        { QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config") },
        { QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache") },
        { QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run") } };
}
} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT
private slots:
    void changedSettingsForgetTheOldPassword_data();
    void changedSettingsForgetTheOldPassword();
    void realSecretService();
    void noSecretService();
};

void SecretStoreTest::changedSettingsForgetTheOldPassword_data()
{
    QTest::addColumn<SmtpSettings>("next");
    QTest::addColumn<QString>("storeReason");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("keptKeys");
    QTest::addColumn<QString>("returned");

    // The rows expect smtpPasswordKey to give these two keys for companies 4 and 5 with the login
    // "atelier" on smtp.exemple.fr.
    const QString old = QStringLiteral("smtp/4/atelier@smtp.exemple.fr");
    const QString otherCompany = QStringLiteral("smtp/5/atelier@smtp.exemple.fr");
    // Port, security and sender all change while company, server and login stay the same. The row
    // expects no store call at all and both keys kept.
    SmtpSettings samePlace = settings(4, QStringLiteral("smtp.exemple.fr"), QStringLiteral("atelier"));
    samePlace.port = 465;
    samePlace.securite = int(SmtpSecurity::ImplicitTls);
    samePlace.expediteur = QStringLiteral("autre@exemple.fr");
    QTest::newRow("same server and login")
        << samePlace << QString() << QStringList() << QStringList { old, otherCompany } << QString();
    // A new login for company 4 must remove only company 4's old key; company 5's key with the
    // same login and server is left in place.
    QTest::newRow("another login") << settings(4, QStringLiteral("smtp.exemple.fr"), QStringLiteral("compta"))
                                   << QString() << QStringList { QStringLiteral("remove ") + old }
                                   << QStringList { otherCompany } << QString();
    QTest::newRow("another server") << settings(
        4, QStringLiteral("mail.exemple.fr"), QStringLiteral("atelier"))
                                    << QString() << QStringList { QStringLiteral("remove ") + old }
                                    << QStringList { otherCompany } << QString();
    const QString reason = QStringLiteral("Aucun trousseau de mots de passe du bureau n'a répondu.");
    // When the store fails, the remove is still attempted once. Both keys stay, and
    // replaceSmtpSettings returns the store's reason as it stands.
    QTest::newRow("no store answers")
        << settings(4, QStringLiteral("mail.exemple.fr"), QStringLiteral("atelier")) << reason
        << QStringList { QStringLiteral("remove ") + old } << QStringList { old, otherCompany } << reason;
}

void SecretStoreTest::changedSettingsForgetTheOldPassword()
{
    QFETCH(SmtpSettings, next);
    QFETCH(QString, storeReason);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, keptKeys);
    QFETCH(QString, returned);

    // Each data row gets a new database in its own temporary folder, so no row sees another's
    // settings.
    QTemporaryDir folder;
    Database db;
    db.setPath(folder.filePath(QStringLiteral("base.db")));
    db.open();
    const SmtpSettings first = settings(4, QStringLiteral("smtp.exemple.fr"), QStringLiteral("atelier"));
    const SmtpSettings other = settings(5, QStringLiteral("smtp.exemple.fr"), QStringLiteral("atelier"));
    // Both companies' settings are saved first, so replaceSmtpSettings has old settings for
    // company 4 to compare next against.
    saveSmtpSettings(db, first);
    saveSmtpSettings(db, other);
    ScriptedSecretStore store;
    // The keys are put straight into the map rather than through write, so calls is still empty
    // when replaceSmtpSettings starts.
    store.secrets.insert(smtpPasswordKey(first), QStringLiteral("un"));
    store.secrets.insert(smtpPasswordKey(other), QStringLiteral("deux"));
    store.reason = storeReason;

    QCOMPARE(replaceSmtpSettings(db, store, next), returned);
    QCOMPARE(store.calls, calls);
    QCOMPARE(store.secrets.keys(), keptKeys);
    // Saved whatever the store said.
    QCOMPARE(readSmtpSettings(db, 4), next);
    // Company 5's settings must stay as they were, just as its key does.
    QCOMPARE(readSmtpSettings(db, 5), other);
}

void SecretStoreTest::realSecretService()
{
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // Without both tools there is no Secret Service to start, so the test is skipped rather than
    // failed.
    if (session.isEmpty() || keyring.isEmpty())
        QSKIP("No Secret Service here: dbus-run-session (dbus-daemon) or gnome-keyring-daemon "
              "(gnome-keyring) is "
              "not installed.");
    QTemporaryDir home;
    // XDG_RUNTIME_DIR points here, and the XDG base directory specification requires that
    // directory to be owned by the user with mode 0700.
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // GNOME Keyring creates its login keyring, unlocked, with the password
    // it reads; the child then talks to it on the private bus.
    const QString script
        = QStringLiteral("printf %s keyring-test | \"$1\" --unlock --components=secrets >/dev/null "
                         "&& exec \"$2\" roundtrip \"$3\" \"$4\"");
    // dbus-run-session runs the command after "--" on a new session bus of its own, so nothing
    // reaches the desktop's own bus.
    const ChildRun run = runChild(session,
        { QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
            keyring, childProgram, QStringLiteral("smtp/4/atelier@smtp.exemple.fr"), secret },
        privateHome(home.path()));
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // Each line shows an operation and its result: write with no error, read found with the
    // secret, then remove, then read missing with an empty value. After " | " comes the read's
    // message, which is empty here.
    QCOMPARE(run.output, QStringLiteral("write \nread found %1 | \nremove \nread missing  | \n").arg(secret));
}

void SecretStoreTest::noSecretService()
{
    // A bus address where nothing listens: the store says so, in French, and
    // keeps nothing elsewhere in its place.
    QTemporaryDir home;
    QMap<QString, QString> environment = privateHome(home.path());
    // The socket path lies inside the temporary home and is never created, so connecting to the
    // bus fails at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + home.filePath(QStringLiteral("aucun-bus")));
    const ChildRun run = runChild(childProgram,
        { QStringLiteral("roundtrip"), QStringLiteral("smtp/4/atelier@smtp.exemple.fr"), secret },
        environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // Splitting with SkipEmptyParts drops the empty piece after the last newline, leaving one
    // entry for each operation.
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QString unavailable = QStringLiteral("Aucun trousseau de mots de passe du bureau n'a répondu (");
    const QString asked = QStringLiteral(") : le mot de passe sera demandé à chaque envoi.");
    // The detail in parentheses depends on the bus error, so only the French text around it is
    // checked.
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("write ") + unavailable) && lines.at(0).endsWith(asked),
        qPrintable(lines.at(0)));
    // An unavailable read carries an empty value, hence the two spaces, and repeats the
    // unavailable message after the bar.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("read unavailable  | ") + unavailable),
        qPrintable(lines.at(1)));
    // The secret must not be echoed back in any line, including the error texts.
    QVERIFY(!run.output.contains(secret));
    // An empty file list under the private home shows that the secret wasn't written to any
    // fallback file.
    QCOMPARE(filesUnder(home.path()), QStringList());
}

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "test_secret_store.moc"
