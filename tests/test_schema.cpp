/*
 * Tests that schema steps bring an older base.db to the program's version without losing any
 * value, and that files claiming a newer or out-of-range version are refused and left unchanged.
 * The helpers rebuild a first-version file by dropping the program's tables and recreating the
 * five original ones. They fill one row per table with awkward texts and extreme numbers, then
 * record every value by the columns that existed before any step. Tests run prepareSchema with
 * either their own steps or the program's steps and compare those records, once through a second
 * read-only connection. Other tests go through the interface (start-up, archive import) and check
 * the messages, the errors and the files' bytes.
 */
#include "AppFixture.h"
#include "SchemaRewind.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "output/DocumentPage.h"
#include "output/FolderUtils.h"
#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Lines.h"
#include "storage/Schema.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Schema versions: the steps that bring an older base.db to the program's
// version, and the refusal of a newer one.
namespace {
// The five first-version tables. The snapshot, the column listing and the drop in makeFirstVersion
// all walk them in this order.
const char *const tables[]
    = { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" };

// Every value of every row of every table, read by the columns the table had
// before any step ran.
QList<QVariantList> everyValue(Database &db, const QHash<QString, QStringList> &columns)
{
    // Each entry starts with the table name, followed by the values in the saved column order.
    // Comparing two such lists therefore catches lost, reordered or changed rows. Columns added by
    // a step are not read, so adding one does not break the comparison.
    QList<QVariantList> rows;
    for (const char *table : tables) {
        // rowid order stays stable across connections and after rebuildTable, which copies the ids
        // over.
        ResultSet row
            = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        while (row.next()) {
            QVariantList values { QLatin1String(table) };
            // A table absent from columns gives an empty list, so only its name would be recorded.
            for (const QString &column : columns.value(QLatin1String(table)))
                values.append(row.value(column));
            rows.append(values);
        }
    }
    return rows;
}

QHash<QString, QStringList> columnsOf(Database &db)
{
    QHash<QString, QStringList> columns;
    for (const char *table : tables)
        columns.insert(QLatin1String(table),
            db.texts(QStringLiteral("SELECT name FROM pragma_table_info(:T)"), { QLatin1String(table) }));
    return columns;
}

// A row in every table, with texts that need care (a quote, accents, lines),
// no value, and numbers of every size the columns hold.
void fillEveryTable(Database &db)
{
    // The quote in the name and the CRLF inside the address check that text with quotes, accents
    // and line breaks survives each step.
    db.exec(QStringLiteral(
                "INSERT INTO entreprise (nom, mode_tva, tva, adresse, logo) VALUES (:N, :M, 1, :A, :L)"),
        { QStringLiteral("L'Atelier Zèbre"), QStringLiteral("TVA non applicable, art. 293-B du CGI"),
            QStringLiteral("1 rue d'en haut\r\n75000 Paris"), QStringLiteral("1.png") });
    // The null QString is the row's no-value case. 2147483647 is the largest 32-bit int, to check
    // numbers at the top of the int range.
    db.exec(
        QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) VALUES (:I, :N, "
                       ":A, :U, 1)"),
        { QStringLiteral("DUP"), QStringLiteral("Dupont & fils"), QString(), 2147483647 });
    // A negative amount already paid: the printed "to pay" figure later exceeds the total by 1,50
    // because of it.
    db.exec(QStringLiteral(
                "INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                "infos_complementaires, entreprise, deja_paye) VALUES (:N, 0, :M, 1, 12, :D, 1, :I, 1, "
                ":P)"),
        { QStringLiteral("Facture 12"), QStringLiteral("TVA 20 %"), QStringLiteral("2024-02-29"),
            QStringLiteral("ligne 1\nligne 2"), -150 });
    // The price is in cents: 123456 is 1 234,56. With quantity 3 it gives the net total of 370368
    // checked later.
    db.exec(
        QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, quantite, "
                       "prix_unitaire, ordre) VALUES (1, :R, :D, 3, :P, 1)"),
        { QStringLiteral("RÉF-1"), QStringLiteral("Pose « complète »"), 123456.0 });
    // A line with every other column empty. The tests below expect it at index 0 of readLines,
    // ahead of the priced line.
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES (1)"));
    db.exec(QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                           "dernier_devis) VALUES (1, 4, 12, 0)"));
}

