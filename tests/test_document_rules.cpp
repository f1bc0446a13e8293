/*
 * Qt Test suite that checks an invoicing program's rules for documents, clients and totals against
 * a real database file. Most tests build their own OneCompany, which gives them a fresh database
 * in a temporary directory holding one company and one client. Documents are then added through
 * addDocument, or inserted by raw SQL where a test needs rows that the checks would refuse. The
 * data-driven tests pair each `_data` slot, which declares columns and rows, with a slot of the
 * same name that reads them through QFETCH. Together the tests cover number allocation, the order
 * of refusals, atomic writes, totals at the numeric bounds and follow-up sums.
 */
#include "domain/Amounts.h"
#include "domain/ClientActions.h"
#include "domain/DocumentActions.h"
#include "domain/FollowUp.h"
#include "domain/Numbering.h"
#include "output/DocumentPage.h"
#include "output/EInvoice.h"
#include "output/FacturXml.h"
#include "storage/Counters.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Lines.h"
#include "storage/Payments.h"
#include "storage/Transaction.h"

#include <QTemporaryDir>

#include <QTest>
#include <algorithm>

namespace {
// A data set of one company, "Acme" (id 1), with one client, "C1".
class OneCompany {
public:
    // The inserts rely on the tables existing once the path is set. Later code refers to the
    // company and the client as id 1, because they are the first rows of empty tables.
    OneCompany()
    {
        db.setPath(dir.filePath(QStringLiteral("base.db")));
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Acme')"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, entreprise) "
                               "VALUES ('C1', 'Client', 'Rue', 1)"));
    }
    // Builds a document without writing it. The date 2026-12-01 is what the due-date rows are
    // measured against, and it falls before the follow-up date of 2026-12-16 used in the totals
    // test.
    Document document(const QString &nom, bool quote, int numero) const
    {
        Document d;
        d.nom = nom;
        d.est_devis = quote ? 1 : 0;
        d.mode_tva = QStringLiteral("TVA");
        d.numero = numero;
        d.date_ = QStringLiteral("2026-12-01");
        d.client = 1;
        d.entreprise = 1;
        return d;
    }
    // Passes true for "client chosen". Any refusal aborts the run, so callers can use the returned
    // id directly. Exceptions still propagate, and documentAndCounterAreWrittenTogether relies on
    // that.
    qint64 add(const QString &nom, bool quote, int numero)
    {
        const Outcome outcome = addDocument(db, document(nom, quote, numero), true);
        if (!outcome.isDone())
            qFatal("not added: %s", qPrintable(outcome.reason()));
        return outcome.id();
    }
    // A NULL est_devis counts as an invoice through IFNULL. The list is sorted, so last() is the
    // highest invoice number.
    QList<int> invoiceNumbers()
    {
        QList<int> numbers;
        ResultSet row = db.select(QStringLiteral(
            "SELECT numero FROM facture_devis WHERE IFNULL(est_devis, 0) <> 1 ORDER BY numero"));
        while (row.next())
            numbers << row.integer(QStringLiteral("numero"));
        return numbers;
    }
    // The table name is concatenated into the SQL, so callers pass only literal table names.
    int count(const QString &table) { return db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    // dir is declared before db, so db is destroyed first and the database file is closed before
    // the directory is removed.
    QTemporaryDir dir;
    Database db;
};

// Used where the operation must not ask for confirmation. qFatal aborts the run, so the lambda
// never returns.
const Confirm neverAsked
    = [](const QString &question) -> bool { qFatal("unexpected question: %s", qPrintable(question)); };
// Accepts every question, for calls that are expected to ask.
const Confirm alwaysYes = [](const QString &) { return true; };
} // namespace

class DocumentRulesTest : public QObject {
    Q_OBJECT
private slots:
    void conversionTakesTheNextFreeNumber_data();
    void conversionTakesTheNextFreeNumber();
    void addRefusals_data();
    void addRefusals();
    void modifyKeepsAnOldSharedNumber();
    void documentAndCounterAreWrittenTogether();
    void nestedTransactions();
    void deletingADocumentDeletesItsLinesAndPayments();
    void clientCounterMovesWithTheClient();
    void totalsAgreeAtTheBounds_data();
    void totalsAgreeAtTheBounds();
    void numbersAreCheckedWithinTheWholeCompanyId();
    void followUpSumsInvoicesOrQuotesNeverBoth_data();
    void followUpSumsInvoicesOrQuotesNeverBoth();
};

