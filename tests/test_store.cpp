// The row types and their store functions, and the PDF workflow, run on a
// database and a folder of their own, without windows.

#include "TestFiles.h"

#include "output/DocumentPdf.h"
#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Counters.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Lines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// Gives each test its own temporary folder and database. folder is declared before db, so it
// exists when the constructor builds the path and is removed only after db is destroyed.
struct Store {
    Store()
    {
        db.setPath(folder.path() + QStringLiteral("/base.db"));
        db.open();
    }
    // The trailing slash lets callers append relative paths such as "html2pdf/lance.sh" or
    // "PDF/1.pdf" directly.
    QString dir() const { return folder.path() + QLatin1Char('/'); }
    // Runs raw SQL through db.scalar, so tests can check stored columns without going through the
    // read functions.
    QVariant stored(const QString &sql, const QVariantList &values = {}) { return db.scalar(sql, values); }

    QTemporaryDir folder;
    Database db;
};

// The CRLF in infos_complementaires checks that line breaks survive a round trip. Company 3 and
// deja_paye 1050 are the values later tests compare against.
Document sampleDocument(const QString &nom, int est_devis)
{
    Document d;
    d.nom = nom;
    d.est_devis = est_devis;
    d.mode_tva = QStringLiteral("TVA 20 %");
    d.tva = 1;
    d.numero = 12;
    d.date_ = QStringLiteral("2023-04-05");
    d.client = 7;
    d.infos_complementaires = QStringLiteral("Livraison\r\nrapide");
    d.entreprise = 3;
    d.deja_paye = 1050;
    return d;
}
} // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void rowsReadBackAsWritten();
    void absentRowsReadEmpty();
    void savesKeepWhatIsSetAtCreation_data();
    void savesKeepWhatIsSetAtCreation();
    void uniquenessChecks_data();
    void uniquenessChecks();
    void searchesCoverEveryCompany();
    void conversionCopiesLinesValueForValue();
    void pdfWorkflow_data();
    void pdfWorkflow();
};

void StoreTest::rowsReadBackAsWritten()
{
    Store s;
    insertCompany(s.db, QStringLiteral("Acme"), QStringLiteral("TVA non applicable"));
    Company company = readCompany(s.db, QStringLiteral("Acme"));
    // A positive id shows the company row was inserted and found again by name.
    QVERIFY(company.id > 0);
    company.tva = 1;
    company.email = QStringLiteral("a@acme.fr");
    company.adresse = QStringLiteral("1 rue\r\nParis");
    company.telephone = QStringLiteral("01");
    company.siret = QStringLiteral("123");
    company.siren = QStringLiteral("456");
    company.forme = QStringLiteral("SARL");
    updateCompanyDetails(s.db, company);
    // The logo is stored by its own function, not by updateCompanyDetails, so the local copy is
    // given it by hand before comparing.
    setCompanyLogo(s.db, company.id, QStringLiteral("1.png"));
    company.logo = QStringLiteral("1.png");
    QCOMPARE(readCompany(s.db, QStringLiteral("Acme")), company);

    Client client { 0, QStringLiteral("C1"), QStringLiteral("Dupont"), QStringLiteral("2 rue"), 5,
        company.id };
    // The 0 id is only a placeholder; insertClient returns the real id, which every later read is
    // compared with.
    client.id = insertClient(s.db, client);
    QVERIFY(client.id > 0);
    QCOMPARE(readClient(s.db, client.id), client);
    const QList<NamedRow> clients { NamedRow { client.id, QStringLiteral("C1") } };
    QCOMPARE(clientList(s.db, company.id), clients);

    Document document = sampleDocument(QStringLiteral("F1"), 0);
    document.id = insertDocument(s.db, document);
    QCOMPARE(readDocument(s.db, document.id), document);
    const QList<NamedRow> listed { NamedRow { document.id, QStringLiteral("F1") } };
    QCOMPARE(documentList(s.db, 3), listed);
    QCOMPARE(readFirstDocument(s.db, 3), document);

    insertEmptyLine(s.db, document.id);
    insertEmptyLine(s.db, document.id);
    QList<Line> lines = readLines(s.db, document.id);
    QCOMPARE(lines.size(), 2);
    // The first line gets 2 as its last field and the second gets 1. The read at the next
    // comparison returns the second line first, so readLines orders by that field rather than by
    // insertion.
    lines[0] = { lines[0].id, document.id, QStringLiteral("R"), QStringLiteral("D"), 3, 250, 2 };
    lines[1] = { lines[1].id, document.id, QStringLiteral("S"), QStringLiteral("E"), 1, -5, 1 };
    updateLine(s.db, lines[0]);
    updateLine(s.db, lines[1]);
    QCOMPARE(readLines(s.db, document.id), (QList<Line> { lines[1], lines[0] }));
    deleteLine(s.db, lines[1].id);
    QCOMPARE(readLines(s.db, document.id), QList<Line> { lines[0] });

    const Counters counters { company.id, 4, 5, 6 };
    // countersStored is checked before and after the insert, so a false answer for a missing row
    // is tested too.
    QVERIFY(!countersStored(s.db, company.id));
    insertCounters(s.db, counters);
    QVERIFY(countersStored(s.db, company.id));
    QCOMPARE(readCounters(s.db, company.id), counters);
}