// A step of the simplest kind: existing rows read NULL in the new column.
void addColumn(Database &db)
{
    db.exec(QStringLiteral("ALTER TABLE facture_devis ADD COLUMN echeance TEXT"));
}

// A change that ALTER TABLE cannot make: the table is copied into a new one.
void rebuildTable(Database &db)
{
    // Ids are copied explicitly so that rowid order and references from other tables still match.
    // The new email column is left NULL.
    db.exec(
        QStringLiteral("CREATE TABLE client_nouveau (id INTEGER PRIMARY KEY AUTOINCREMENT, identifiant TEXT, "
                       "nom TEXT, adresse TEXT, numero INTEGER, entreprise INTEGER, email TEXT)"));
    db.exec(QStringLiteral("INSERT INTO client_nouveau (id, identifiant, nom, adresse, numero, entreprise) "
                           "SELECT id, identifiant, nom, adresse, numero, entreprise FROM client"));
    // The old table must be dropped before the rename, since the name client has to be free.
    db.exec(QStringLiteral("DROP TABLE client"));
    db.exec(QStringLiteral("ALTER TABLE client_nouveau RENAME TO client"));
}

// Makes the database a file of version 1, as the first releases wrote it:
// their five tables, no later column.
void makeFirstVersion(Database &db)
{
    // The program's triggers are dropped first, so none of them is left in a file meant to look
    // like the first releases.
    for (const QString &trigger : db.texts(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T"), { QStringLiteral("trigger") }))
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    for (const char *table : tables)
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // The tables of later versions.
    rewindSchemaTables(db, 1);
    // The five tables with their first-version columns only. prix_unitaire and quantite are plain
    // integers, with no decimal quantity.
    db.exec(QStringLiteral(
        "CREATE TABLE entreprise (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, mode_tva TEXT, "
        "tva INTEGER, email TEXT, adresse TEXT, telephone TEXT, siret TEXT, siren TEXT, "
        "forme TEXT, logo TEXT)"));
    db.exec(QStringLiteral(
        "CREATE TABLE client (id INTEGER PRIMARY KEY AUTOINCREMENT, identifiant TEXT, nom TEXT, "
        "adresse TEXT, numero INTEGER, entreprise INTEGER)"));
    db.exec(
        QStringLiteral("CREATE TABLE facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, "
                       "est_devis INTEGER, mode_tva TEXT, tva INTEGER, numero INTEGER, date_ TEXT, "
                       "client INTEGER, infos_complementaires TEXT, entreprise INTEGER, deja_paye INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE ligne_facture_devis (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "facture_devis INTEGER, reference TEXT, description TEXT, quantite INTEGER, "
                           "prix_unitaire INTEGER, ordre INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE derniers_numeros (entreprise INTEGER, dernier_client INTEGER, "
                           "derniere_facture INTEGER, dernier_devis INTEGER)"));
    // user_version in the SQLite header is what the code reads as the file's schema version.
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
}

int version(Database &db)
{
    // SQLite reports 0 when the version was never set, which is the "file without version" case.
    return db.scalarInt(QStringLiteral("PRAGMA user_version"));
}

// A base.db of the program's tables that says it is of `version`, in `dir`.
QByteArray writeDatabaseOfVersion(const QString &dir, int version)
{
    // Creates the folder when it does not exist yet, so setPath can open a file inside it.
    QDir().mkpath(dir);
    {
        // The inner scope ends the connection before the file is read back, so the returned bytes
        // are those left on disk.
        Database db;
        db.setPath(dir + QStringLiteral("/base.db"));
        // Only the header version changes; the tables stay those of the program.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    // The bytes are returned so a test can prove the file is never rewritten.
    return readFile(dir + QStringLiteral("/base.db"));
}

// A base.db of a later version than the program's, in `dir`.
QByteArray writeNewerDatabase(const QString &dir)
{
    // One above the program's version, the smallest value that counts as newer.
    return writeDatabaseOfVersion(dir, schemaVersion() + 1);
}

// A first-version file holding a row in every table, set to `startVersion`,
// with its columns and every value as they stand before any step runs.
struct FilledFirstVersion {
    // Order matters: build the tables, fill them, set the start version, then record columns and
    // values before any step runs. A start version of 0 stands for a file written before versions
    // existed.
    explicit FilledFirstVersion(int startVersion = 1)
    {
        makeFirstVersion(db);
        fillEveryTable(db);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(startVersion));
        columns = columnsOf(db);
        before = everyValue(db, columns);
    }

    // app must stay declared before db, because the reference is bound to app.db() during member
    // initialization, before the constructor body runs.
    AppFixture app;
    Database &db = app.db();
    QHash<QString, QStringList> columns;
    QList<QVariantList> before;
};

QString refusal()
{
    // The message expected for a file one version newer, matching writeNewerDatabase.
    return NewerSchemaError(schemaVersion() + 1).message();
}
} // namespace

// Lets SchemaStep serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(SchemaStep)

class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void newFileIsAtTheProgramsVersion();
    // QtTest runs each _data slot first and feeds its rows to the test of the same name.
    void stepKeepsEveryValue_data();
    void stepKeepsEveryValue();
    void failingStepLeavesTheVersionBefore();
    void firstVersionGainsTheInvoiceMentions();
    void firstVersionPrintsTheSameAmounts();
    void wholeQuantityWrittenAloneGivesTheDecimalOne();
    void previousVersionArchiveIsImportedAndMigrated();
    void newerFileIsRefusedAtStartUpUntouched_data();
    void newerFileIsRefusedAtStartUpUntouched();
    void newerFileIsRefusedAtImportUntouched();
};