// Whatever the counter says, the invoice a quote becomes never shares a
// number with another invoice of the company.
void DocumentRulesTest::conversionTakesTheNextFreeNumber_data()
{
    QTest::addColumn<QList<int>>("invoices");
    QTest::addColumn<int>("counter"); // -1: no counters row
    QTest::addColumn<int>("expected");
    // With no counters row, numbering behaves as if the counter were 0: invoice 1 is taken, so 2
    // follows.
    QTest::newRow("counters row missing") << QList<int> { 1 } << -1 << 2;
    QTest::newRow("counter up to date") << QList<int> { 1, 2 } << 2 << 3;
    // Free numbers are searched upward from the counter, not from the highest invoice: 2 and 3 are
    // taken, so 4 is chosen even though 5 exists.
    QTest::newRow("counter lowered below invoices") << QList<int> { 1, 2, 3, 5 } << 1 << 4;
    // A counter ahead of the invoices wins: 10 is taken, although 2 to 9 are free.
    QTest::newRow("counter ahead of invoices") << QList<int> { 1 } << 9 << 10;
    QTest::newRow("no invoice yet") << QList<int> {} << -1 << 1;
}

void DocumentRulesTest::conversionTakesTheNextFreeNumber()
{
    QFETCH(QList<int>, invoices);
    QFETCH(int, counter);
    QFETCH(int, expected);
    OneCompany acme;
    // Raw inserts bypass the number checks and leave the counters untouched, so only the row's
    // counter column decides the starting point.
    for (int numero : invoices)
        acme.db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, numero, entreprise) "
                                    "VALUES (:N, 0, :U, 1)"),
            { QStringLiteral("F%1").arg(numero), numero });
    // The quote is added before the counters are replaced, so its own counter write cannot
    // overwrite the row's setting.
    const qint64 quote = acme.add(QStringLiteral("Devis 1"), true, 1);
    if (counter < 0)
        acme.db.exec(QStringLiteral("DELETE FROM derniers_numeros"));
    else
        setCounters(acme.db, Counters { 1, 0, counter, 1 });

    // The first conversion of a quote must not ask anything. The second conversion passes
    // alwaysYes because converting the same quote again is expected to ask.
    const Outcome first = convertQuoteToInvoice(
        acme.db, quote, QStringLiteral("Facture 1"), QDate::currentDate(), neverAsked);
    QVERIFY(first.isDone());
    QCOMPARE(readDocument(acme.db, first.id()).numero, expected);
    // The invoice counter follows the number that was taken, so the next allocation starts after
    // it.
    QCOMPARE(readCounters(acme.db, 1).derniere_facture, expected);

    // The same quote made an invoice once more gets the number after.
    const Outcome second
        = convertQuoteToInvoice(acme.db, quote, QStringLiteral("Facture 2"), QDate::currentDate(), alwaysYes);
    QVERIFY(second.isDone());
    // The second invoice takes the highest number so far.
    QCOMPARE(readDocument(acme.db, second.id()).numero, acme.invoiceNumbers().last());
    const QList<int> numbers = acme.invoiceNumbers();
    // Equal set and list sizes mean no number appears twice.
    QCOMPARE(QSet<int>(numbers.begin(), numbers.end()).size(), numbers.size());
}

void DocumentRulesTest::addRefusals_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("clientChosen");
    QTest::addColumn<QString>("echeance");
    QTest::addColumn<int>("debits");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<QString>("reason");
    // A null QString, standing for "no due date" or "no nature".
    const QString none;
    // The data set already holds invoice 4 named "Existante".
    QTest::newRow("no client") << "N" << false << 9 << false << none << 0 << none
                               << "Tous les champs sont obligatoires !";
    QTest::newRow("no name") << "" << false << 9 << true << none << 0 << none
                             << "Tous les champs sont obligatoires !";
    // Both the name and the number clash here. The name message is the one reported, which shows
    // the name is checked first.
    QTest::newRow("name taken, before the number") << "Existante" << false << 4 << true << none << 0 << none
                                                   << "Une facture ou un devis de ce nom existe déjà !";
    QTest::newRow("number taken") << "N" << false << 4 << true << none << 0 << none
                                  << "Une facture porte déjà ce numéro !";
    // Only invoice numbers are checked against invoices, so quote 4 is accepted.
    QTest::newRow("a quote may share an invoice's number")
        << "N" << true << 4 << true << none << 0 << none << "";
    // Refused only when the due date is strictly earlier: the next row, with the same date as the
    // document, is accepted.
    QTest::newRow("due before the date") << "N" << false << 9 << true << "2026-11-30" << 0 << none
                                         << "La date d'échéance ne peut pas précéder la date du document !";
    QTest::newRow("due on the date") << "N" << false << 9 << true << "2026-12-01" << 0 << none << "";
    QTest::newRow("debits on goods") << "N" << false << 9 << true << none << 1 << "Livraison de biens"
                                     << "L'option pour la TVA sur les débits ne vaut que pour les "
                                        "prestations de services !";
    QTest::newRow("debits on services") << "N" << false << 9 << true << none << 1 << "Prestation de services"
                                        << "";
}

