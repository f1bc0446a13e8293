/*
 * Tests the application folder's path, the first start against a missing, garbage or blocked
 * base.db, and the query helpers' handling of ids, missing values, named parameters, reconnection,
 * errors and read freshness. Every slot that touches the database builds its own AppFixture, so no
 * connection or file is shared between slots. Each test drives the program through the fixture's
 * forms and its Database object, then reads the results back with the same helpers. The checks
 * cover what the user sees, through ui().messages and ui().errors, and what is stored on disk.
 */
#include "AppFixture.h"

#include "main/AppFolder.h"
#include "main/gui/Controls.h"
#include "storage/Database.h"
#include "storage/Errors.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The application folder, the connection services and the schema.
class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void folderEndsWithOneSeparator_data();
    void folderEndsWithOneSeparator();
    void firstStartCreatesTheTables();
    void garbageFileIsReportedAndLeftAlone();
    void laterActionsRetryTheConnection();
    void deletedIdsAreNotGivenAgain();
    void servicesReadMissingValuesAsEmpty();
    void valuesFollowTheFirstAppearanceOfTheirNames();
    void statementIssuedAfterCloseReopens();
    void errorsCarryTheEngineText();
    void readsFollowEveryChange_data();
    void readsFollowEveryChange();
    void readsAreNeverReused();
};

// Each row gives an executable path and the folder expected from it, which ends in exactly one
// separator. A doubled separator collapses to one. A file that sits directly under the root gives
// "/".
void DatabaseTest::folderEndsWithOneSeparator_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("/opt/korvane/korvane") << QStringLiteral("/opt/korvane/");
    QTest::newRow("doubled separators")
        << QStringLiteral("/opt//korvane///korvane") << QStringLiteral("/opt/korvane/");
    QTest::newRow("root") << QStringLiteral("/korvane") << QStringLiteral("/");
}

void DatabaseTest::folderEndsWithOneSeparator()
{
    QFETCH(QString, executable);
    QFETCH(QString, folder);
    QCOMPARE(applicationFolder(executable), folder);
}