void SchemaTest::newFileIsAtTheProgramsVersion()
{
    AppFixture app;
    // A fresh data set is created directly at the program's version, with no step left to run.
    QCOMPARE(version(app.db()), schemaVersion());
}

void SchemaTest::stepKeepsEveryValue_data()
{
    // Each row gives the version the file starts at and the single step to run on it.
    QTest::addColumn<int>("startVersion");
    QTest::addColumn<SchemaStep>("step");
    QTest::newRow("column added to version 1") << 1 << SchemaStep(addColumn);
    QTest::newRow("table rebuilt from version 1") << 1 << SchemaStep(rebuildTable);
    // Written before versions existed: the five tables alone make version 1.
    QTest::newRow("file without version") << 0 << SchemaStep(addColumn);
}

// With a one-step list, prepareSchema must end at version 2 from version 1, and from version 0,
// which counts as version 1.
void SchemaTest::stepKeepsEveryValue()
{
    QFETCH(int, startVersion);
    QFETCH(SchemaStep, step);
    FilledFirstVersion file(startVersion);
    Database &db = file.db;
    const QHash<QString, QStringList> &columns = file.columns;
    const QList<QVariantList> &before = file.before;

    const QList<SchemaStep> steps = { step };
    // The explicit list replaces the program's own steps, so the check does not depend on how many
    // of those exist.
    prepareSchema(db, steps);
    QCOMPARE(version(db), 2);
    QCOMPARE(everyValue(db, columns), before);
    // The same values, read by a new connection to the file.
    Database other;
    // A separate read-only connection shows the values were committed to the file, not only
    // visible to the first connection.
    other.setPath(db.path(), Database::Mode::ReadOnly);
    QCOMPARE(everyValue(other, columns), before);
}

