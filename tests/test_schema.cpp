#include "AppFixture.h"
#include "TestFiles.h"

#include "output/FolderUtils.h"
#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/Schema.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Schema versions: the steps that bring an older base.db to the program's
// version, and the refusal of a newer one.
namespace {
const char *const tables[]
    = { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" };

// Every value of every row of every table, read by the columns the table had
// before any step ran.
QList<QVariantList> everyValue(Database &db, const QHash<QString, QStringList> &columns)
{
    QList<QVariantList> rows;
    for (const char *table : tables) {
        ResultSet row
            = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        while (row.next()) {
            QVariantList values { QLatin1String(table) };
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
    db.exec(QStringLiteral(
                "INSERT INTO entreprise (nom, mode_tva, tva, adresse, logo) VALUES (:N, :M, 1, :A, :L)"),
        { QStringLiteral("L'Atelier Zèbre"), QStringLiteral("TVA non applicable, art. 293-B du CGI"),
            QStringLiteral("1 rue d'en haut\r\n75000 Paris"), QStringLiteral("1.png") });
    db.exec(
        QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) VALUES (:I, :N, "
                       ":A, :U, 1)"),
        { QStringLiteral("DUP"), QStringLiteral("Dupont & fils"), QString(), 2147483647 });
    db.exec(QStringLiteral(
                "INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                "infos_complementaires, entreprise, deja_paye) VALUES (:N, 0, :M, 1, 12, :D, 1, :I, 1, "
                ":P)"),
        { QStringLiteral("Facture 12"), QStringLiteral("TVA 20 %"), QStringLiteral("2024-02-29"),
            QStringLiteral("ligne 1\nligne 2"), -150 });
    db.exec(
        QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, quantite, "
                       "prix_unitaire, ordre) VALUES (1, :R, :D, 3, :P, 1)"),
        { QStringLiteral("RÉF-1"), QStringLiteral("Pose « complète »"), 123456.0 });
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES (1)"));
    db.exec(QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                           "dernier_devis) VALUES (1, 4, 12, 0)"));
}

void addColumn(Database &db)
{
    db.exec(QStringLiteral("ALTER TABLE facture_devis ADD COLUMN echeance TEXT"));
}

// A change that ALTER TABLE cannot make: the table is copied into a new one.
void rebuildTable(Database &db)
{
    db.exec(
        QStringLiteral("CREATE TABLE client_nouveau (id INTEGER PRIMARY KEY AUTOINCREMENT, identifiant TEXT, "
                       "nom TEXT, adresse TEXT, numero INTEGER, entreprise INTEGER, email TEXT)"));
    db.exec(QStringLiteral("INSERT INTO client_nouveau (id, identifiant, nom, adresse, numero, entreprise) "
                           "SELECT id, identifiant, nom, adresse, numero, entreprise FROM client"));
    db.exec(QStringLiteral("DROP TABLE client"));
    db.exec(QStringLiteral("ALTER TABLE client_nouveau RENAME TO client"));
}

int version(Database &db)
{
    return db.scalarInt(QStringLiteral("PRAGMA user_version"));
}

// A base.db of a later version than the program's, in `dir`.
QByteArray writeNewerDatabase(const QString &dir)
{
    QDir().mkpath(dir);
    {
        Database db;
        db.setPath(dir + QStringLiteral("/base.db"));
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion() + 1));
    }
    return readFile(dir + QStringLiteral("/base.db"));
}

QString refusal()
{
    return NewerSchemaError(schemaVersion() + 1).message();
}
} // namespace

Q_DECLARE_METATYPE(SchemaStep)

class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void newFileIsAtTheProgramsVersion();
    void stepKeepsEveryValue_data();
    void stepKeepsEveryValue();
    void failingStepLeavesTheVersionBefore();
    void newerFileIsRefusedAtStartUpUntouched();
    void newerFileIsRefusedAtImportUntouched();
};

void SchemaTest::newFileIsAtTheProgramsVersion()
{
    AppFixture app;
    QCOMPARE(version(app.db()), schemaVersion());
}

void SchemaTest::stepKeepsEveryValue_data()
{
    QTest::addColumn<int>("startVersion");
    QTest::addColumn<SchemaStep>("step");
    QTest::newRow("column added to version 1") << 1 << SchemaStep(addColumn);
    QTest::newRow("table rebuilt from version 1") << 1 << SchemaStep(rebuildTable);
    // Written before versions existed: the five tables alone make version 1.
    QTest::newRow("file without version") << 0 << SchemaStep(addColumn);
}

void SchemaTest::stepKeepsEveryValue()
{
    QFETCH(int, startVersion);
    QFETCH(SchemaStep, step);
    AppFixture app;
    Database &db = app.db();
    fillEveryTable(db);
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(startVersion));
    const QHash<QString, QStringList> columns = columnsOf(db);
    const QList<QVariantList> before = everyValue(db, columns);

    const QList<SchemaStep> steps = { step };
    prepareSchema(db, steps);
    QCOMPARE(version(db), 2);
    QCOMPARE(everyValue(db, columns), before);
    // The same values, read by a new connection to the file.
    Database other;
    other.setPath(db.path(), Database::Mode::ReadOnly);
    QCOMPARE(everyValue(other, columns), before);
}

void SchemaTest::failingStepLeavesTheVersionBefore()
{
    AppFixture app;
    Database &db = app.db();
    fillEveryTable(db);
    // Both steps are due, whatever version the program's own steps reach.
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
    const QHash<QString, QStringList> columns = columnsOf(db);
    const QList<QVariantList> before = everyValue(db, columns);
    const QList<SchemaStep> steps
        = { addColumn, [](Database &db) {
               db.exec(QStringLiteral("ALTER TABLE client ADD COLUMN email TEXT"));
               db.exec(QStringLiteral("UPDATE client SET nom = :N"), { QStringLiteral("X") });
               db.exec(QStringLiteral("SELECT * FROM nulle_part"));
           } };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, prepareSchema(db, steps));
    // The first step stays; nothing of the second one does.
    QCOMPARE(version(db), 2);
    QVERIFY(columnsOf(db).value(QStringLiteral("facture_devis")).contains(QStringLiteral("echeance")));
    QCOMPARE(columnsOf(db).value(QStringLiteral("client")), columns.value(QStringLiteral("client")));
    QCOMPARE(everyValue(db, columns), before);
}

void SchemaTest::newerFileIsRefusedAtStartUpUntouched()
{
    QByteArray bytes;
    AppFixture app([&](const QString &dir) { bytes = writeNewerDatabase(dir); });
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Exception raised with message") + refusal() });

    // Every later action is refused the same way.
    app.form1().Edit1->setText(QStringLiteral("Acme"));
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    QCOMPARE(app.ui().errors, QStringList { refusal() });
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
    const DataSetSnapshot before = dataSetSnapshot(app.dir());

    app.ui().fileAnswers.enqueue(zipFile);
    QTest::mouseClick(app.form2().Button11, Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.ui().errors.size(), 1);
    QVERIFY2(app.ui().errors.first().endsWith(refusal()), qPrintable(app.ui().errors.first()));
    QCOMPARE(dataSetSnapshot(app.dir()), before);
    QCOMPARE(importLeftovers(app.dir()), QStringList());
    QCOMPARE(filesUnder(app.dir() + QStringLiteral("EXPORT")), QStringList());
}

QTEST_MAIN(SchemaTest)
#include "test_schema.moc"