void DatabaseTest::firstStartCreatesTheTables()
{
    // A first start in an empty folder shows no message and creates base.db with its tables.
    AppFixture app;
    QVERIFY(app.ui().messages.isEmpty());
    // The name is bound as :N and the filter requires type 'table', so an index or a view with
    // that name gives a count of 0, not 1.
    for (const char *table :
        { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" })
        QCOMPARE(app.db().scalarInt(
                     QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = :N"),
                     { QLatin1String(table) }),
            1);
    // The folder already ends in a separator, so "base.db" is appended without one.
    QCOMPARE(app.db().path(), app.dir() + QStringLiteral("base.db"));
}

void DatabaseTest::garbageFileIsReportedAndLeftAlone()
{
    // This is plain text, 23 bytes repeated 200 times (4600 bytes). It is written before the
    // program starts, through the callback that receives the folder.
    const QByteArray garbage = QByteArray("this is not a database\n").repeated(200);
    AppFixture app([&](const QString &dir) {
        QFile file(dir + QStringLiteral("base.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    });
    // Only one startup message is expected. The engine's text follows the fixed prefix directly,
    // with no space between "message" and "file".
    QCOMPARE(app.ui().messages.size(), 1);
    QVERIFY2(app.ui().messages.first().startsWith(
                 QStringLiteral("Exception raised with messagefile is not a database")),
        qPrintable(app.ui().messages.first()));
    // These are the widget states the failed start is expected to leave.
    QVERIFY(!app.form1().GroupBox2->isVisible());
    QVERIFY(app.form1().GroupBox1->isVisible());

    // The window stays usable: an action reports the engine's reason again.
    app.form1().Edit1->setText(QStringLiteral("Acme"));
    // The click makes the program connect again. The engine's reason now arrives in ui().errors,
    // not in the messages.
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    QCOMPARE(app.ui().errors.size(), 1);
    QVERIFY(app.ui().errors.first().startsWith(QStringLiteral("file is not a database")));

    // The program must leave the unreadable file byte for byte as it was.
    QFile file(app.dir() + QStringLiteral("base.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void DatabaseTest::laterActionsRetryTheConnection()
{
    // A directory named base.db blocks the connection at start. Removing it afterwards lets the
    // next action connect and create the tables.
    AppFixture app([](const QString &dir) { QDir().mkpath(dir + QStringLiteral("base.db")); });
    QCOMPARE(app.ui().messages.size(), 1);
    QVERIFY(app.ui().messages.first().startsWith(QStringLiteral("Exception raised with message")));
    QDir().rmdir(app.dir() + QStringLiteral("base.db"));

    app.form1().Edit1->setText(QStringLiteral("Acme"));
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    // The retry has to go through: no error is reported and the company is added.
    QVERIFY(app.ui().errors.isEmpty());
    QCOMPARE(app.ui().messages.last(), QStringLiteral("Entreprise ajoutée !"));
}

// After its row is deleted, an id is not handed out again. This is checked for entreprise through
// addCompany and for ligne_facture_devis through a raw insert.
void DatabaseTest::deletedIdsAreNotGivenAgain()
{
    AppFixture app;
    const int first = app.addCompany(QStringLiteral("Acme"));
    app.db().exec(QStringLiteral("DELETE FROM entreprise WHERE nom = :A"), { QStringLiteral("Acme") });
    const int second = app.addCompany(QStringLiteral("Bolt"));
    QVERIFY(second > first);

    app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES (1)"));
    // last_insert_rowid() gives the id of this connection's latest insert.
    const int line = app.db().scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
    app.db().exec(QStringLiteral("DELETE FROM ligne_facture_devis"));
    app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES (1)"));
    QVERIFY(app.db().scalarInt(QStringLiteral("SELECT last_insert_rowid()")) > line);
}

void DatabaseTest::servicesReadMissingValuesAsEmpty()
{
    AppFixture app;
    app.addCompany(QStringLiteral("L'Atelier"));
    // The SQL uses lower-case keywords and odd spacing. The apostrophe in the name is safe because
    // the value is bound as :N, not written into the SQL text.
    QCOMPARE(app.db().scalarInt(QStringLiteral("select COUNT (*)  from entreprise WHERE nom = :N"),
                 { QStringLiteral("L'Atelier") }),
        1);
    // When no row matches, scalarInt returns 0 instead of throwing.
    QCOMPARE(app.db().scalarInt(
                 QStringLiteral("SELECT id FROM entreprise WHERE nom = :N"), { QStringLiteral("none") }),
        0);

    ResultSet row = app.db().select(
        QStringLiteral("SELECT * FROM entreprise WHERE nom = :N"), { QStringLiteral("L'Atelier") });
    QVERIFY(row.next());
    // Columns that OpenCompany-style setup never filled read as empty text and as 0.
    QCOMPARE(row.text(QStringLiteral("email")), QString());
    QCOMPARE(row.integer(QStringLiteral("tva")), 0);
    QVERIFY(!row.text(QStringLiteral("email")).isNull() || row.text(QStringLiteral("email")).isEmpty());

    ResultSet none = app.db().select(
        QStringLiteral("SELECT * FROM entreprise WHERE nom = :N"), { QStringLiteral("none") });
    // When there is no current row, the accessors still answer with empty text and 0.
    QVERIFY(!none.next());
    QCOMPARE(none.text(QStringLiteral("nom")), QString());
    QCOMPARE(none.integer(QStringLiteral("id")), 0);
}

void DatabaseTest::valuesFollowTheFirstAppearanceOfTheirNames()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    app.db().exec(QStringLiteral("UPDATE entreprise SET email = :Z, siret = :A, siren = :Z WHERE id = :I"),
        { QStringLiteral("z@x"), QStringLiteral("123"), id });
    ResultSet row = app.db().select(QStringLiteral("SELECT * FROM entreprise WHERE id = :I"), { id });
    QVERIFY(row.next());
    QCOMPARE(row.text(QStringLiteral("email")), QStringLiteral("z@x"));
    QCOMPARE(row.text(QStringLiteral("siren")), QStringLiteral("z@x"));
    QCOMPARE(row.text(QStringLiteral("siret")), QStringLiteral("123"));

    // Two distinct names with only one value must raise DatabaseError.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, app.db().exec(QStringLiteral("UPDATE entreprise SET nom = :N WHERE id = :I"), { id }));
}

void DatabaseTest::statementIssuedAfterCloseReopens()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    // After close(), the next statement has to reopen the connection by itself.
    app.db().close();
    QVERIFY(!app.db().isOpen());
    QCOMPARE(app.db().scalarInt(QStringLiteral("select COUNT (*)  from entreprise")), 1);
    QVERIFY(app.db().isOpen());
}

void DatabaseTest::errorsCarryTheEngineText()
{
    AppFixture app;
    try {
        // The message is the engine's text exactly, with no prefix added.
        app.db().exec(QStringLiteral("SELECT * FROM nowhere"));
        QFAIL("no error raised");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), QStringLiteral("no such table: nowhere"));
    }
}

namespace {
// These are four ways the stored name may change or be restored after it has been read.
enum class Change { ProgramWrite, OtherConnectionWrite, RolledBackWrite, RollbackStatement };

// A second Database on the same file stands for another process. It must see the program's
// committed row and commit its rename on its own.
void writeFromAnotherConnection(const QString &file, int id)
{
    Database other;
    other.setPath(file);
    other.exec(
        QStringLiteral("UPDATE entreprise SET nom = :N WHERE id = :I"), { QStringLiteral("Zinc"), id });
}
} // namespace

void DatabaseTest::readsFollowEveryChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("expected");
    // Each row gives the name both reads must return after the change.
    QTest::newRow("the program's write") << Change::ProgramWrite << QStringLiteral("Zinc");
    QTest::newRow("another connection's write") << Change::OtherConnectionWrite << QStringLiteral("Zinc");
    QTest::newRow("write rolled back") << Change::RolledBackWrite << QStringLiteral("Acme");
    QTest::newRow("rollback run as a statement") << Change::RollbackStatement << QStringLiteral("Acme");
}

void DatabaseTest::readsFollowEveryChange()
{
    QFETCH(Change, change);
    QFETCH(QString, expected);
    AppFixture app;
    Database &db = app.db();
    const int id = app.addCompany(QStringLiteral("Acme"));
    const QString one = QStringLiteral("SELECT nom FROM entreprise WHERE id = :I");
    const QString all = QStringLiteral("SELECT nom FROM entreprise ORDER BY nom");
    const QString rename = QStringLiteral("UPDATE entreprise SET nom = :N WHERE id = :I");
    // The second reading comes from what the first one left.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(db.scalar(one, { id }).toString(), QStringLiteral("Acme"));
        QCOMPARE(db.texts(all), QStringList { QStringLiteral("Acme") });
    }

    switch (change) {
    case Change::ProgramWrite:
        db.exec(rename, { QStringLiteral("Zinc"), id });
        break;
    case Change::OtherConnectionWrite:
        writeFromAnotherConnection(app.dir() + QStringLiteral("base.db"), id);
        break;
    case Change::RolledBackWrite:
        // Inside the transaction, both reads already see the rename that is not yet committed.
        db.transaction();
        db.exec(rename, { QStringLiteral("Zinc"), id });
        QCOMPARE(db.scalar(one, { id }).toString(), QStringLiteral("Zinc"));
        QCOMPARE(db.texts(all), QStringList { QStringLiteral("Zinc") });
        db.rollback();
        break;
    case Change::RollbackStatement:
        db.transaction();
        db.exec(rename, { QStringLiteral("Zinc"), id });
        QCOMPARE(db.texts(all), QStringList { QStringLiteral("Zinc") });
        // ROLLBACK is sent as plain SQL rather than through rollback(). The reads afterwards must
        // still return Acme.
        db.exec(QStringLiteral("ROLLBACK"));
        break;
    }
    QCOMPARE(db.scalar(one, { id }).toString(), expected);
    QCOMPARE(db.texts(all), QStringList { expected });
}

void DatabaseTest::readsAreNeverReused()
{
    AppFixture app;
    Database &db = app.db();
    // A text and a number are different values to SQL, even when they print
    // the same.
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT :V = 1"), { 1 }), 1);
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT :V = 1"), { QStringLiteral("1") }), 0);
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT :V = 1"), { 1 }), 1);

    // A function whose value changes without any table changing.
    const QString lastId = QStringLiteral("SELECT last_insert_rowid() FROM entreprise");
    const int first = app.addCompany(QStringLiteral("Acme"));
    // After the second insert, the same SQL text must return the new id, not the one read before.
    QCOMPARE(db.scalarInt(lastId), first);
    const int second = app.addCompany(QStringLiteral("Zinc"));
    QCOMPARE(db.scalarInt(lastId), second);
}

QTEST_MAIN(DatabaseTest)
#include "test_database.moc"