void SchemaTest::failingStepLeavesTheVersionBefore()
{
    // Both steps are due, whatever version the program's own steps reach.
    FilledFirstVersion file(1);
    Database &db = file.db;
    const QHash<QString, QStringList> &columns = file.columns;
    const QList<QVariantList> &before = file.before;
    // The second step changes a column and a value before its third statement fails on a table
    // that does not exist.
    const QList<SchemaStep> steps
        = { addColumn, [](Database &db) {
               db.exec(QStringLiteral("ALTER TABLE client ADD COLUMN email TEXT"));
               db.exec(QStringLiteral("UPDATE client SET nom = :N"), { QStringLiteral("X") });
               db.exec(QStringLiteral("SELECT * FROM nulle_part"));
           } };
    // The failure must come out as a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, prepareSchema(db, steps));
    // The first step stays; nothing of the second one does.
    QCOMPARE(version(db), 2);
    QVERIFY(columnsOf(db).value(QStringLiteral("facture_devis")).contains(QStringLiteral("echeance")));
    // client has exactly its first-version columns again, so the email column was rolled back.
    QCOMPARE(columnsOf(db).value(QStringLiteral("client")), columns.value(QStringLiteral("client")));
    // The name set to "X" was rolled back as well.
    QCOMPARE(everyValue(db, columns), before);
}