void StoreTest::absentRowsReadEmpty()
{
    // Reads of rows that don't exist return default-constructed values or empty lists rather than
    // failing.
    Store s;
    QCOMPARE(readCompany(s.db, QStringLiteral("Aucune")), Company());
    QCOMPARE(readClient(s.db, 9), Client());
    QCOMPARE(readDocument(s.db, 9), Document());
    QCOMPARE(readFirstDocument(s.db, 1), Document());
    QCOMPARE(readLines(s.db, 9), QList<Line>());
    QCOMPARE(readCounters(s.db, 9), Counters());
}

// A save writes what the user edits; the type of a document and the owner of
// a client, a line or counters stay as they were created.
void StoreTest::savesKeepWhatIsSetAtCreation_data()
{
    QTest::addColumn<std::function<void(Database &)>>("save");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    using Save = std::function<void(Database &)>;
    // The save asks for type 0 and company 99, yet the expected row keeps type 1 and company 3
    // from when "D1" was inserted. Only the name and deja_paye take the new values.
    QTest::newRow("document") << Save([](Database &db) {
        Document saved = sampleDocument(QStringLiteral("F2"), 0);
        saved.id = 1;
        saved.entreprise = 99;
        updateDocument(db, saved);
    }) << "SELECT nom || '|' || est_devis || '|' || entreprise || '|' || deja_paye FROM facture_devis"
                              << "F2|1|3|1050";
    // Company 99 is ignored: the client keeps company 3 from its insert, while the identifier,
    // name and number change.
    QTest::newRow("client") << Save([](Database &db) {
        updateClient(
            db, { 1, QStringLiteral("C2"), QStringLiteral("Durand"), QStringLiteral("3 rue"), 8, 99 });
    }) << "SELECT identifiant || '|' || nom || '|' || numero || '|' || entreprise FROM client"
                            << "C2|Durand|8|3";
    // Document 99 is ignored: the line stays on document 1, and the reference and unit price
    // change.
    QTest::newRow("line") << Save([](Database &db) {
        updateLine(db, { 1, 99, QStringLiteral("R2"), QStringLiteral("D2"), 2, 300, 4 });
    }) << "SELECT facture_devis || '|' || reference || '|' || prix_unitaire FROM ligne_facture_devis"
                          << "1|R2|300";
    // saved.logo is empty, yet the logo stays "1.png", so updateCompanyDetails doesn't write the
    // logo column.
    QTest::newRow("company details") << Save([](Database &db) {
        Company saved;
        saved.id = 1;
        saved.nom = QStringLiteral("Acme 2");
        saved.forme = QStringLiteral("SAS");
        updateCompanyDetails(db, saved);
    }) << "SELECT nom || '|' || forme || '|' || logo FROM entreprise"
                                     << "Acme 2|SAS|1.png";
    // Only company 3's counters change; company 4's row keeps its 1|1|1.
    QTest::newRow("counters") << Save([](Database &db) {
        updateCounters(db, { 3, 7, 8, 9 });
    })
                              << "SELECT group_concat(entreprise || '|' || dernier_client || '|' || "
                                 "derniere_facture || '|' || dernier_devis, ';') FROM derniers_numeros"
                              << "3|7|8|9;4|1|1|1";
}

