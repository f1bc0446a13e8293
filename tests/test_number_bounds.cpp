#include "AppFixture.h"
#include "SchemaRewind.h"
#include "TestFiles.h"

#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

// Numbers out of the program's bounds are refused where a file comes in,
// naming the table, the row and the column: a quantity of 1e308 or a text
// in a price would print absurd figures, and an id at the engine's bound
// would stop every addition.
namespace {
// A file of the program holding a company, a client, an invoice and two
// sound lines, to which each case adds its own value.
const QStringList soundRows {
    QStringLiteral("INSERT INTO entreprise (id, nom, mode_tva, tva) VALUES (1, 'Acme', 'TVA 20 %', 1)"),
    QStringLiteral(
        "INSERT INTO client (id, identifiant, nom, numero, entreprise) VALUES (1, 'C1', 'Dupont', 1, 1)"),
    QStringLiteral(
        "INSERT INTO facture_devis (id, nom, est_devis, numero, client, entreprise, deja_paye) VALUES "
        "(1, 'F1', 0, 1, 1, 1, 0)"),
    QStringLiteral(
        "INSERT INTO ligne_facture_devis (facture_devis, quantite_milliemes, prix_unitaire, taux_tva, "
        "ordre) VALUES (1, 2500, 1999, 2000, 1)"),
    QStringLiteral(
        "INSERT INTO ligne_facture_devis (facture_devis, quantite_milliemes, prix_unitaire, taux_tva, "
        "ordre) VALUES (1, -999999999999, 99, 550, 2)"),
};

// Writes the file at `version`, the one before the bounds were checked
// when it is 5.
void writeDatabase(const QString &file, const QString &statement, int version)
{
    {
        Database db;
        db.setPath(file);
        db.open();
    }
    Database db;
    db.setPath(file, Database::Mode::ForeignCopy);
    for (const QString &row : soundRows)
        db.exec(row);
    db.exec(statement);
    rewindSchemaTables(db, version);
}
// Imported at the current version, which no step looks at again: the data
// set in place stays as it was.
void expectImportRefused(const QString &statement, const QString &refusal)
{
    QTemporaryDir source;
    const QString imported = source.filePath(QStringLiteral("base.db"));
    writeDatabase(imported, statement, schemaVersion());
    const QString zipFile = source.filePath(QStringLiteral("archive.zip"));
    writeRawArchive(zipFile, { { "base.db", readFile(imported) } });
    const ImportOutcome outcome = importIntoFreshFolder(zipFile);
    QVERIFY2(outcome.refusal.contains(QStringLiteral("(base.db : ") + refusal), qPrintable(outcome.refusal));
    QVERIFY(outcome.dataSetKept);
}
} // namespace

class NumberBoundsTest : public QObject {
    Q_OBJECT
private slots:
    void outOfBoundsIsRefused_data();
    void outOfBoundsIsRefused();
    void articleOutOfBoundsIsRefusedAtImport_data();
    void articleOutOfBoundsIsRefusedAtImport();
    void soundFileIsTaken();
};