void SchemaTest::firstVersionGainsTheInvoiceMentions()
{
    FilledFirstVersion file;
    Database &db = file.db;
    const QHash<QString, QStringList> &columns = file.columns;
    const QList<QVariantList> &before = file.before;

    // With no list given, the program's own steps run from version 1 to the end.
    prepareSchema(db);
    QCOMPARE(version(db), schemaVersion());
    QCOMPARE(everyValue(db, columns), before);

    // Every new column reads as the row did before.
    const Company company = readCompany(db, QStringLiteral("L'Atelier Zèbre"));
    QCOMPARE(company.tva_intracommunautaire, QString());
    QCOMPARE(company.iban, QString());
    // Rows that existed before take the default payment delay of 30, and clients count as
    // professional (1).
    QCOMPARE(company.delai_paiement, 30);
    QCOMPARE(company.penalites_retard, QString());
    QCOMPARE(company.escompte, QString());
    const Client client
        = readClient(db, db.scalarId(QStringLiteral("SELECT id FROM client WHERE identifiant = 'DUP'")));
    QCOMPARE(client.siren, QString());
    QCOMPARE(client.adresse_livraison, QString());
    QCOMPARE(client.professionnel, 1);
    const Document document = readDocument(
        db, db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'Facture 12'")));
    QCOMPARE(document.date_echeance, QString());
    QCOMPARE(document.date_livraison, QString());
    QCOMPARE(document.nature, QString());
    QCOMPARE(document.tva_debits, 0);
    const QList<Line> lines = readLines(db, document.id);
    QCOMPARE(lines.size(), 2);
    for (const Line &line : lines) {
        // The decimal quantity is the whole quantity times 1000: 3 gives 3000, and the empty line
        // gives 0. qint64 keeps the product from overflowing int.
        QCOMPARE(line.quantite_milliemes, line.quantite * qint64(1000));
        QCOMPARE(line.taux_tva, 2000);
        QCOMPARE(line.unite, QStringLiteral("C62"));
    }
    // Index 1 is the priced line with quantity 3 from fillEveryTable.
    QCOMPARE(lines.at(1).quantite, 3);

    // A company made afterwards starts with the usual texts.
    insertCompany(db, QStringLiteral("Neuve"), QStringLiteral("TVA 20 %"));
    const Company created = readCompany(db, QStringLiteral("Neuve"));
    QCOMPARE(
        created.penalites_retard, QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal"));
    QCOMPARE(created.escompte, QStringLiteral("Pas d'escompte pour paiement anticipé"));
    QCOMPARE(created.delai_paiement, 30);
}

void SchemaTest::firstVersionPrintsTheSameAmounts()
{
    FilledFirstVersion file;
    Database &db = file.db;
    prepareSchema(db);

    // No VAT situation, discount or country was ever chosen: standard lines,
    // French clients, nothing off.
    const qint64 id = db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'Facture 12'"));
    const InvoiceRecord record = readInvoiceRecord(db, id);
    QCOMPARE(record.client.pays, QStringLiteral("FR"));
    QCOMPARE(record.document.remise_pourcent, 0);
    QCOMPARE(record.document.remise_montant, 0);
    for (const Line &line : record.lines) {
        QCOMPARE(line.categorie_tva, QString());
        QCOMPARE(line.remise, 0);
    }
    // 3 × 1 234,56 at 20 %, 1,50 paid back: the figures the page printed.
    QCOMPARE(record.totals.netCents, 370368);
    QCOMPARE(record.totals.vatCents, 74074);
    QCOMPARE(record.totals.grossCents, 444442);
    // An empty heading is enough, since only the totals table is checked.
    const QString page = QString::fromUtf8(renderDocumentPage(record, CompanyHeading {}));
    // "~" stands for the narrow no-break space between the thousands.
    for (const QString &amount : { QStringLiteral("<tr><th>Total HT</th><td>3~703,68"),
             QStringLiteral("<tr><th>Total TVA</th><td>740,74"),
             QStringLiteral("<tr><th>Total TTC</th><td>4~444,42"),
             QStringLiteral("<tr><th>&Agrave; payer</th><td>4~445,92") })
        QVERIFY2(page.contains(QString(amount).replace(QLatin1Char('~'), QChar(0x202F))), qPrintable(amount));
}

void SchemaTest::wholeQuantityWrittenAloneGivesTheDecimalOne()
{
    AppFixture app;
    Database &db = app.db();
    // Old-style writes that set only the whole quantite, or no quantity at all, straight in SQL.
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite) VALUES (7, 4)"));
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES (7)"));
    QList<Line> lines = readLines(db, 7);
    // The file itself fills the decimal quantity from quantite: 4 gives 4000, and no quantity
    // gives 0.
    QCOMPARE(lines.at(0).quantite_milliemes, 4000);
    QCOMPARE(lines.at(1).quantite_milliemes, 0);

    // Changing only quantite must update the decimal quantity too: 6 gives 6000.
    db.exec(QStringLiteral("UPDATE ligne_facture_devis SET quantite = 6 WHERE id = :I"), { lines.at(0).id });
    QCOMPARE(readLines(db, 7).at(0).quantite_milliemes, 6000);
    // A writer of both columns keeps its decimal quantity.
    db.exec(QStringLiteral(
                "UPDATE ligne_facture_devis SET quantite = 3, quantite_milliemes = 2500 WHERE id = :I"),
        { lines.at(0).id });
    QCOMPARE(readLines(db, 7).at(0).quantite_milliemes, 2500);
}

void SchemaTest::previousVersionArchiveIsImportedAndMigrated()
{
    // The archive is built in its own temporary folder, away from the app's data set.
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("source"));
    const QString zipFile = other.filePath(QStringLiteral("archive.zip"));
    QHash<QString, QStringList> columns;
    QList<QVariantList> before;
    {
        // A data set written by the previous version: Acme and its rows.
        AppFixture previous;
        Database &db = previous.db();
        makeFirstVersion(db);
        fillEveryTable(db);
        // The company is renamed so the imported data set can be told apart from "Other" by name.
        db.exec(QStringLiteral("UPDATE entreprise SET nom = 'Acme'"));
        columns = columnsOf(db);
        before = everyValue(db, columns);
        // The connection is closed before the copy, so the copied file holds everything written.
        db.close();
        QDir().mkpath(source);
        QVERIFY(QFile::copy(previous.dir() + QStringLiteral("base.db"), source + QStringLiteral("/base.db")));
    }
    ZipFolder(source, zipFile);

    AppFixture app;
    app.addCompany(QStringLiteral("Other"));
    app.open(QStringLiteral("Other"));
    // Clears the recorded messages, so only the import's own output is checked.
    app.ui().reset();
    // The queued answer is returned as the chosen file when Button11 asks for an archive.
    app.ui().fileAnswers.enqueue(zipFile);
    QTest::mouseClick(child<QPushButton>(app.form2(), "Button11"), Qt::LeftButton);

    QCOMPARE(app.ui().errors, QStringList());
    Database &db = app.db();
    QCOMPARE(version(db), schemaVersion());
    // The imported first-version values read the same after the program's steps ran on them.
    QCOMPARE(everyValue(db, columns), before);
    // The priced line of document 1 had quantity 3, so its decimal quantity reads 3000.
    QCOMPARE(readLines(db, 1).at(1).quantite_milliemes, 3000);
    QCOMPARE(readCompany(db, QStringLiteral("Acme")).delai_paiement, 30);
}