void DocumentRulesTest::addRefusals()
{
    QFETCH(QString, nom);
    QFETCH(bool, quote);
    QFETCH(int, numero);
    QFETCH(bool, clientChosen);
    QFETCH(QString, echeance);
    QFETCH(int, debits);
    QFETCH(QString, nature);
    QFETCH(QString, reason);
    OneCompany acme;
    // Invoice 4, named "Existante", which the clash rows run into.
    acme.add(QStringLiteral("Existante"), false, 4);
    // Snapshot taken so a refusal can be shown to leave the counters exactly as they were.
    const Counters before = readCounters(acme.db, 1);

    Document document = acme.document(nom, quote, numero);
    document.date_echeance = echeance;
    document.tva_debits = debits;
    document.nature = nature;
    // clientChosen false is refused even though the document carries client 1, so the flag is
    // checked on its own.
    const Outcome outcome = addDocument(acme.db, document, clientChosen);
    QCOMPARE(outcome.reason(), reason);
    QCOMPARE(outcome.isDone(), reason.isEmpty());
    // One document if refused, two if accepted.
    QCOMPARE(acme.count(QStringLiteral("facture_devis")), reason.isEmpty() ? 2 : 1);
    // On acceptance, the counter of the document's kind takes its number, for example 9 for an
    // invoice or 4 for the quote row.
    if (!reason.isEmpty())
        QCOMPARE(readCounters(acme.db, 1), before);
    else
        QCOMPARE(quote ? readCounters(acme.db, 1).dernier_devis : readCounters(acme.db, 1).derniere_facture,
            numero);
}

void DocumentRulesTest::modifyKeepsAnOldSharedNumber()
{
    OneCompany acme;
    // Two invoices numbered 3 from before numbers were checked.
    acme.add(QStringLiteral("A"), false, 3);
    // A raw insert creates a duplicate number 3 that addDocument would refuse.
    acme.db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, numero, entreprise, mode_tva) "
                                "VALUES ('B', 0, 3, 1, 'T')"));
    Document b = readDocument(
        acme.db, acme.db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'B'")));
    b.infos_complementaires = QStringLiteral("changé");
    // Saving B without changing its number is accepted, although A also holds 3.
    QVERIFY(modifyDocument(acme.db, b).isDone());

    acme.add(QStringLiteral("C"), false, 5);
    b.numero = 5;
    // A change to 5, held by C, is refused.
    QCOMPARE(modifyDocument(acme.db, b).reason(), QStringLiteral("Une facture porte déjà ce numéro !"));
    // The number is still 5, yet the name message is reported, so modify also checks the name
    // first. Its wording differs from the add message.
    b.nom = QStringLiteral("A");
    QCOMPARE(modifyDocument(acme.db, b).reason(), QStringLiteral("Une facture du même nom existe déjà !"));

    // Gone since it was shown: nothing is written, not even counters.
    const Counters counters = readCounters(acme.db, 1);
    // B keeps its stale copy, standing for a document that was deleted after it was shown.
    deleteDocument(acme.db, b.id);
    b.nom = QStringLiteral("B");
    QCOMPARE(modifyDocument(acme.db, b).reason(),
        QStringLiteral("Ce document n'existe plus : il a été supprimé entre-temps."));
    QVERIFY(!convertQuoteToInvoice(
        acme.db, b.id, QStringLiteral("Facture de rien"), QDate::currentDate(), neverAsked)
                 .isDone());
    QCOMPARE(readCounters(acme.db, 1), counters);
    // Still exactly one counters row: the failed calls added none.
    QCOMPARE(acme.count(QStringLiteral("derniers_numeros")), 1);
    // A and C remain.
    QCOMPARE(acme.count(QStringLiteral("facture_devis")), 2);
}

