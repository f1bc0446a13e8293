/*
 * Checks that texts longer than their field allows are refused with a stated reason, both when a
 * domain action is called and when a data set is imported. OneCompany builds a small fresh
 * database in a temporary folder. Each Action lambda wraps one domain call around the text under
 * test. typedTextIsBounded runs each row on its own OneCompany, compares the Outcome's reason and
 * done flag, and checks that a refused action left the client table as it was.
 * importedTextIsBounded zips a database holding an over-long client name and expects the import to
 * refuse it, name the table, row and column, and keep the data set.
 */
#include "AppFixture.h"
#include "TestFiles.h"

#include "domain/ClientActions.h"
#include "domain/DocumentActions.h"
#include "storage/Database.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Texts longer than their field takes are refused where they are typed and
// where they are imported: a client name of 200 000 characters held the
// converter for two minutes, and no PDF could be made for that client.
namespace {
// One company, "Acme" (id 1), with the client "C1" (id 1) and the quote "D1"
// (id 1).
struct OneCompany {
    // The folder is declared before the database, so the database is destroyed first and its file
    // is closed before QTemporaryDir removes the folder.
    QTemporaryDir dir;
    Database db;
    OneCompany()
    {
        db.setPath(dir.filePath(QStringLiteral("base.db")));
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Acme')"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, entreprise) "
                               "VALUES ('C1', 'Client', 'Rue', 1)"));
        db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, numero, date_, client, "
                               "entreprise) VALUES ('D1', 1, 'TVA', 1, '2026-12-01', 1, 1)"));
    }
};

// The identifier C2 differs from the existing C1, so an added client does not clash with it and
// only the text under test can cause a refusal.
Client client(const QString &nom, const QString &adresse)
{
    Client c;
    c.identifiant = QStringLiteral("C2");
    c.nom = nom;
    c.adresse = adresse;
    c.entreprise = 1;
    return c;
}

// Number 7 and name F7 keep a new invoice apart from quote D1, which has number 1.
Document invoice(const QString &nom, const QString &infos)
{
    Document d;
    d.nom = nom;
    d.mode_tva = QStringLiteral("TVA");
    d.numero = 7;
    d.date_ = QStringLiteral("2026-12-01");
    d.client = 1;
    d.entreprise = 1;
    d.infos_complementaires = infos;
    return d;
}

// Answers true to any question an action asks, so no prompt blocks and only the length check can
// refuse.
const auto yes = [](const QString &) { return true; };

using Action = std::function<Outcome(Database &, const QString &text)>;
} // namespace

// Registers the std::function type so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Action)

class TextLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void typedTextIsBounded_data();
    void typedTextIsBounded();
    void importedTextIsBounded();
};

