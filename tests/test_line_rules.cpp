/*
 * Tests, with Qt Test, the rules for reading a typed quantity, saving a document's typed lines,
 * adding and removing lines, recording an invoice payment and reporting a modified document. Each
 * test builds its own Company, so every row starts from the same fresh database in a new temporary
 * directory and no state passes between tests. The data-driven tests pair a _data method, whose
 * rows give the inputs and the expected results, with a body that reads each row through QFETCH
 * and checks the outcome and the stored rows.
 */
#include "domain/Amounts.h"
#include "domain/DocumentActions.h"
#include "domain/LineActions.h"
#include "domain/PaymentActions.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Lines.h"
#include "storage/Payments.h"

#include <QTemporaryDir>

#include <QTest>

namespace {
// A data set of one company (id 1) with one client, one invoice (id 1) and
// one quote (id 2), each of one line of 2 × 100,00 € at 20 %.
class Company {
public:
    // The inserts name company 1, client 1 and documents 1 and 2, so they rely on the fresh tables
    // numbering their first rows from 1, in insert order.
    Company()
    {
        db.setPath(dir.filePath(QStringLiteral("base.db")));
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Acme')"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, entreprise) "
                               "VALUES ('C1', 'Client', 'Rue', 1)"));
        db.exec(
            QStringLiteral("INSERT INTO facture_devis (nom, est_devis, numero, entreprise, mode_tva, tva, "
                           "date_, client) VALUES ('F1', 0, 1, 1, 'TVA', 1, '2026-12-01', 1), "
                           "('D1', 1, 1, 1, 'TVA', 1, '2026-12-01', 1)"));
        // Amounts are stored as integers: quantite_milliemes 2000 is 2,000, prix_unitaire 10000 is
        // 100,00 € in cents and taux_tva 2000 is 20,00 %, so each document is due 200,00 € plus
        // 40,00 € of tax, 240,00 €.
        db.exec(QStringLiteral(
            "INSERT INTO ligne_facture_devis (facture_devis, reference, quantite, "
            "quantite_milliemes, prix_unitaire, ordre, taux_tva, unite) VALUES "
            "(1, 'R', 2, 2000, 10000, 1, 2000, 'C62'), (2, 'R', 2, 2000, 10000, 1, 2000, 'C62')"));
    }
    // The line as its row shows it when nobody has touched it.
    static TypedLine untouched(const Line &line)
    {
        // Quantity "2" and price "100" read back as 2000 thousandths and 10000 cents, the values
        // the fixture stored, so saving this TypedLine alone changes nothing.
        return { line.id, line.reference, line.description, QStringLiteral("2"), QStringLiteral("100"),
            line.ordre, line.taux_tva, line.unite };
    }

    // Declared before db, so it is built first and destroyed last; the database is gone before the
    // directory and its file are removed.
    QTemporaryDir dir;
    Database db;
};

// The Confirm answers every question the same way and counts it through asked, which must outlive
// the returned callable.
Confirm answer(bool yes, int *asked)
{
    return [yes, asked](const QString &) {
        ++*asked;
        return yes;
    };
}
} // namespace

class LineRulesTest : public QObject {
    Q_OBJECT
private slots:
    void quantities_data();
    void quantities();
    void eachLineIsSavedOrSaysWhy_data();
    void eachLineIsSavedOrSaysWhy();
    void aRefusedWriteKeepsEveryLine();
    void linesOfAGoneDocument();
    void payments_data();
    void payments();
    void aModifiedDocumentSaysWhatItWas();
};