// A counters write that fails takes the document's insert with it.
void DocumentRulesTest::documentAndCounterAreWrittenTogether()
{
    OneCompany acme;
    // The trigger aborts every insert into the counters table. The test relies on this first add
    // inserting the company's counters row.
    acme.db.exec(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON derniers_numeros "
                                "BEGIN SELECT RAISE(ABORT, 'refus'); END"));
    // The DatabaseError escapes the add, so qFatal in the fixture is never reached.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, acme.add(QStringLiteral("F1"), false, 1));
    QCOMPARE(acme.count(QStringLiteral("facture_devis")), 0);
    QCOMPARE(acme.count(QStringLiteral("paiement")), 0);
    // The failure leaves no transaction open, so later statements are not caught in a
    // half-finished one.
    QVERIFY(!acme.db.inTransaction());
}

void DocumentRulesTest::nestedTransactions()
{
    OneCompany acme;
    const auto names = [&acme] { return acme.count(QStringLiteral("facture_devis")); };
    {
        Transaction outer(acme.db);
        // Added inside the outer transaction, which commits it below.
        acme.add(QStringLiteral("kept"), true, 1);
        {
            // The inner transaction is destroyed without a commit, which undoes only its own add.
            Transaction inner(acme.db);
            acme.add(QStringLiteral("undone"), true, 2);
        }
        QCOMPARE(names(), 1);
        outer.commit();
    }
    QCOMPARE(names(), 1);
    {
        Transaction outer(acme.db);
        // Committing the inner transaction does not make its work last: the outer one is destroyed
        // uncommitted and takes it away.
        Transaction inner(acme.db);
        acme.add(QStringLiteral("undone with the outer"), true, 3);
        inner.commit();
    }
    QCOMPARE(names(), 1);
    QVERIFY(!acme.db.inTransaction());
}

void DocumentRulesTest::deletingADocumentDeletesItsLinesAndPayments()
{
    OneCompany acme;
    const qint64 kept = acme.add(QStringLiteral("kept"), false, 1);
    const qint64 gone = acme.add(QStringLiteral("gone"), false, 2);
    // Each document gets one line and one payment, so the deletion can be shown to spare the other
    // document's rows.
    for (qint64 id : { kept, gone }) {
        insertEmptyLine(acme.db, id);
        recordPayment(
            acme.db, Payment { 0, id, QStringLiteral("2026-12-02"), 1000, QStringLiteral("Virement") });
    }
    deleteDocument(acme.db, gone);
    QCOMPARE(
        acme.db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM ligne_facture_devis WHERE facture_devis = :D"), { gone }),
        0);
    QCOMPARE(
        acme.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM paiement WHERE facture_devis = :D"), { gone }),
        0);
    QCOMPARE(readLines(acme.db, kept).size(), 1);
    QCOMPARE(acme.count(QStringLiteral("paiement")), 1);
}

void DocumentRulesTest::clientCounterMovesWithTheClient()
{
    OneCompany acme;
    Client client;
    client.identifiant = QStringLiteral("C2");
    client.nom = QStringLiteral("Deux");
    client.adresse = QStringLiteral("Rue");
    client.numero = 5;
    client.entreprise = 1;
    // Adding a client numbered 5 sets the client counter to 5, with the other counters at 0.
    const Outcome added = addClient(acme.db, client, neverAsked);
    QVERIFY(added.isDone());
    QCOMPARE(readCounters(acme.db, 1), (Counters { 1, 5, 0, 0 }));
    // The same identifier C2 a second time is refused.
    QCOMPARE(addClient(acme.db, client, neverAsked).reason(),
        QStringLiteral("Un client de cet identifiant existe déjà !"));

    // A SIREN with a fault asks; "no" writes nothing and says nothing more.
    client.id = added.id();
    client.numero = 8;
    client.siren = QStringLiteral("123456789");
    // A declined question gives a not-done outcome with an empty reason. The client counter stays
    // at 5 and nothing is written.
    const Outcome declined = modifyClient(acme.db, client, [](const QString &) { return false; });
    QVERIFY(!declined.isDone());
    QVERIFY(declined.reason().isEmpty());
    QCOMPARE(readCounters(acme.db, 1).dernier_client, 5);
    // Accepting writes both the new number 8 and the SIREN.
    QVERIFY(modifyClient(acme.db, client, [](const QString &) { return true; }).isDone());
    QCOMPARE(readCounters(acme.db, 1).dernier_client, 8);
    QCOMPARE(readClient(acme.db, added.id()).siren, QStringLiteral("123456789"));
}