void StoreTest::savesKeepWhatIsSetAtCreation()
{
    QFETCH(std::function<void(Database &)>, save);
    QFETCH(QString, check);
    QFETCH(QString, expected);

    // Each insert creates the first row of its table, so every save above can address id 1.
    // Counters exist for two companies so that a save touching both would show.
    Store s;
    insertCompany(s.db, QStringLiteral("Acme"), QString());
    setCompanyLogo(s.db, 1, QStringLiteral("1.png"));
    insertClient(s.db, { 0, QStringLiteral("C1"), QStringLiteral("Dupont"), QStringLiteral("2 rue"), 5, 3 });
    insertDocument(s.db, sampleDocument(QStringLiteral("D1"), 1));
    insertEmptyLine(s.db, 1);
    insertCounters(s.db, { 3, 1, 1, 1 });
    insertCounters(s.db, { 4, 1, 1, 1 });

    save(s.db);
    QCOMPARE(s.stored(check).toString(), expected);
}

void StoreTest::uniquenessChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("taken");

    // Five rows for each of the three kinds, fifteen in all. An empty kept means the plain check;
    // otherwise the named row's own id is passed to the ByOther check.
    for (const char *kind : { "company", "client", "document" }) {
        QTest::addRow("%s: free name", kind) << kind << "Libre"
                                             << "" << false;
        // "Autre" belongs to company 2 for clients and to company 3 for documents, while "Mien" is
        // company 1's. A name is therefore taken whatever company owns it.
        QTest::addRow("%s: name of another company's row", kind) << kind << "Autre"
                                                                 << "" << true;
        // The row named "Autre" is the one kept, so its own name doesn't count as taken.
        QTest::addRow("%s: own name kept", kind) << kind << "Autre"
                                                 << "Autre" << false;
        QTest::addRow("%s: name of another row, own kept", kind) << kind << "Autre"
                                                                 << "Mien" << true;
        // "autre" isn't taken although "Autre" exists, so these checks compare names
        // case-sensitively.
        QTest::addRow("%s: names differ in case", kind) << kind << "autre"
                                                        << "" << false;
    }
}

void StoreTest::uniquenessChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QFETCH(bool, taken);

    Store s;
    insertCompany(s.db, QStringLiteral("Mien"), QString());
    insertCompany(s.db, QStringLiteral("Autre"), QString());
    insertClient(s.db, { 0, QStringLiteral("Mien"), QStringLiteral("n"), QStringLiteral("a"), 1, 1 });
    insertClient(s.db, { 0, QStringLiteral("Autre"), QStringLiteral("n"), QStringLiteral("a"), 1, 2 });
    Document mine = sampleDocument(QStringLiteral("Mien"), 0);
    mine.entreprise = 1;
    insertDocument(s.db, mine);
    insertDocument(s.db, sampleDocument(QStringLiteral("Autre"), 1));

    bool found = false;
    // The kept row's id is looked up by name: through readCompany for companies and through raw
    // SQL for clients and documents.
    if (kind == QLatin1String("company")) {
        found = kept.isEmpty() ? companyNameTaken(s.db, name)
                               : companyNameTakenByOther(s.db, name, readCompany(s.db, kept).id);
    } else if (kind == QLatin1String("client")) {
        found = kept.isEmpty()
            ? clientIdentifiantTaken(s.db, name)
            : clientIdentifiantTakenByOther(s.db, name,
                s.db.scalarId(QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { kept }));
    } else {
        found = kept.isEmpty()
            ? documentNameTaken(s.db, name)
            : documentNameTakenByOther(s.db, name,
                s.db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { kept }));
    }
    QCOMPARE(found, taken);
}

