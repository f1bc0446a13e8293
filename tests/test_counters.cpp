/*
 * Tests how a company's last client, invoice and quote numbers are kept in derniers_numeros: saved
 * from TForm2's spin boxes, reloaded when a company is opened, and advanced one series at a time
 * by advanceCounter. Each test builds its own AppFixture database and adds companies. Some tests
 * seed a counters row with insertCounters, and counterRows reads the table back. Because each row
 * comes back as one "client invoice quote" string, a single comparison checks all three values and
 * the number of rows. The form tests find widgets by object name through child<> and save by
 * clicking Button2.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "domain/Numbering.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// The company's counters rows, each as "client invoice quote".
QStringList counterRows(AppFixture &app, int id)
{
    // A list is returned rather than one value, so that a duplicate row for the company shows up
    // as an extra entry.
    QStringList rows;
    ResultSet row
        = app.db().select(QStringLiteral("SELECT * FROM derniers_numeros WHERE entreprise = :E"), { id });
    while (row.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(row.integer(QStringLiteral("dernier_client")))
                    .arg(row.integer(QStringLiteral("derniere_facture")))
                    .arg(row.integer(QStringLiteral("dernier_devis")));
    return rows;
}

void insertCounters(AppFixture &app, int id, int client, int invoice, int quote)
{
    // The values are bound in order to :C, :F, :D and :E.
    app.db().exec(
        QStringLiteral("INSERT INTO derniers_numeros (dernier_client, derniere_facture, dernier_devis, "
                       "entreprise) VALUES (:C, :F, :D, :E)"),
        { client, invoice, quote, id });
}

// The three spin boxes must be set before the click, which saves whatever they show.
void saveTab(TForm2 &w, int client, int invoice, int quote)
{
    child<QSpinBox>(w, "SpinEdit1")->setValue(client);
    child<QSpinBox>(w, "SpinEdit2")->setValue(invoice);
    child<QSpinBox>(w, "SpinEdit3")->setValue(quote);
    QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
}

} // namespace

class CountersTest : public QObject {
    Q_OBJECT
private slots:
    void tabSaveInsertsOnceThenUpdates();
    void tabSaveLowersTheCounters();
    void reloadProposesTheNextNumbers_data();
    void reloadProposesTheNextNumbers();
    void advanceFillsTheCountersTheCallerDidNotSet_data();
    void advanceFillsTheCountersTheCallerDidNotSet();
};

// A second company's row exists first, so the save must touch only Acme's row: insert once, then
// update in place, leaving 70 80 90 as they were.
void CountersTest::tabSaveInsertsOnceThenUpdates()
{
    AppFixture app;
    const int other = app.addCompany(QStringLiteral("Autre"));
    insertCounters(app, other, 70, 80, 90);
    const int id = app.addCompany(QStringLiteral("Acme"));
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();

    saveTab(w, 3, 4, 5);
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Les derniers numéros ont été enregistrés !") });
    QCOMPARE(counterRows(app, id), QStringList { QStringLiteral("3 4 5") });
    // After saving 3 4 5, the next client (SpinEdit4) is 3+1 and the next invoice (SpinEdit6) is
    // 4+1.
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), 4);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit6")->value(), 5);

    saveTab(w, 6, 7, 8);
    // The second save adds a second confirmation message rather than replacing the first.
    QCOMPARE(app.ui().messages.size(), 2);
    QCOMPARE(counterRows(app, id), QStringList { QStringLiteral("6 7 8") });
    QCOMPARE(counterRows(app, other), QStringList { QStringLiteral("70 80 90") });
    QCOMPARE(w.state.dernier_numero_devis, 8);
}

// Saving may lower the stored values: 40 50 60 becomes 2 0 1 with no clamping, and the next
// invoice after 0 is 1.
void CountersTest::tabSaveLowersTheCounters()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    insertCounters(app, id, 40, 50, 60);
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 40);

    saveTab(w, 2, 0, 1);
    QCOMPARE(counterRows(app, id), QStringList { QStringLiteral("2 0 1") });
    QCOMPARE(w.state.dernier_numero_client, 2);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), 3);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit6")->value(), 1);
}

void CountersTest::reloadProposesTheNextNumbers_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<int>("nextClient");
    QTest::addColumn<int>("nextInvoice");
    // With no row, every counter reads 0 and each next number is 1.
    QTest::newRow("no row") << false << 0 << 0 << 1 << 1;
    QTest::newRow("ordinary") << true << 7 << 3 << 8 << 4;
    // The next number is not proposed above 1000000: client 1000000 stays 1000000, while invoice
    // 999999 moves up to it.
    QTest::newRow("upper bound") << true << 1000000 << 999999 << 1000000 << 1000000;
}

void CountersTest::reloadProposesTheNextNumbers()
{
    QFETCH(bool, hasRow);
    QFETCH(int, client);
    QFETCH(int, invoice);
    QFETCH(int, nextClient);
    QFETCH(int, nextInvoice);
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    if (hasRow)
        insertCounters(app, id, client, invoice, 9);
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();

    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), client);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit2")->value(), invoice);
    // The quote counter is seeded as 9 only when a row is inserted.
    QCOMPARE(child<QSpinBox>(w, "SpinEdit3")->value(), hasRow ? 9 : 0);
    QCOMPARE(w.state.dernier_numero_client, client);
    QCOMPARE(w.state.dernier_numero_facture, invoice);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), nextClient);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit6")->value(), nextInvoice);
}

// One case per caller: the counter it moves, the number saved and the start
// value it passes.
void CountersTest::advanceFillsTheCountersTheCallerDidNotSet_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");
    const int clients = int(Series::Clients), invoices = int(Series::Invoices), quotes = int(Series::Quotes);
    // With no row, the moved series gets numero and the other two get start.
    QTest::newRow("client added") << false << clients << 5 << 0 << QStringLiteral("5 0 0");
    QTest::newRow("client modified") << false << clients << 5 << 1 << QStringLiteral("5 1 1");
    QTest::newRow("quote added") << false << quotes << 7 << 0 << QStringLiteral("0 0 7");
    QTest::newRow("invoice added") << false << invoices << 6 << 0 << QStringLiteral("0 6 0");
    QTest::newRow("quote modified") << false << quotes << 7 << 1 << QStringLiteral("1 1 7");
    QTest::newRow("invoice modified") << false << invoices << 6 << 1 << QStringLiteral("1 6 1");
    // The stored row holds client 1, invoice 2, quote 3: only the counter
    // moved changes.
    QTest::newRow("row exists, client modified") << true << clients << 5 << 1 << QStringLiteral("5 2 3");
    QTest::newRow("row exists, quote added") << true << quotes << 7 << 0 << QStringLiteral("1 2 7");
    // Clients and quotes keep the stored value when numero is not higher (quote 2 leaves the
    // stored 3), while the invoice takes numero even when it is lower (1 replaces 2).
    QTest::newRow("clients only grow") << true << clients << 1 << 0 << QStringLiteral("1 2 3");
    QTest::newRow("quotes only grow") << true << quotes << 2 << 0 << QStringLiteral("1 2 3");
    QTest::newRow("invoices follow the last one") << true << invoices << 1 << 1 << QStringLiteral("1 1 3");
    // With no row, a numero of 0 creates no row at all, even when start is 1.
    QTest::newRow("no row, nothing to raise") << false << clients << 0 << 1 << QString();
}

void CountersTest::advanceFillsTheCountersTheCallerDidNotSet()
{
    QFETCH(bool, hasRow);
    QFETCH(int, series);
    QFETCH(int, numero);
    QFETCH(int, start);
    QFETCH(QString, expected);
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    if (hasRow)
        insertCounters(app, id, 1, 2, 3);

    // The series column holds an int, so it is cast back to Series for the call.
    advanceCounter(app.db(), id, Series(series), numero, start);
    QCOMPARE(counterRows(app, id), expected.isEmpty() ? QStringList() : QStringList { expected });
}

// QTEST_MAIN creates a full application, which these widget tests need.
QTEST_MAIN(CountersTest)
#include "test_counters.moc"