void SchemaTest::newerFileIsRefusedAtStartUpUntouched_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<QString>("expected");
    // A version one above the program's gets the newer-file refusal. Negative versions get the
    // unknown-version message instead.
    QTest::newRow("later version") << schemaVersion() + 1 << refusal();
    // No program writes these: once taken for a step number, they read
    // outside the list of steps.
    QTest::newRow("negative version") << -1 << UnknownSchemaError(-1).message();
    // The lowest int takes the negative case to the very bottom of the int range.
    QTest::newRow("lowest version") << std::numeric_limits<int>::min()
                                    << UnknownSchemaError(std::numeric_limits<int>::min()).message();
}

void SchemaTest::newerFileIsRefusedAtStartUpUntouched()
{
    QFETCH(int, fileVersion);
    QFETCH(QString, expected);
    QByteArray bytes;
    // The callback writes the file into the fixture's folder and keeps its bytes for the final
    // comparison.
    AppFixture app([&](const QString &dir) { bytes = writeDatabaseOfVersion(dir, fileVersion); });
    // Start-up reports one message: the fixed prefix joined directly to the refusal text.
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Exception raised with message") + expected });
    // The refusal must name the file's version, for example -1 for the negative row.
    QVERIFY2(expected.contains(QString::number(fileVersion)), qPrintable(expected));

    // Every later action is refused the same way.
    app.form1().Edit1->setText(QStringLiteral("Acme"));
    // Trying to open a company after the refusal must fail with the same text, not touch the file.
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    QCOMPARE(app.ui().errors, QStringList { expected });
    // Neither the start-up nor the later action rewrote the file, not even its header.
    QCOMPARE(readFile(app.dir() + QStringLiteral("base.db")), bytes);
}

void SchemaTest::newerFileIsRefusedAtImportUntouched()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    app.open(QStringLiteral("Acme"));
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("source"));
    const QString zipFile = other.filePath(QStringLiteral("archive.zip"));
    writeNewerDatabase(source);
    ZipFolder(source, zipFile);
    app.ui().reset();
    // The snapshot is taken after the reset and before the click, so any change made by the import
    // would show up.
    const DataSetSnapshot before = dataSetSnapshot(app.dir());

    app.ui().fileAnswers.enqueue(zipFile);
    QTest::mouseClick(child<QPushButton>(app.form2(), "Button11"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.ui().errors.size(), 1);
    // endsWith allows a prefix ahead of the refusal text.
    QVERIFY2(app.ui().errors.first().endsWith(refusal()), qPrintable(app.ui().errors.first()));
    QCOMPARE(dataSetSnapshot(app.dir()), before);
    // The refused import must leave no leftovers in the data folder.
    QCOMPARE(importLeftovers(app.dir()), QStringList());
    // Nothing may be written under EXPORT by the refused import.
    QCOMPARE(filesUnder(app.dir() + QStringLiteral("EXPORT")), QStringList());
}

// QTEST_MAIN runs every private slot in order. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(SchemaTest)
#include "test_schema.moc"