void LineRulesTest::quantities_data()
{
    QTest::addColumn<QString>("text");
    // 0 can mark a refusal because zero is itself out of range and so never a valid result.
    QTest::addColumn<qint64>("milli"); // 0: refused
    QTest::addColumn<QString>("refusal");
    const QString notANumber = QStringLiteral("n'est pas un nombre d'au plus trois décimales !");
    const QString outOfRange = QStringLiteral("doit être comprise entre 0,001 et 1000000 !");
    QTest::newRow("decimal") << "2,5" << qint64(2500) << "";
    QTest::newRow("smallest") << "0,001" << qint64(1) << "";
    // 1000000 is the upper bound, kept in thousandths: 1 000 000 × 1000 = 1 000 000 000.
    QTest::newRow("largest") << "1000000" << qint64(1'000'000'000) << "";
    QTest::newRow("above the largest") << "1000000,001" << qint64(0) << outOfRange;
    QTest::newRow("zero") << "0" << qint64(0) << outOfRange;
    QTest::newRow("negative") << "-1" << qint64(0) << outOfRange;
    // Too many decimals counts as not a number rather than as out of range.
    QTest::newRow("four decimals") << "1,0001" << qint64(0) << notANumber;
    QTest::newRow("words") << "deux" << qint64(0) << notANumber;
}

void LineRulesTest::quantities()
{
    QFETCH(QString, text);
    QFETCH(qint64, milli);
    QFETCH(QString, refusal);
    QString reason;
    const std::optional<qint64> quantity = lineQuantity(text, &reason);
    // value_or(0) turns a refused quantity into 0, which matches the rows that expect a refusal.
    QCOMPARE(quantity.value_or(0), milli);
    // The refusal is the prefix naming the typed text followed by the row's reason; accepted rows
    // check no reason.
    if (!refusal.isEmpty())
        QCOMPARE(reason, QStringLiteral("La quantité « %1 » ").arg(text) + refusal);
}

// A line that cannot be stored as typed says why and keeps what it holds, or
// (a price that is not a number) is stored with a price of 0; the next line
// is saved all the same.
void LineRulesTest::eachLineIsSavedOrSaysWhy_data()
{
    QTest::addColumn<bool>("shown"); // whether its row is among the typed lines
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    // The stored price is in cents, as 12,34 typed becomes 1234.
    QTest::addColumn<int>("storedPrice"); // -1: the line keeps what it holds
    const QString badFields = QStringLiteral("Les champs ne sont pas bien remplis !");
    QTest::newRow("as typed") << true << "2,5"
                              << "12,34"
                              << "" << 1234;
    // The database's first line is left out of the typed list, as if it appeared after the lines
    // were shown; it is refused with the general message.
    QTest::newRow("added since it was shown") << false << "2"
                                              << "1" << badFields << -1;
    QTest::newRow("quantity unreadable") << true << "2,5x"
                                         << "1"
                                         << "La quantité « 2,5x » n'est pas un nombre "
                                            "d'au plus trois décimales !"
                                         << -1;
    QTest::newRow("price not a number") << true << "2"
                                        << "cent"
                                        << "Prix incorrect" << 0;
    QTest::newRow("price out of range") << true << "2"
                                        << "99999999999" << badFields << -1;
    // A line amount is bounded like every amount: 999 999 999,99 €.
    QTest::newRow("largest line amount") << true << "1000000"
                                         << "999,99"
                                         << "" << 99999;
    QTest::newRow("line amount beyond")
        << true << "1000000"
        << "1000,01"
        << "Le montant de la ligne (quantité × prix) dépasse 999999999,99 € !" << -1;
}

void LineRulesTest::eachLineIsSavedOrSaysWhy()
{
    QFETCH(bool, shown);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(int, storedPrice);
    Company acme;
    // The added empty line gives the invoice two lines, so one can fail while the other is still
    // saved.
    QVERIFY(addEmptyLine(acme.db, 1).isDone());
    const QList<Line> before = readLines(acme.db, 1);
    QCOMPARE(before.size(), 2);

    // The first line is the one tried, the second is typed over correctly.
    QList<TypedLine> typed;
    if (shown) {
        TypedLine tried = Company::untouched(before[0]);
        tried.reference = QStringLiteral("Changée");
        tried.quantity = quantity;
        tried.price = price;
        typed << tried;
    }
    TypedLine other = Company::untouched(before[1]);
    other.description = QStringLiteral("Pose");
    typed << other;
    const SavedLines saved = saveLines(acme.db, 1, typed);

    // asTyped holds only when no line produced a message; a price of "cent" is stored as 0 yet
    // still sets asTyped false.
    QCOMPARE(saved.messages, message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(saved.asTyped, message.isEmpty());
    const QList<Line> after = readLines(acme.db, 1);
    if (storedPrice < 0) {
        // Even the changed reference must not be stored when the line is refused.
        QCOMPARE(after[0], before[0]);
    } else {
        QCOMPARE(after[0].reference, QStringLiteral("Changée"));
        QCOMPARE(after[0].prix_unitaire, storedPrice);
        // The stored thousandths must match parseQuantity on the same text, as "2,5" gives 2500.
        QCOMPARE(after[0].quantite_milliemes, *parseQuantity(quantity));
    }
    QCOMPARE(after[1].description, QStringLiteral("Pose"));
    // 10000 comes from the price "100" that untouched types, whatever the added line held before.
    QCOMPARE(after[1].prix_unitaire, 10000);
}

// The database refusing the second line's write leaves the first line as it
// was too: the rows keep what was typed, to be saved again whole.
void LineRulesTest::aRefusedWriteKeepsEveryLine()
{
    Company acme;
    QVERIFY(addEmptyLine(acme.db, 1).isDone());
    const QList<Line> before = readLines(acme.db, 1);
    // The trigger aborts only the update that writes reference 'refusée', so the first line's
    // update succeeds before the second fails.
    acme.db.exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ligne_facture_devis "
                       "WHEN NEW.reference = 'refusée' BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    TypedLine first = Company::untouched(before[0]);
    first.reference = QStringLiteral("Changée");
    TypedLine second = Company::untouched(before[1]);
    second.reference = QStringLiteral("refusée");

    QVERIFY_THROWS_EXCEPTION(DatabaseError, saveLines(acme.db, 1, { first, second }));
    // Equality with before shows the first line's update was undone along with the second's.
    QCOMPARE(readLines(acme.db, 1), before);
    // The failed save must not leave a transaction open for the next write.
    QVERIFY(!acme.db.inTransaction());
}

void LineRulesTest::linesOfAGoneDocument()
{
    Company acme;
    const Outcome added = addEmptyLine(acme.db, 99);
    QCOMPARE(added.reason(), goneDocument);
    // The count stays at the fixture's two lines, so nothing is inserted for a missing document.
    QCOMPARE(acme.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM ligne_facture_devis")), 2);

    const qint64 line = readLines(acme.db, 1).constFirst().id;
    QVERIFY(removeLine(acme.db, line).isDone());
    QVERIFY(readLines(acme.db, 1).isEmpty());
    // Removing the invoice's only line leaves the quote's line in place.
    QCOMPARE(readLines(acme.db, 2).size(), 1);
}

// The invoice's 240,00 € is due, 40,00 € of it already paid.
void LineRulesTest::payments_data()
{
    QTest::addColumn<qint64>("document");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("means");
    QTest::addColumn<bool>("yes"); // the answer to the question, when asked
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("asked");
    QTest::addColumn<qint64>("paid"); // deja_paye afterwards
    QTest::addColumn<QString>("storedMeans");
    // 4000 already paid plus 200,00 € gives 24000, the whole 240,00 € due.
    QTest::newRow("the rest") << qint64(1) << "200"
                              << "chèque" << false << "" << 0 << qint64(24000) << "chèque";
    // 10,5 € adds 1050 to 4000; a means outside the known ones is stored empty while the payment
    // is kept.
    QTest::newRow("part, means unknown") << qint64(1) << "10,5"
                                         << "troc" << false << "" << 0 << qint64(5050) << "";
    // 300 € goes beyond what is still due, so the user is asked once; yes stores 34000.
    QTest::newRow("more than due, kept") << qint64(1) << "300"
                                         << "virement" << true << "" << 1 << qint64(34000) << "virement";
    // Refused by the user, the payment is not done even though it has no reason, and the paid
    // amount stays at 4000.
    QTest::newRow("more than due, given up") << qint64(1) << "300"
                                             << "virement" << false << "" << 1 << qint64(4000) << "";
    // Refusals for a missing document, a quote or an unreadable amount come before any question,
    // so none is asked.
    QTest::newRow("gone") << qint64(99) << "10"
                          << "carte" << true << goneDocument << 0 << qint64(4000) << "";
    QTest::newRow("quote") << qint64(2) << "10"
                           << "carte" << true << quotePaymentRefusal << 0 << qint64(4000) << "";
    QTest::newRow("not a number") << qint64(1) << "dix"
                                  << "carte" << true << "Montant incorrect" << 0 << qint64(4000) << "";
    QTest::newRow("nothing") << qint64(1) << "0"
                             << "carte" << true << "Le montant doit être positif." << 0 << qint64(4000) << "";
    QTest::newRow("negative") << qint64(1) << "-5"
                              << "carte" << true << "Le montant doit être positif." << 0 << qint64(4000)
                              << "";
}

void LineRulesTest::payments()
{
    QFETCH(qint64, document);
    QFETCH(QString, amount);
    QFETCH(QString, means);
    QFETCH(bool, yes);
    QFETCH(QString, reason);
    QFETCH(int, asked);
    QFETCH(qint64, paid);
    QFETCH(QString, storedMeans);
    Company acme;
    // This 4000 is the 40,00 € already paid that the rows above count on.
    recordPayment(acme.db, Payment { 0, 1, QStringLiteral("2026-12-02"), 4000, QStringLiteral("espèces") });

    int questions = 0;
    const Outcome outcome = payInvoice(
        acme.db, TypedPayment { document, QDate(2026, 12, 3), amount, means }, answer(yes, &questions));
    QCOMPARE(outcome.reason(), reason);
    QCOMPARE(questions, asked);
    // deja_paye is always read from invoice 1, so the rows paying document 99 or the quote show
    // the invoice untouched.
    QCOMPARE(readDocument(acme.db, 1).deja_paye, paid);
    const QList<Payment> payments = readPayments(acme.db, 1);
    // A payment row is added only when the outcome is done.
    QCOMPARE(payments.size(), outcome.isDone() ? 2 : 1);
    if (outcome.isDone()) {
        // The QDate is stored as the text "yyyy-MM-dd".
        QCOMPARE(payments.last().date_, QStringLiteral("2026-12-03"));
        QCOMPARE(payments.last().moyen, storedMeans);
    }
}

// The handler tells the user what was modified from the outcome alone.
void LineRulesTest::aModifiedDocumentSaysWhatItWas()
{
    Company acme;
    for (const qint64 id : { 1, 2 }) {
        Document document = readDocument(acme.db, id);
        document.infos_complementaires = QStringLiteral("Modifié");
        const Outcome outcome = modifyDocument(acme.db, document);
        QVERIFY(outcome.isDone());
        // Document 1 is the invoice (est_devis 0) and 2 the quote, so the report must name the
        // kind and agree with it in gender.
        QCOMPARE(outcome.report(),
            id == 1 ? QStringLiteral("Facture modifiée !") : QStringLiteral("Devis modifié !"));
    }
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(LineRulesTest)
#include "test_line_rules.moc"
