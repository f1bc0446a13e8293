#include "AppFixture.h"
#include "TestFiles.h"

#include "output/DataSetArchive.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Lines.h"

#include <QTemporaryDir>
#include <QtTest>

// A new row never takes the id of a deleted one, whatever the file was
// written by: lines, payments and PDFs left by a deleted document would
// otherwise become the new document's.
namespace {
// The five tables as the first releases wrote them, without AUTOINCREMENT:
// SQLite then gives the largest id plus one, a deleted last row's id again.
const QStringList oldTables {
    QStringLiteral(
        "CREATE TABLE entreprise (id INTEGER PRIMARY KEY, nom TEXT, mode_tva TEXT, tva INTEGER, "
        "email TEXT, adresse TEXT, telephone TEXT, siret TEXT, siren TEXT, forme TEXT, logo TEXT)"),
    QStringLiteral("CREATE TABLE client (id INTEGER PRIMARY KEY, identifiant TEXT, nom TEXT, adresse TEXT, "
                   "numero INTEGER, entreprise INTEGER)"),
    QStringLiteral(
        "CREATE TABLE facture_devis (id INTEGER PRIMARY KEY, nom TEXT, est_devis INTEGER, mode_tva "
        "TEXT, tva INTEGER, numero INTEGER, date_ TEXT, client INTEGER, infos_complementaires "
        "TEXT, entreprise INTEGER, deja_paye INTEGER)"),
    QStringLiteral(
        "CREATE TABLE ligne_facture_devis (id INTEGER PRIMARY KEY, facture_devis INTEGER, reference "
        "TEXT, description TEXT, quantite INTEGER, prix_unitaire INTEGER, ordre INTEGER)"),
    QStringLiteral("CREATE TABLE derniers_numeros (entreprise INTEGER, dernier_client INTEGER, "
                   "derniere_facture INTEGER, dernier_devis INTEGER)"),
    QStringLiteral("CREATE INDEX ligne_facture_devis_document ON ligne_facture_devis (facture_devis, ordre)"),
    QStringLiteral("INSERT INTO entreprise (id, nom, mode_tva, tva) VALUES (1, 'Acme', 'TVA 20 %', 1)"),
    QStringLiteral("INSERT INTO client (id, identifiant, nom, entreprise) VALUES (1, 'C1', 'Dupont', 1)"),
    QStringLiteral(
        "INSERT INTO facture_devis (id, nom, est_devis, numero, client, entreprise) VALUES (1, 'F1', "
        "0, 1, 1, 1)"),
};

// Invoice 2 was deleted, but for its lines: the program of the time left them.
const QStringList deletedInvoiceLines {
    QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, description, quantite, prix_unitaire, "
                   "ordre) VALUES (2, 'Ligne de la facture supprimée', 1, 999, 1)"),
};

void writeDatabase(const QString &file, const QStringList &statements)
{
    Database db;
    db.setPath(file, Database::Mode::ForeignCopy);
    for (const QString &statement : statements)
        db.exec(statement);
}

// The id a new invoice of Acme gets.
qint64 newInvoiceId(Database &db)
{
    Document invoice;
    invoice.nom = QStringLiteral("Nouvelle");
    invoice.mode_tva = QStringLiteral("TVA 20 %");
    invoice.numero = 90;
    invoice.date_ = QStringLiteral("2026-01-05");
    invoice.client = 1;
    invoice.entreprise = 1;
    return insertDocument(db, invoice);
}
} // namespace

class UniqueIdsTest : public QObject {
    Q_OBJECT
private slots:
    void newDocumentTakesNoDeletedId_data();
    void newDocumentTakesNoDeletedId();
    void oldTablesKeepTheirRowsAndIndexes();
};

void UniqueIdsTest::newDocumentTakesNoDeletedId_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<qint64>("firstFreeId");

    QTest::newRow("old file opened, lines of a deleted invoice")
        << oldTables + deletedInvoiceLines << QString() << false << qint64(3);
    QTest::newRow("old file opened, PDF of a deleted invoice")
        << oldTables << QStringLiteral("7.pdf") << false << qint64(8);
    QTest::newRow("old file imported, PDF of a deleted invoice")
        << oldTables + deletedInvoiceLines << QStringLiteral("9.pdf") << true << qint64(10);
    QTest::newRow("other PDF names count for nothing")
        << oldTables << QStringLiteral("12a.pdf") << false << qint64(2);
}

void UniqueIdsTest::newDocumentTakesNoDeletedId()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, pdf);
    QFETCH(bool, imported);
    QFETCH(qint64, firstFreeId);

    QTemporaryDir source;
    const QString sourceDb = source.filePath(QStringLiteral("base.db"));
    writeDatabase(sourceDb, statements);
    const auto prepare = [&](const QString &dir) {
        if (imported)
            return;
        QFile::copy(sourceDb, dir + QStringLiteral("base.db"));
        if (!pdf.isEmpty())
            writeFile(dir + QStringLiteral("PDF/") + pdf, "%PDF-1.4 ancienne facture");
    };
    AppFixture app(prepare);
    if (imported) {
        QList<RawEntry> entries { { "base.db", readFile(sourceDb) } };
        entries.append({ "PDF/" + pdf.toUtf8(), "%PDF-1.4 ancienne facture" });
        const QString zipFile = source.filePath(QStringLiteral("archive.zip"));
        writeRawArchive(zipFile, entries);
        {
            DataSetImport import(app.dir(), zipFile);
            import.replace(app.db());
        }
        app.form1().FormActivate();
    }

    const qint64 id = newInvoiceId(app.db());
    QCOMPARE(id, firstFreeId);
    QVERIFY(readLines(app.db(), id).isEmpty());
}

// The rebuilt tables hold every row as it was, under the same ids, with
// their indexes, and refuse nothing they took before.
void UniqueIdsTest::oldTablesKeepTheirRowsAndIndexes()
{
    QTemporaryDir source;
    const QString sourceDb = source.filePath(QStringLiteral("base.db"));
    writeDatabase(sourceDb, oldTables + deletedInvoiceLines);
    AppFixture app([&](const QString &dir) { QFile::copy(sourceDb, dir + QStringLiteral("base.db")); });

    // Every table with an id of its own gives it once; the tables of one row
    // per company are keyed by the company's.
    QCOMPARE(app.db().scalarInt(QStringLiteral(
                 "SELECT count(*) FROM sqlite_master AS m WHERE type = 'table' AND "
                 "EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'id' AND pk = 1) AND "
                 "sql NOT LIKE '%AUTOINCREMENT%'")),
        0);
    QCOMPARE(
        app.db().texts(QStringLiteral("SELECT description FROM ligne_facture_devis WHERE facture_devis = "
                                      "2")),
        QStringList { QStringLiteral("Ligne de la facture supprimée") });
    QCOMPARE(app.db().texts(QStringLiteral("SELECT nom FROM facture_devis ORDER BY id")),
        QStringList { QStringLiteral("F1") });
    QCOMPARE(app.db().scalarInt(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                               "name = 'ligne_facture_devis_document'")),
        1);
    // The quantity of thousandths follows a whole quantity written alone,
    // as the triggers of the tables do.
    app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite) VALUES (1, 4)"));
    QCOMPARE(app.db().scalarInt(QStringLiteral("SELECT quantite_milliemes FROM ligne_facture_devis WHERE "
                                               "facture_devis = 1")),
        4000);
}

QTEST_MAIN(UniqueIdsTest)
#include "test_unique_ids.moc"