void DocumentRulesTest::totalsAgreeAtTheBounds_data()
{
    // Every line of a row has the same quantity and price, one line per
    // rate. The bounds are those of the entries: parseQuantity's largest
    // quantity, and the 32-bit cents of the prices correctPrix reads.
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QList<int>>("rates");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<qint64>("net");
    QTest::addColumn<qint64>("vatTotal");
    QTest::addColumn<qint64>("gross");
    // 2147483647 cents, that is 21 474 836,47 €.
    const qint64 highest = std::numeric_limits<qint32>::max();
    const qint64 lowest = std::numeric_limits<qint32>::min();
    // 999 999 999,999 × 21 474 836,47 € = 21 474 836 469 978 525,16 €.
    QTest::newRow("largest line at 20 %")
        << maxQuantityMilli << highest << QList<int> { 2000 } << true << qint64(2147483646997852516)
        << qint64(429496729399570503) << qint64(2576980376397423019);
    // Two identical lines double the net, to about 4,29e18, which is still below the 64-bit limit
    // of about 9,22e18.
    QTest::newRow("largest line at 20 % and at 5,5 %")
        << maxQuantityMilli << highest << QList<int> { 2000, 550 } << true << qint64(4294967293995705032)
        << qint64(429496729399570503 + 118111600584881888) << qint64(4842575623980157423);
    // A price of −2147483648 gives a net of −…516,352 and a VAT of −…503,2, rounded in magnitude
    // as in the positive rows.
    QTest::newRow("lowest price, a refund")
        << maxQuantityMilli << lowest << QList<int> { 2000 } << true << qint64(-2147483647997852516)
        << qint64(-429496729599570503) << qint64(-2576980377597423019);
    QTest::newRow("largest quantity taken back at 5,5 %")
        << -maxQuantityMilli << highest << QList<int> { 550 } << true << qint64(-2147483646997852516)
        << qint64(-118111600584881888) << qint64(-2265595247582734404);
    // With VAT off, the 20 % rate gives no VAT and the gross equals the net.
    QTest::newRow("largest line without VAT")
        << maxQuantityMilli << highest << QList<int> { 2000 } << false << qint64(2147483646997852516)
        << qint64(0) << qint64(2147483646997852516);
}

// A line at the bounds: the page, the electronic invoice and the follow-up
// row give the same net, VAT and total, to the cent.
void DocumentRulesTest::totalsAgreeAtTheBounds()
{
    QFETCH(qint64, quantity);
    QFETCH(qint64, price);
    QFETCH(QList<int>, rates);
    QFETCH(bool, vat);
    QFETCH(qint64, net);
    QFETCH(qint64, vatTotal);
    QFETCH(qint64, gross);

    OneCompany acme;
    const qint64 id = acme.add(QStringLiteral("F1"), false, 1);
    // The VAT flag is set by raw SQL, because the fixture's documents leave it at its default.
    acme.db.exec(QStringLiteral("UPDATE facture_devis SET tva = :T WHERE id = :I"), { vat ? 1 : 0, id });
    // One line is added per rate. The new line is found as the only one priced 0, which works
    // because every row's prices are nonzero.
    for (const int rate : rates) {
        insertEmptyLine(acme.db, id);
        const QList<Line> lines = readLines(acme.db, id);
        Line line
            = *std::find_if(lines.begin(), lines.end(), [](const Line &l) { return l.prix_unitaire == 0; });
        line.quantite_milliemes = quantity;
        // The whole quantity is derived from the thousandths, so the two stay consistent.
        line.quantite = wholeQuantity(line.quantite_milliemes);
        line.prix_unitaire = price;
        line.taux_tva = rate;
        updateLine(acme.db, line);
    }

    const InvoiceRecord record = readInvoiceRecord(acme.db, id);
    QCOMPARE(record.totals.netCents, net);
    QCOMPARE(record.totals.vatCents, vatTotal);
    QCOMPARE(record.totals.grossCents, gross);

    // Read as of 2026-12-16, after the document's date, so the one invoice is expected to appear.
    const std::vector<FollowUpRow> rows = readFollowUp(acme.db, 1, QDate(2026, 12, 16));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().totals.netCents, net);
    QCOMPARE(rows.front().totals.vatCents, vatTotal);
    QCOMPARE(rows.front().totals.grossCents, gross);

    const QString page = QString::fromUtf8(renderDocumentPage(record, CompanyHeading()));
    // Matches the page's money format: grouped digits followed by a non-breaking space and the
    // euro sign.
    const auto euros = [](qint64 cents) { return groupedCentsText(cents) + QStringLiteral("&nbsp;&euro;"); };
    const auto printed = [&](const QString &caption, qint64 cents) {
        return page.contains(caption + QStringLiteral("</th><td>") + euros(cents));
    };
    QVERIFY(printed(QStringLiteral("Total HT"), net));
    QVERIFY(printed(QStringLiteral("Total TVA"), vatTotal));
    QVERIFY(printed(QStringLiteral("Total TTC"), gross));
    // Each rate's row of the VAT summary: its base, its rate, its VAT.
    for (const RateTotal &rate : record.totals.rates)
        QVERIFY(!vat
            || page.contains(QStringLiteral("<tr><td>") + euros(rate.baseCents) + QStringLiteral("</td><td>")
                + vatRateText(rate.vatRate).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))
                + QStringLiteral("</td><td>") + euros(rate.vatCents)));

    const QByteArray xml = facturXml(eInvoiceOf(record));
    const auto stated = [&xml](const QByteArray &element, qint64 cents) {
        return xml.contains(
            element + centsText(cents).replace(QLatin1Char(','), QLatin1Char('.')).toUtf8() + "</");
    };
    QVERIFY(stated("<ram:TaxBasisTotalAmount>", net));
    QVERIFY(stated("<ram:TaxTotalAmount currencyID=\"EUR\">", vatTotal));
    QVERIFY(stated("<ram:GrandTotalAmount>", gross));
}