void StoreTest::searchesCoverEveryCompany()
{
    Store s;
    insertClient(
        s.db, { 0, QStringLiteral("C1"), QStringLiteral("Dupont"), QStringLiteral("rue Haute"), 1, 1 });
    insertClient(
        s.db, { 0, QStringLiteral("C2"), QStringLiteral("Martin"), QStringLiteral("rue Basse"), 2, 2 });
    insertClient(s.db, { 0, QStringLiteral("C3"), QStringLiteral("Durand"), QStringLiteral("place"), 3, 1 });
    const auto names = [](const QList<NamedRow> &rows) {
        QStringList all;
        for (const NamedRow &row : rows)
            all.append(row.name);
        return all;
    };
    // The caller supplies the LIKE wildcards. "%rue%" matches C1's and C2's addresses even though
    // they belong to different companies.
    QCOMPARE(names(searchClients(s.db, QStringLiteral("%rue%"))), (QStringList { "C1", "C2" }));
    QCOMPARE(names(searchClients(s.db, QStringLiteral("%C3%"))), QStringList { "C3" });
    // "%dur%" still finds "Durand", so the client search ignores case, unlike the uniqueness
    // checks.
    QCOMPARE(names(searchClients(s.db, QStringLiteral("%dur%"))), QStringList { "C3" });
    // clientList and countClients are limited to company 1, so C2 is left out.
    QCOMPARE(names(clientList(s.db, 1)), (QStringList { "C1", "C3" }));
    QCOMPARE(countClients(s.db, 1), 2);

    Document other = sampleDocument(QStringLiteral("Facture B"), 0);
    other.entreprise = 4;
    insertDocument(s.db, sampleDocument(QStringLiteral("Facture A"), 0));
    insertDocument(s.db, other);
    // The search spans companies 3 and 4 and returns "Facture A" before "Facture B".
    const QList<NamedRow> found = searchDocuments(s.db, QStringLiteral("%Facture%"));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].name, QStringLiteral("Facture A"));
    QCOMPARE(found[1].name, QStringLiteral("Facture B"));
    // documentList for company 3 gives only the first result, with the same id and name as the
    // search found.
    QCOMPARE(documentList(s.db, 3), QList<NamedRow> { found[0] });
    QCOMPARE(countDocuments(s.db, 4), 1);
}

void StoreTest::conversionCopiesLinesValueForValue()
{
    Store s;
    const qint64 quote = insertDocument(s.db, sampleDocument(QStringLiteral("D1"), 1));
    // An empty line is added first, then a line inserted in raw SQL with a text quantity "2,5",
    // bypassing the line functions.
    insertEmptyLine(s.db, quote);
    s.db.exec(
        QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, quantite, prix_unitaire, "
                       "ordre) VALUES (:F, 'R', '2,5', 1999, 3)"),
        { quote });

    Document made = readDocument(s.db, quote);
    made.nom = QStringLiteral("F1");
    made.est_devis = 0;
    // The new document's lines are copied from the quote; the new id is expected to be above the
    // quote's.
    const int invoice = insertDocumentWithLines(s.db, made, quote);
    QVERIFY(invoice > quote);
    Document expected = sampleDocument(QStringLiteral("F1"), 0);
    expected.id = invoice;
    // made still carries deja_paye 1050, yet the invoice reads back 0 and its column holds NULL.
    // The amount already paid isn't copied into the new document.
    expected.deja_paye = 0;
    QCOMPARE(readDocument(s.db, invoice), expected);
    QVERIFY(
        s.stored(QStringLiteral("SELECT deja_paye FROM facture_devis WHERE id = :I"), { invoice }).isNull());

    // An empty column stays empty, a text stays a text.
    const QString copied = QStringLiteral(
        "SELECT group_concat(ifnull(reference, '-') || '|' || ifnull(typeof(quantite), '-') || '|' || "
        "ifnull(quantite, '-') || '|' || ifnull(ordre, '-'), ';') FROM (SELECT * FROM ligne_facture_devis "
        "WHERE facture_devis = :F ORDER BY id)");
    // The empty line copies as all NULLs ("-|null|-|-"). The second keeps quantity as text "2,5"
    // rather than converting it to a number.
    QCOMPARE(s.stored(copied, { invoice }).toString(), QStringLiteral("-|null|-|-;R|text|2,5|3"));
    // Comparing with the quote's own lines shows the copy matches value for value, including
    // types.
    QCOMPARE(s.stored(copied, { invoice }), s.stored(copied, { quote }));
}