void NumberBoundsTest::outOfBoundsIsRefused_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("where");

    const auto line = [](const QString &values) {
        return QStringLiteral(
            "INSERT INTO ligne_facture_devis (facture_devis, quantite_milliemes, prix_unitaire, "
            "taux_tva, ordre) VALUES (%1)")
            .arg(values);
    };
    QTest::newRow("infinite quantity")
        << line(QStringLiteral("1, 9e999, 100, 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne quantite_milliemes vaut";
    QTest::newRow("quantity of 64 bits")
        << line(QStringLiteral("1, 9223372036854775807, 100, 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne quantite_milliemes "
           "vaut « 9223372036854775807 »";
    QTest::newRow("price of 1e308")
        << line(QStringLiteral("1, 1000, 1e308, 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne prix_unitaire vaut « 1e+308 »";
    QTest::newRow("price in cents and a half")
        << line(QStringLiteral("1, 1000, 10.5, 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne prix_unitaire";
    QTest::newRow("text as a price")
        << line(QStringLiteral("1, 1000, 'douze euros', 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne prix_unitaire vaut « douze "
           "euros »";
    QTest::newRow("rate above 100 %")
        << line(QStringLiteral("1, 1000, 100, 10001, 3"))
        << "table ligne_facture_devis, ligne 3 : la colonne taux_tva vaut « 10001 »";
    QTest::newRow("line amount beyond the money bound")
        << line(QStringLiteral("1, 999999999999, 99999999999, 2000, 3"))
        << "table ligne_facture_devis, ligne 3 : la quantité (quantite_milliemes) multipliée";
    QTest::newRow("payment beyond the money bound") << QStringLiteral(
        "INSERT INTO paiement (facture_devis, date_, montant) VALUES (1, '2026-01-05', "
        "100000000000)") << "table paiement, ligne 1 : la colonne montant vaut « 100000000000 »";
    QTest::newRow("text as a number") << QStringLiteral("UPDATE facture_devis SET numero = 'douze'")
                                      << "table facture_devis, ligne 1 : la colonne numero vaut « douze »";
    QTest::newRow("number beyond 32 bits") << QStringLiteral("UPDATE client SET numero = 4294967296")
                                           << "table client, ligne 1 : la colonne numero vaut « 4294967296 »";
    QTest::newRow("id of 64 bits") << QStringLiteral(
        "INSERT INTO entreprise (id, nom) VALUES (9223372036854775807, 'Fin')")
                                   << "table entreprise, ligne 2 : la colonne id vaut « 9223372036854775807 "
                                      "», qui n'est pas un identifiant";
    QTest::newRow("reference beyond the id bound")
        << QStringLiteral("UPDATE facture_devis SET client = 1000000000000000")
        << "table facture_devis, ligne 1 : la colonne client vaut « 1000000000000000 », qui n'est pas un "
           "identifiant";
    QTest::newRow("counter of 64 bits")
        << QStringLiteral("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'client'")
        << "table sqlite_sequence : le compteur des identifiants de la table client vaut « "
           "9223372036854775807 »";
}

// At the start, the file stays at the version before; at an import, the data
// set in place stays as it was. Both say the same.
void NumberBoundsTest::outOfBoundsIsRefused()
{
    QFETCH(QString, statement);
    QFETCH(QString, where);
    const QString refusal = QStringLiteral("valeur hors limites, ") + where;

    QTemporaryDir source;
    const QString opened = source.filePath(QStringLiteral("ouverte.db"));
    writeDatabase(opened, statement, 5);
    Database db;
    db.setPath(opened);
    try {
        db.open();
        QFAIL("the file was opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(refusal), qPrintable(error.message()));
    }
    db.setPath(opened, Database::Mode::ReadOnly);
    QCOMPARE(db.scalarInt(QStringLiteral("PRAGMA user_version")), 5);

    expectImportRefused(statement, refusal);
}

// The catalogue came after the step that checks bounds at the start: its
// numbers are checked where files come in, at the import.
void NumberBoundsTest::articleOutOfBoundsIsRefusedAtImport_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("where");

    const auto article = [](const QString &values) {
        return QStringLiteral("INSERT INTO article (entreprise, reference, description, prix_unitaire, "
                              "taux_tva) VALUES (%1)")
            .arg(values);
    };
    QTest::newRow("price beyond 32 bits")
        << article(QStringLiteral("1, 'VIS', 'Vis', 4294967296, 2000"))
        << "table article, ligne 1 : la colonne prix_unitaire vaut « 4294967296 »";
    QTest::newRow("rate above 100 %") << article(QStringLiteral("1, 'VIS', 'Vis', 100, 10001"))
                                      << "table article, ligne 1 : la colonne taux_tva vaut « 10001 »";
}

void NumberBoundsTest::articleOutOfBoundsIsRefusedAtImport()
{
    QFETCH(QString, statement);
    QFETCH(QString, where);
    expectImportRefused(statement, QStringLiteral("valeur hors limites, ") + where);
}

// The bounds themselves are taken, and so are the sound rows.
void NumberBoundsTest::soundFileIsTaken()
{
    QTemporaryDir source;
    const QString file = source.filePath(QStringLiteral("base.db"));
    writeDatabase(
        file, QStringLiteral("INSERT INTO entreprise (id, nom) VALUES (999999999999999, 'Dernière')"), 5);
    Database db;
    db.setPath(file);
    db.open();
    QCOMPARE(db.scalarInt(QStringLiteral("PRAGMA user_version")), schemaVersion());
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT count(*) FROM ligne_facture_devis")), 2);
}

QTEST_MAIN(NumberBoundsTest)
#include "test_number_bounds.moc"