// A company id beyond 32 bits is not taken for the one it would wrap to.
void DocumentRulesTest::numbersAreCheckedWithinTheWholeCompanyId()
{
    OneCompany acme;
    // 2^32 + 1 = 4294967297. Cut to 32 bits it would be 1, Acme's id.
    const qint64 wide = (qint64(1) << 32) + 1;
    acme.db.exec(QStringLiteral("INSERT INTO entreprise (id, nom) VALUES (:I, 'Large')"), { wide });
    acme.add(QStringLiteral("F1 de Acme"), false, 1);
    Document invoice = acme.document(QStringLiteral("F1 de Large"), false, 1);
    invoice.entreprise = wide;
    // Number 1 is accepted for Large, although Acme already holds invoice 1.
    QVERIFY(addDocument(acme.db, invoice, true).isDone());
    invoice.nom = QStringLiteral("F1 bis de Large");
    QCOMPARE(
        addDocument(acme.db, invoice, true).reason(), QStringLiteral("Une facture porte déjà ce numéro !"));
    // Large now holds only invoice 1, so 2 is next.
    QCOMPARE(nextFreeInvoiceNumber(acme.db, wide), 2);
}

void DocumentRulesTest::followUpSumsInvoicesOrQuotesNeverBoth_data()
{
    QTest::addColumn<QList<bool>>("quotes"); // one row each, 100,00 € for an invoice, 70,00 € for a quote
    QTest::addColumn<qint64>("gross");
    // The count covers both rows, but only the invoice is summed: 100,00 €, not 170,00 €.
    QTest::newRow("a quote and its invoice") << QList<bool> { true, false } << qint64(10000);
    QTest::newRow("invoices") << QList<bool> { false, false } << qint64(20000);
    // With no invoice shown, the quotes are summed: 2 × 70,00 €.
    QTest::newRow("quotes alone") << QList<bool> { true, true } << qint64(14000);
    QTest::newRow("nothing") << QList<bool> {} << qint64(0);
}

void DocumentRulesTest::followUpSumsInvoicesOrQuotesNeverBoth()
{
    QFETCH(QList<bool>, quotes);
    QFETCH(qint64, gross);
    std::vector<FollowUpRow> rows;
    for (const bool quote : quotes) {
        FollowUpRow row;
        row.isQuote = quote;
        // Net and gross are equal, so the same expected value checks both sums.
        row.totals.netCents = row.totals.grossCents = quote ? 7000 : 10000;
        rows.push_back(row);
    }
    // The pointers point into rows, which is not resized after this point, so they stay valid.
    std::vector<const FollowUpRow *> shown;
    for (const FollowUpRow &row : rows)
        shown.push_back(&row);
    const FollowUpSums sums = followUpSums(shown);
    QCOMPARE(sums.count, int(quotes.size()));
    QCOMPARE(sums.gross, gross);
    QCOMPARE(sums.net, gross);
}

// Runs the tests without creating an application object. The moc include supplies Q_OBJECT's code
// for a class declared in a .cpp file.
QTEST_APPLESS_MAIN(DocumentRulesTest)
#include "test_document_rules.moc"