void StoreTest::pdfWorkflow_data()
{
    QTest::addColumn<QByteArray>("converter");
    QTest::addColumn<QString>("failure");

    // The script fails with 9 unless the HTML was written beside it, then creates facture.pdf. The
    // test expects the workflow to deliver it as PDF/1.pdf. In printf's format, "%%" prints a
    // single "%".
    QTest::newRow("converter makes the PDF") << QByteArray(
        "test -f \"$here/facture_devis.html\" || exit 9\nprintf '%%PDF-1.4' > \"$here/facture.pdf\"\n")
                                             << QString();
    // The error must hold the exit code and, after a blank line, what the converter printed.
    QTest::newRow("converter fails") << QByteArray("echo 'pas de moteur'\nexit 3\n")
                                     << QStringLiteral(
                                            "Le PDF n'a pas été généré : le convertisseur a échoué "
                                            "(code de sortie 3).\n\npas de moteur");
    // A clean exit with no PDF must still fail; only the start of the message is compared.
    QTest::newRow("converter makes nothing") << QByteArray(
        "exit 0\n") << QStringLiteral("Le PDF n'a pas été généré : le convertisseur n'a produit");
}

void StoreTest::pdfWorkflow()
{
    QFETCH(QByteArray, converter);
    QFETCH(QString, failure);

    Store s;
    insertDocument(s.db, sampleDocument(QStringLiteral("F1"), 0));
    const QString script = s.dir() + QStringLiteral("html2pdf/lance.sh");
    // The bash header sets here to the script's own folder, which the converter commands use to
    // find the HTML and write the PDF.
    writeFile(script, "#!/bin/bash\nhere=\"$(dirname \"$0\")\"\n" + converter);
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);

    // Records each value the workflow passes to the watcher, in order.
    QList<bool> running;
    const auto watch = [&running](bool now) { running << now; };
    try {
        // Document 1 is the invoice inserted above, and a default CompanyHeading is enough for the
        // converter.
        const QString pdf = generateDocumentPdf(readInvoiceRecord(s.db, 1), CompanyHeading(), s.dir(), watch);
        // Reaching this line in a row that expects a failure means no FileError was thrown.
        QVERIFY2(failure.isEmpty(), "no error raised");
        QCOMPARE(pdf, s.dir() + QStringLiteral("PDF/1.pdf"));
        QCOMPARE(readFile(pdf), QByteArray("%PDF-1.4"));
    } catch (const FileError &error) {
        QVERIFY2(!failure.isEmpty() && error.message().startsWith(failure), qPrintable(error.message()));
        // A failed conversion must leave no PDF where a successful one would have put it.
        QVERIFY(!QFile::exists(s.dir() + QStringLiteral("PDF/1.pdf")));
    }
    // The watcher hears of the converter's start and of its end, however it ends.
    QCOMPARE(running, (QList<bool> { true, false }));
}

QTEST_GUILESS_MAIN(StoreTest)
#include "test_store.moc"