void TextLimitsTest::typedTextIsBounded_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty when the action is done

    const Action addClientNamed = [](Database &db, const QString &text) {
        return addClient(db, client(text, QStringLiteral("Rue")), yes);
    };
    const Action addClientAt = [](Database &db, const QString &text) {
        return addClient(db, client(QStringLiteral("Dupont"), text), yes);
    };
    // Keeping id 1 and identifier C1 makes modifyClient change the existing row rather than add a
    // new one.
    const Action renameClient = [](Database &db, const QString &text) {
        Client c = client(text, QStringLiteral("Rue"));
        c.id = 1;
        c.identifiant = QStringLiteral("C1");
        return modifyClient(db, c, yes);
    };
    const Action addInvoiceNamed
        = [](Database &db, const QString &text) { return addDocument(db, invoice(text, QString()), true); };
    const Action addInvoiceWith = [](Database &db, const QString &text) {
        return addDocument(db, invoice(QStringLiteral("F7"), text), true);
    };
    const Action modifyInvoiceWith = [](Database &db, const QString &text) {
        Document d = invoice(QStringLiteral("D1"), text);
        d.id = 1;
        return modifyDocument(db, d);
    };
    const Action convertNamed = [](Database &db, const QString &text) {
        // Converts quote 1 (D1) into an invoice named after the text under test; the callback
        // accepts every question it is given.
        return convertQuoteToInvoice(db, 1, text, QDate::currentDate(), [](const QString &) { return true; });
    };

    // Each limit is tested at its edge: 500 characters pass and 501 are refused, and the address
    // limit likewise at 5000 and 5001.
    const QString name500(500, QLatin1Char('n'));
    const QString name501(501, QLatin1Char('n'));
    QTest::newRow("client name of 200 000")
        << addClientNamed << QString(200000, QLatin1Char('n'))
        << "Texte trop long : le nom compte 200000 caractères, 500 au plus.";
    QTest::newRow("client name of 501")
        << addClientNamed << name501 << "Texte trop long : le nom compte 501 caractères, 500 au plus.";
    QTest::newRow("client name of 500") << addClientNamed << name500 << QString();
    QTest::newRow("client renamed 501")
        << renameClient << name501 << "Texte trop long : le nom compte 501 caractères, 500 au plus.";
    QTest::newRow("address of 5001") << addClientAt << QString(5001, QLatin1Char('a'))
                                     << "Texte trop long : l'adresse compte 5001 caractères, 5000 au plus.";
    // A character beyond U+FFFF is one, though Qt holds it in two units.
    QTest::newRow("address of 5000 beyond U+FFFF")
        << addClientAt << QString::fromUcs4(std::u32string(5000, U'\U0001F600').c_str(), 5000) << QString();
    QTest::newRow("invoice name of 501")
        << addInvoiceNamed << name501 << "Texte trop long : le nom compte 501 caractères, 500 au plus.";
    QTest::newRow("further information of 5001")
        << addInvoiceWith << QString(5001, QLatin1Char('i'))
        << "Texte trop long : les informations complémentaires compte 5001 caractères, 5000 au plus.";
    QTest::newRow("further information changed to 5001")
        << modifyInvoiceWith << QString(5001, QLatin1Char('i'))
        << "Texte trop long : les informations complémentaires compte 5001 caractères, 5000 au plus.";
    QTest::newRow("further information of 5000")
        << addInvoiceWith << QString(5000, QLatin1Char('i')) << QString();
    QTest::newRow("invoice of a quote named 501")
        << convertNamed << name501 << "Texte trop long : le nom compte 501 caractères, 500 au plus.";
}

void TextLimitsTest::typedTextIsBounded()
{
    QFETCH(Action, action);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    // Each row gets a fresh database, so no row sees what another row wrote.
    OneCompany acme;
    const Outcome outcome = action(acme.db, text);
    // An empty reason must go with a done outcome, and a non-empty reason with a refusal.
    QCOMPARE(outcome.reason(), refusal);
    QCOMPARE(outcome.isDone(), refusal.isEmpty());
    // 9 is "Client" (6) plus "Rue" (3), the only row OneCompany writes, so a refused action has
    // neither added a client nor renamed C1.
    if (!outcome.isDone())
        QCOMPARE(
            acme.db.scalarInt(QStringLiteral("SELECT max(length(nom)) + max(length(coalesce(adresse, ''))) "
                                             "FROM client")),
            9);
}

// The attack's archive: a client whose name has 200 000 characters.
void TextLimitsTest::importedTextIsBounded()
{
    QTemporaryDir source;
    const QString file = source.filePath(QStringLiteral("base.db"));
    {
        Database db;
        db.setPath(file);
        // C1 becomes row 1 and the over-long C2 becomes row 2, which is the row the refusal
        // message must name.
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Acme')"));
        db.exec(
            QStringLiteral("INSERT INTO client (identifiant, nom, entreprise) VALUES ('C1', 'Court', 1)"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, entreprise) VALUES ('C2', :N, 1)"),
            { QString(200000, QLatin1Char('n')) });
    }
    const QString zipFile = source.filePath(QStringLiteral("archive.zip"));
    // The archive holds only base.db; the long name is written straight through SQL, so nothing on
    // the way can bound it.
    writeRawArchive(zipFile, { { "base.db", readFile(file) } });
    const ImportOutcome outcome = importIntoFreshFolder(zipFile);
    QVERIFY2(outcome.refusal.contains(QStringLiteral(
                 "(base.db : texte trop long, table client, ligne 2 : la colonne nom compte 200000 "
                 "caractères, quand le champ en admet 500 au plus)")),
        qPrintable(outcome.refusal));
    // A refused import leaves the data set in place.
    QVERIFY(outcome.dataSetKept);
}

// Builds a main that runs every slot of TextLimitsTest; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TextLimitsTest)
#include "test_text_limits.moc"
