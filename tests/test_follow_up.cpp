/*
 * Drives the Suivi tab of the main window TForm2 against an AppFixture database: documents and
 * payments are written straight into the tables, then the company is opened and the table
 * TableSuivi, its filters, the totals label, the chart, the payment button and the accountant
 * export are checked through their widgets. The helpers at the top find widgets by object name and
 * rows by document name, so each test gives its documents distinct names. Answers to dialogs are
 * queued on the fixture's ScriptedPlatform before a click, and its recorded messages, questions
 * and errors are compared afterwards. The last tests check the payment migration and the export's
 * CSV journal and ZIP of PDFs, read back with python3 and unzip.
 */
#include "AppFixture.h"
#include "SchemaRewind.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Payments.h"
#include "storage/Schema.h"
#include "workspace/FollowUpModel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The "Suivi" tab: the documents with their totals and payments, the
// payments themselves, and the accountant's export.
namespace {
// One line of a document: a whole quantity and a unit price in cents, before tax.
struct Amount {
    int quantite;
    int prixCents;
};

// identifiant is the name's first three characters and numero is always 1; the new row's id is
// read back as the largest id, so each client's id is taken right after its insert.
int addClient(AppFixture &app, int company, const QString &nom)
{
    app.db().exec(
        QStringLiteral("INSERT INTO client (identifiant, nom, numero, entreprise) VALUES (:I, :N, 1, :E)"),
        { nom.left(3), nom, company });
    return app.db().scalarInt(QStringLiteral("SELECT max(id) FROM client"));
}

// A document with its lines, through the same write as the add group's.
int addDocument(AppFixture &app, int company, const QString &nom, bool quote, int numero, const QDate &date,
    int client, bool vat, int paidCents, const QList<Amount> &lines)
{
    // Only the fields the tests vary are set; mode_tva is always TVA and tva switches VAT on or
    // off.
    Document document;
    document.nom = nom;
    document.est_devis = quote ? 1 : 0;
    document.mode_tva = QStringLiteral("TVA");
    document.tva = vat ? 1 : 0;
    document.numero = numero;
    document.date_ = date.toString(Qt::ISODate);
    document.client = client;
    document.entreprise = company;
    // deja_paye is in cents; written through insertDocument, it is what a later test sees turn
    // into a first payment.
    document.deja_paye = paidCents;
    insertDocument(app.db(), document);
    // The id is looked up by name, so names must differ within a test.
    const int id = documentNamed(app.db(), nom);
    int ordre = 0;
    // Lines get ordre 1, 2, 3 in list order with a whole quantity; tests that need thousandths
    // write quantite_milliemes themselves.
    for (const Amount &line : lines)
        app.db().exec(
            QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite, prix_unitaire, "
                           "ordre) VALUES (:D, :Q, :P, :O)"),
            { id, line.quantite, line.prixCents, ++ordre });
    return id;
}

int paidOf(AppFixture &app, const QString &nom)
{
    // The paid amount as stored on the document, in cents.
    return app.db().scalarInt(QStringLiteral("SELECT deja_paye FROM facture_devis WHERE nom = :N"), { nom });
}

int paymentSum(AppFixture &app, const QString &nom)
{
    // Sums the paiement rows of the named document, 0 when it has none, to compare against
    // deja_paye.
    return app.db().scalarInt(
        QStringLiteral("SELECT COALESCE(SUM(p.montant), 0) FROM paiement p JOIN facture_devis d "
                       "ON d.id = p.facture_devis WHERE d.nom = :N"),
        { nom });
}

void showFollowUp(TForm2 &w)
{
    // Switches PageControl1 to the Suivi page, which the helpers below read from.
    child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "TabSheetSuivi"));
}

// The row of the table that shows the document, -1 when none does.
int shownRow(TForm2 &w, const QString &nom)
{
    // Scans the view's model in display order, so the row found follows the current sort and
    // filters.
    QAbstractItemModel *model = child<QTableView>(w, "TableSuivi")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, FollowUpModel::Name).data().toString() == nom)
            return row;
    }
    return -1;
}

QString cell(TForm2 &w, const QString &nom, int column)
{
    const int row = shownRow(w, nom);
    // Empty when the document is not shown, so a filtered-out document compares as an empty cell.
    return row < 0 ? QString()
                   : child<QTableView>(w, "TableSuivi")->model()->index(row, column).data().toString();
}

void select(TForm2 &w, const QString &nom)
{
    const int row = shownRow(w, nom);
    QVERIFY(row >= 0);
    // Making the row current is what the payment button and the sort checks treat as the chosen
    // document.
    child<QTableView>(w, "TableSuivi")
        ->setCurrentIndex(child<QTableView>(w, "TableSuivi")->model()->index(row, 0));
}

QStringList shownNames(TForm2 &w)
{
    // The Name column of every shown row, in display order.
    QStringList names;
    for (int row = 0; row < child<QTableView>(w, "TableSuivi")->model()->rowCount(); ++row)
        names
            << child<QTableView>(w, "TableSuivi")->model()->index(row, FollowUpModel::Name).data().toString();
    return names;
}
} // namespace

class FollowUpTest : public QObject {
    Q_OBJECT
private slots:
    void statusOfEachDocument_data();
    void statusOfEachDocument();
    void amountsAreThoseOfThePage();
    void filtersSortAndTotals();
    void doubleClickShowsTheDocumentInTheEditor();
    void paymentsSumIntoThePaidAmount();
    void paidAmountTypedInTheDocumentGroupsBecomesAPayment();
    void migrationTurnsEachPaidAmountIntoOnePayment();
    void accountantExportWritesTheJournalAndThePdfs();
    void accountantArchiveKeepsEveryPdf();
};

void FollowUpTest::statusOfEachDocument_data()
{
    QTest::addColumn<bool>("quote");
    // daysAgo dates the document before today; paid is in cents.
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<int>("paid");
    QTest::addColumn<QVariant>("dueIn"); // days from today; none: thirty days after the date
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("remaining");
    const QVariant none;
    // One line of 100,00 with VAT: 120,00 to pay.
    QTest::newRow("paid") << false << 90 << 12000 << none << "Payée"
                          << "0,00 €";
    // Thirty-one days back puts the default due date yesterday; 120,00 − 20,00 leaves 100,00.
    QTest::newRow("partly paid, overdue") << false << 31 << 2000 << none << "En retard"
                                          << "100,00 €";
    // Thirty days back makes today the due date, which is not yet late.
    QTest::newRow("due today") << false << 30 << 0 << none << "À échoir"
                               << "120,00 €";
    // A quote gets no due status and no remaining amount, however old.
    QTest::newRow("quote, even old") << true << 300 << 0 << none << "Devis"
                                     << "";
    // An explicit due date overrides the thirty-day rule in either direction.
    QTest::newRow("old, due date agreed later") << false << 90 << 0 << QVariant(10) << "À échoir"
                                                << "120,00 €";
    QTest::newRow("recent, due date passed") << false << 2 << 0 << QVariant(-1) << "En retard"
                                             << "120,00 €";
    // A due date equal to today is not late, even when it is also the document's own date.
    QTest::newRow("due on its own date, today") << false << 0 << 0 << QVariant(0) << "À échoir"
                                                << "120,00 €";
}

void FollowUpTest::statusOfEachDocument()
{
    QFETCH(bool, quote);
    QFETCH(int, daysAgo);
    QFETCH(int, paid);
    QFETCH(QVariant, dueIn);
    QFETCH(QString, status);
    QFETCH(QString, remaining);
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const int client = addClient(app, company, QStringLiteral("Dupont"));
    // One line of 100,00 with VAT, as the data rows assume.
    const int id = addDocument(app, company, QStringLiteral("D"), quote, 1,
        QDate::currentDate().addDays(-daysAgo), client, true, paid, { { 1, 10000 } });
    // Only rows with a dueIn set date_echeance; the others keep the default rule.
    if (dueIn.isValid())
        app.db().exec(QStringLiteral("UPDATE facture_devis SET date_echeance = :D WHERE id = :I"),
            { QDate::currentDate().addDays(dueIn.toInt()).toString(Qt::ISODate), id });
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    showFollowUp(w);

    QCOMPARE(cell(w, QStringLiteral("D"), FollowUpModel::Status), status);
    QCOMPARE(cell(w, QStringLiteral("D"), FollowUpModel::Gross), QStringLiteral("120,00 €"));
    QCOMPARE(cell(w, QStringLiteral("D"), FollowUpModel::Remaining), remaining);
    // Row 0 is D, the only document.
    const QVariant colour = child<QTableView>(w, "TableSuivi")
                                ->model()
                                ->index(0, FollowUpModel::Status)
                                .data(Qt::ForegroundRole);
    // Red text goes with the En retard status, and with no other.
    QCOMPARE(
        colour.isValid() && colour.value<QBrush>().color() == Qt::red, status == QStringLiteral("En retard"));
}

// The table's amounts are the printed page's: each line rounded to the cent,
// halves away from zero, decimal quantities, VAT per rate on each rate's sum.
void FollowUpTest::amountsAreThoseOfThePage()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    // This line's quantity of 1 is then replaced by 2500 thousandths, 2,5.
    const int id = addDocument(
        app, company, QStringLiteral("D"), false, 1, QDate::currentDate(), 0, true, 0, { { 1, 3333 } });
    // Adds a line by thousandths of quantity, with the rate in hundredths of a percent.
    const auto setLine = [&](int ordre, qint64 milli, int prix, int taux) {
        app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite_milliemes, "
                                     "prix_unitaire, taux_tva, ordre) VALUES (:D, :Q, :P, :T, :O)"),
            { id, milli, prix, taux, ordre });
    };
    app.db().exec(
        QStringLiteral("UPDATE ligne_facture_devis SET quantite_milliemes = 2500 WHERE facture_devis = :D"),
        { id });
    setLine(2, 3000, 999, 550);
    setLine(3, 1000, 99, 550);
    setLine(4, -1500, 1, 550);
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    showFollowUp(w);

    // 20 %: 2,5 × 33,33 = 83,325 → 83,33, VAT 16,666 → 16,67.
    // 5,5 %: 29,97 + 0,99 − 0,015 → −0,02 = 30,94, VAT 1,7017 → 1,70.
    QCOMPARE(cell(w, QStringLiteral("D"), FollowUpModel::Net), QStringLiteral("114,27 €"));
    // Net 83,33 + 30,94 = 114,27; gross adds each rate's VAT, 16,67 + 1,70, for 132,64.
    QCOMPARE(cell(w, QStringLiteral("D"), FollowUpModel::Gross), QStringLiteral("132,64 €"));
}

void FollowUpTest::filtersSortAndTotals()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Autre"));
    const int dupont = addClient(app, company, QStringLiteral("Dupont"));
    const int zoe = addClient(app, company, QStringLiteral("Zoé"));
    // Dupont's summer invoice is 2 × 50,00 = 100,00 with 10,00 paid; no document here has VAT, so
    // gross equals net.
    addDocument(app, company, QStringLiteral("Facture été"), false, 3, QDate(2025, 7, 1), dupont, false, 1000,
        { { 2, 5000 } });
    addDocument(app, company, QStringLiteral("facture hiver"), false, 12, QDate(2024, 12, 1), zoe, false, 0,
        { { 1, 3000 } });
    addDocument(app, company, QStringLiteral("Devis école"), true, 1, QDate(2025, 2, 1), zoe, false, 0,
        { { 1, 700 } });
    // A document of the other company, which Acme's tab must not show.
    addDocument(app, other, QStringLiteral("Ailleurs"), false, 1, QDate(2025, 1, 1), 0, false, 0, {});
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    showFollowUp(w);

    // Latest first at the start; the other company's document is not there.
    QCOMPARE(shownNames(w), QStringList({ "Facture été", "Devis école", "facture hiver" }));
    // Three documents are counted but the amounts are the two invoices': 100,00 + 30,00 = 130,00,
    // minus 10,00 paid leaves 120,00; the quote's 7,00 is left out.
    QCOMPARE(child<QLabel>(w, "LabelSuiviTotaux")->text(),
        QStringLiteral("3 document(s) — Total HT : 130,00 € — Total TTC : 130,00 € — Payé : 10,00 € — "
                       "Reste dû : 120,00 €"));

    // Names sort as a French reader looks them up, numbers as numbers; the
    // chosen document stays chosen.
    select(w, QStringLiteral("Facture été"));
    // Ascending by name puts Facture and facture next to each other, case ignored.
    child<QTableView>(w, "TableSuivi")->sortByColumn(FollowUpModel::Name, Qt::AscendingOrder);
    QCOMPARE(shownNames(w), QStringList({ "Devis école", "Facture été", "facture hiver" }));
    // The current index follows its document to its new row.
    QCOMPARE(child<QTableView>(w, "TableSuivi")
                 ->currentIndex()
                 .siblingAtColumn(FollowUpModel::Name)
                 .data()
                 .toString(),
        QStringLiteral("Facture été"));
    // Descending by number gives 12, 3, 1; compared as text, 3 would come before 12.
    child<QTableView>(w, "TableSuivi")->sortByColumn(FollowUpModel::Number, Qt::DescendingOrder);
    QCOMPARE(shownNames(w), QStringList({ "facture hiver", "Facture été", "Devis école" }));

    // Setting the index alone does not emit activated, which Qt emits only for a user's choice, so
    // the lambda emits it itself to run the filter.
    auto choose = [](QComboBox *list, const QString &entry) {
        const int index = list->findText(entry);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    choose(child<QComboBox>(w, "ComboBoxSuiviType"), QStringLiteral("Factures"));
    QCOMPARE(shownNames(w), QStringList({ "facture hiver", "Facture été" }));
    // Type and year filters combine to the 2025 invoice alone, and the totals follow the filter:
    // 100,00 − 10,00 = 90,00.
    choose(child<QComboBox>(w, "ComboBoxSuiviAnnee"), QStringLiteral("2025"));
    QCOMPARE(shownNames(w), QStringList({ "Facture été" }));
    QCOMPARE(child<QLabel>(w, "LabelSuiviTotaux")->text(),
        QStringLiteral("1 document(s) — Total HT : 100,00 € — Total TTC : 100,00 € — Payé : 10,00 € — "
                       "Reste dû : 90,00 €"));
    // Every filter is put back to Tous or Toutes so that only the search text filters below.
    choose(child<QComboBox>(w, "ComboBoxSuiviType"), QStringLiteral("Tous"));
    choose(child<QComboBox>(w, "ComboBoxSuiviStatut"), QStringLiteral("Devis"));
    QCOMPARE(shownNames(w), QStringList({ "Devis école" }));
    choose(child<QComboBox>(w, "ComboBoxSuiviStatut"), QStringLiteral("Tous"));
    choose(child<QComboBox>(w, "ComboBoxSuiviAnnee"), QStringLiteral("Toutes"));
    // The text is looked for in the names and the clients, case ignored.
    QTest::keyClicks(child<QLineEdit>(w, "EditSuiviRecherche"), QStringLiteral("ZO"));
    QCOMPARE(shownNames(w), QStringList({ "facture hiver", "Devis école" }));
    // setText filters as typing does; FACTURE matches both invoice names whatever their case.
    child<QLineEdit>(w, "EditSuiviRecherche")->setText(QStringLiteral("FACTURE"));
    QCOMPARE(shownNames(w), QStringList({ "facture hiver", "Facture été" }));
    QStringList years;
    for (int i = 0; i < child<QComboBox>(w, "ComboBoxSuiviAnnee")->count(); ++i)
        years << child<QComboBox>(w, "ComboBoxSuiviAnnee")->itemText(i);
    // The years follow the Toutes entry, newest first.
    QCOMPARE(years, QStringList({ "Toutes", "2025", "2024" }));
}

void FollowUpTest::doubleClickShowsTheDocumentInTheEditor()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const int client = addClient(app, company, QStringLiteral("Dupont"));
    addDocument(app, company, QStringLiteral("A premier"), false, 1, QDate(2025, 1, 1), client, false, 0, {});
    const int second = addDocument(
        app, company, QStringLiteral("B second"), true, 2, QDate(2025, 2, 1), client, false, 0, {});
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    // Opening the company selects the first document in the editor's list, so the later change can
    // be seen.
    QCOMPARE(child<PickList>(w, "ComboBox5")->selectedText(), QStringLiteral("A premier"));
    showFollowUp(w);
    // The window must be exposed for visualRect and mouse events on the viewport to work.
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QModelIndex index
        = child<QTableView>(w, "TableSuivi")->model()->index(shownRow(w, QStringLiteral("B second")), 1);
    // A double click is a press and release, then a second press that the
    // platform reports as the double click.
    const QPoint at = child<QTableView>(w, "TableSuivi")->visualRect(index).center();
    QTest::mouseClick(child<QTableView>(w, "TableSuivi")->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(child<QTableView>(w, "TableSuivi")->viewport(), Qt::LeftButton, {}, at);
    // The double click switches to the editor page TabSheet6 and loads the document there.
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet6"));
    QCOMPARE(w.state.id_facture_devis, second);
    QCOMPARE(child<PickList>(w, "ComboBox5")->selectedText(), QStringLiteral("B second"));
    QCOMPARE(child<PickList>(w, "ComboBox3")->selectedText(), QStringLiteral("B second"));
    // B second is a quote, hence DEVIS.
    QCOMPARE(child<QLabel>(w, "Label42")->text(), QStringLiteral("DEVIS"));
}

void FollowUpTest::paymentsSumIntoThePaidAmount()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const int client = addClient(app, company, QStringLiteral("Dupont"));
    addDocument(app, company, QStringLiteral("Devis 1"), true, 1, QDate::currentDate(), client, true, 0,
        { { 1, 10000 } });
    addDocument(app, company, QStringLiteral("Facture 1"), false, 1, QDate::currentDate(), client, true, 0,
        { { 1, 10000 } });
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    showFollowUp(w);
    ScriptedPlatform &ui = app.ui();
    // Every payment in this test is dated 2 March of the current year, which the chart check below
    // relies on.
    const QDate march(QDate::currentDate().year(), 3, 2);
    const auto pay = [&](const QString &amount) {
        ui.paymentAnswers.enqueue(PaymentEntry { march, amount, QStringLiteral("chèque") });
        QTest::mouseClick(child<QPushButton>(w, "ButtonPaiement"), Qt::LeftButton);
    };

    // Nothing chosen, then a quote: no dialog.
    QTest::mouseClick(child<QPushButton>(w, "ButtonPaiement"), Qt::LeftButton);
    // A quote is chosen for the second click, which must be refused with its own message.
    select(w, QStringLiteral("Devis 1"));
    QTest::mouseClick(child<QPushButton>(w, "ButtonPaiement"), Qt::LeftButton);
    QCOMPARE(ui.messages,
        QStringList({ "Choisissez une facture dans le tableau.",
            "Un paiement s'enregistre sur une facture, pas sur un devis." }));
    // Neither refusal proposed a payment dialog.
    QVERIFY(ui.paymentProposals.isEmpty());

    select(w, QStringLiteral("Facture 1"));
    ui.reset();
    pay(QStringLiteral("50"));
    // The dialog is proposed the remaining 120 as its amount; the 50 entered is then stored as
    // 5000 cents.
    QCOMPARE(ui.paymentProposals.constFirst().amount, QStringLiteral("120"));
    QCOMPARE(ui.messages, QStringList({ "Paiement enregistré !" }));
    QCOMPARE(paidOf(app, QStringLiteral("Facture 1")), 5000);
    QCOMPARE(cell(w, QStringLiteral("Facture 1"), FollowUpModel::Paid), QStringLiteral("50,00 €"));

    // Refused amounts write nothing.
    ui.reset();
    select(w, QStringLiteral("Facture 1"));
    // abc is not a number and 0 is not positive; each refusal shows its message and writes
    // nothing.
    pay(QStringLiteral("abc"));
    pay(QStringLiteral("0"));
    QCOMPARE(ui.messages, QStringList({ "Montant incorrect", "Le montant doit être positif." }));

    // More than what remains asks first; No writes nothing.
    ui.reset();
    // The first confirmation answer is No: 80,50 exceeds the 70,00 still due, 120 − 50.
    ui.confirmAnswers.enqueue(false);
    pay(QStringLiteral("80,5"));
    QCOMPARE(ui.questions,
        QStringList({ "Ce paiement dépasse le reste dû (70,00 €). L'enregistrer quand même ?" }));
    QCOMPARE(paidOf(app, QStringLiteral("Facture 1")), 5000);
    ui.confirmAnswers.enqueue(true);
    pay(QStringLiteral("80,5"));
    // After Yes, 5000 + 8050 = 13050: the overpayment is stored whole.
    QCOMPARE(paidOf(app, QStringLiteral("Facture 1")), 13050);

    const int id = documentNamed(app.db(), QStringLiteral("Facture 1"));
    // With 130,50 paid on 120,00 due, the invoice shows as Payée.
    QCOMPARE(cell(w, QStringLiteral("Facture 1"), FollowUpModel::Status), QStringLiteral("Payée"));
    const QList<Payment> payments = readPayments(app.db(), id);
    QCOMPARE(payments.size(), 2);
    QCOMPARE(payments.at(0).montant, qint64(5000));
    QCOMPARE(payments.at(1).montant, qint64(8050));
    QCOMPARE(payments.at(1).date_, march.toString(Qt::ISODate));
    QCOMPARE(payments.at(1).moyen, QStringLiteral("chèque"));
    // deja_paye stays equal to the sum of the payment rows.
    QCOMPARE(paymentSum(app, QStringLiteral("Facture 1")), paidOf(app, QStringLiteral("Facture 1")));

    // The chart of the year: the invoice in its month, both payments in March.
    const auto *series
        = qobject_cast<QBarSeries *>(child<QChartView>(w, "ChartSuivi")->chart()->series().constFirst());
    QVERIFY(series);
    // The first bar set is invoiced gross per month, at index month − 1: 120,00 for Facture 1
    // alone, so the quote of the same month is not counted.
    QCOMPARE(series->barSets().at(0)->at(QDate::currentDate().month() - 1), 120.0);
    // The second bar set is paid per month; index 2 is March, holding 50 + 80,50 = 130,50, and the
    // set's sum shows no payment landed in another month.
    QCOMPARE(series->barSets().at(1)->at(2), 130.5);
    QCOMPARE(series->barSets().at(1)->sum(), 130.5);
}

void FollowUpTest::paidAmountTypedInTheDocumentGroupsBecomesAPayment()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const int client = addClient(app, company, QStringLiteral("Dupont"));
    const int id = addDocument(
        app, company, QStringLiteral("F"), false, 1, QDate(2025, 5, 6), client, false, 1000, {});
    // The paid amount given at creation becomes one payment on the document's own date.
    QCOMPARE(readPayments(app.db(), id).size(), 1);
    QCOMPARE(readPayments(app.db(), id).constFirst().date_, QStringLiteral("2025-05-06"));

    // A change of the amount adds what makes the sum; an unchanged one adds nothing.
    Document changed = readDocument(app.db(), id);
    changed.deja_paye = 600;
    updateDocument(app.db(), changed);
    // The second, identical update must add no payment.
    updateDocument(app.db(), changed);
    const QList<Payment> payments = readPayments(app.db(), id);
    QCOMPARE(payments.size(), 2);
    // 600 − 1000 = −400: the added payment is negative to bring the sum down.
    QCOMPARE(payments.at(1).montant, qint64(-400));
    QCOMPARE(paymentSum(app, QStringLiteral("F")), 600);
    QCOMPARE(paidOf(app, QStringLiteral("F")), 600);
}

void FollowUpTest::migrationTurnsEachPaidAmountIntoOnePayment()
{
    // A file as the version before payments (2) left it: the program's
    // tables without payments, their step to come.
    AppFixture app;
    Database &db = app.db();
    // prepareSchema below must then run every step after version 2 up to schemaVersion.
    rewindSchemaTables(db, 2);
    const QString insert = QStringLiteral(
        "INSERT INTO facture_devis (nom, est_devis, date_, entreprise, deja_paye) VALUES (:N, 0, :D, 1, :P)");
    // Four starting amounts: 12345 cents, zero, NULL and the text 250.
    db.exec(insert, { QStringLiteral("payée"), QStringLiteral("2024-02-29"), 12345 });
    db.exec(insert, { QStringLiteral("rien"), QStringLiteral("2024-03-01"), 0 });
    db.exec(insert, { QStringLiteral("vide"), QStringLiteral("2024-03-02"), QVariant() });
    db.exec(insert, { QStringLiteral("texte"), QStringLiteral("2024-03-03"), QStringLiteral("250") });

    prepareSchema(db);
    QCOMPARE(db.scalarInt(QStringLiteral("PRAGMA user_version")), schemaVersion());
    // Only the two nonzero amounts get a payment, 0 and NULL none; in the check that follows,
    // TOTAL gives 0 for a document without payments, matching COALESCE of 0 or NULL.
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM paiement")), 2);
    const QList<Payment> paid = readPayments(db, documentNamed(db, QStringLiteral("payée")));
    QCOMPARE(paid.size(), 1);
    QCOMPARE(paid.constFirst().montant, qint64(12345));
    QCOMPARE(paid.constFirst().date_, QStringLiteral("2024-02-29"));
    // A migrated payment takes its document's date and has no means of payment.
    QCOMPARE(paid.constFirst().moyen, QString());
    // Every paid amount is the sum of its payments.
    QCOMPARE(
        db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM facture_devis d WHERE COALESCE(d.deja_paye, 0) <> "
                                    "(SELECT TOTAL(montant) FROM paiement WHERE facture_devis = d.id)")),
        0);
    // The text 250 was turned into an integer rather than kept as text.
    QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(deja_paye) FROM facture_devis WHERE nom = :N"),
                   { QStringLiteral("texte") })
                 .toString(),
        QStringLiteral("integer"));
}

void FollowUpTest::accountantExportWritesTheJournalAndThePdfs()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    // Client names with a semicolon, double quotes and a CR LF test the CSV's quoting.
    const int dupont = addClient(app, company, QStringLiteral("Dupont; fils"));
    const int cafe = addClient(app, company, QStringLiteral("Café \"Le Zinc\"\r\nsalle du fond"));
    const int f1 = addDocument(app, company, QStringLiteral("F1"), false, 1, QDate(2025, 3, 10), dupont, true,
        10000, { { 2, 15000 } });
    addDocument(
        app, company, QStringLiteral("F2"), false, 2, QDate(2025, 1, 20), cafe, false, 0, { { 1, 9999 } });
    const int d1 = addDocument(
        app, company, QStringLiteral("D1"), true, 1, QDate(2025, 2, 1), dupont, true, 0, { { 1, 100 } });
    const int f3 = addDocument(
        app, company, QStringLiteral("F3"), false, 3, QDate(2026, 1, 5), dupont, true, 0, { { 1, 100 } });
    // Only F1, D1 and F3 get a PDF, named by id under the fixture's PDF folder; F2 has none.
    for (const int id : { f1, d1, f3 }) {
        QFile pdf(app.dir() + QStringLiteral("PDF/%1.pdf").arg(id));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 " + QByteArray::number(id));
    }
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();
    showFollowUp(w);
    QTemporaryDir out;
    ScriptedPlatform &ui = app.ui();
    // The period covers 2025 alone, which leaves F3 of 2026 out.
    ui.periodAnswers.enqueue(Period { QDate(2025, 1, 1), QDate(2025, 12, 31) });
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("compta.zip")));
    QTest::mouseClick(child<QPushButton>(w, "ButtonExportComptable"), Qt::LeftButton);
    QCOMPARE(ui.errors, QStringList());
    QCOMPARE(ui.messages, QStringList({ "Export pour le comptable terminé !" }));

    // The journal must match, byte for byte, a file kept in the source tree.
    const QString expected = QStringLiteral(KORVANE_SOURCE_DIR "/tests/follow_up/journal-2025.csv");
    // The CSV is expected beside the chosen ZIP, under the same base name.
    QFile written(out.filePath(QStringLiteral("compta.csv")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QFile wanted(expected);
    QVERIFY(wanted.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), wanted.readAll());

    // What a spreadsheet's reader finds: the same fields, the names whole.
    QProcess python;
    // utf-8-sig accepts a leading byte order mark, newline='' keeps CR LF inside quoted fields,
    // and ';' is the delimiter; the script prints the third field of each data row and the
    // archive's sorted names.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import csv,sys,json,zipfile\n"
                "read=lambda p: list(csv.reader(open(p,encoding='utf-8-sig',newline=''),delimiter=';'))\n"
                "got,want=read(sys.argv[1]),read(sys.argv[2])\n"
                "assert got==want\n"
                "print(json.dumps([r[2] for r in got[1:]]))\n"
                "print(json.dumps(sorted(zipfile.ZipFile(sys.argv[3]).namelist())))"),
            written.fileName(), expected, out.filePath(QStringLiteral("compta.zip")) });
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.readAllStandardError(), QByteArray());
    QCOMPARE(python.exitCode(), 0);
    // Both client names come back whole; the archive holds only F1's PDF, since F2 has none and D1
    // and F3 are left out though their PDFs exist.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()),
        QStringLiteral("[\"Caf\\u00e9 \\\"Le Zinc\\\"\\r\\nsalle du fond\", \"Dupont; fils\"]\n"
                       "[\"Facture 1 - Dupont; fils.pdf\"]\n"));
}

// Names that would be the same, case aside, or too long for a file system:
// unzip must create every PDF, each under a name of at most 255 bytes.
void FollowUpTest::accountantArchiveKeepsEveryPdf()
{
    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    const QDate day(2025, 6, 1);
    QList<int> ids;
    // Every invoice is numbered 3 on one day, so each would be named Facture 3 - client.pdf; ids
    // records them in order.
    const auto invoice = [&](int client) {
        const int id = addDocument(app, company, QStringLiteral("F%1").arg(ids.size()), false, 3, day, client,
            true, 0, { { 1, 100 } });
        ids.append(id);
    };
    const int x = addClient(app, company, QStringLiteral("X"));
    // The second X invoice collides with the first and gets its id appended, as X-ids[1].
    invoice(x);
    invoice(x);
    // Named as the second invoice's name once its id sets it apart.
    invoice(addClient(app, company, QStringLiteral("X-%1").arg(ids.last())));
    // x differs from X only in case, so it too gets its id appended, as x-ids[3].
    invoice(addClient(app, company, QStringLiteral("x")));
    // 600 and 400 bytes of UTF-8: the name is cut between two characters.
    const int accents = addClient(app, company, QString(300, QChar(0xE9)));
    // Two invoices of this client: both names must be cut and still differ.
    invoice(accents);
    invoice(accents);
    QString faces;
    for (int k = 0; k < 100; ++k)
        faces += QString::fromUcs4(U"\U0001F600", 1);
    invoice(addClient(app, company, faces));
    for (const int id : std::as_const(ids)) {
        QFile pdf(app.dir() + QStringLiteral("PDF/%1.pdf").arg(id));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 " + QByteArray::number(id));
    }
    app.open(QStringLiteral("Acme"));
    showFollowUp(app.form2());
    QTemporaryDir out;
    ScriptedPlatform &ui = app.ui();
    ui.periodAnswers.enqueue(Period { day, day });
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("compta.zip")));
    QTest::mouseClick(child<QPushButton>(app.form2(), "ButtonExportComptable"), Qt::LeftButton);
    QCOMPARE(ui.errors, QStringList());
    QCOMPARE(ui.messages, QStringList({ "Export pour le comptable terminé !" }));

    const QString unpacked = out.filePath(QStringLiteral("unpacked"));
    QProcess unzip;
    // An outside unzip must unpack the archive with exit status 0.
    unzip.start(QStringLiteral("unzip"),
        { QStringLiteral("-q"), out.filePath(QStringLiteral("compta.zip")), QStringLiteral("-d"), unpacked });
    QVERIFY(unzip.waitForFinished(30000));
    QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardError().constData());
    const QFileInfoList files = QDir(unpacked).entryInfoList(QDir::Files);
    QSet<QByteArray> contents;
    QSet<QString> folded;
    for (const QFileInfo &file : files) {
        const QByteArray name = file.fileName().toUtf8();
        // Each name fits in 255 bytes and keeps its .pdf ending after any cut.
        QVERIFY2(name.size() <= 255, name.constData());
        QVERIFY2(name.endsWith(".pdf"), name.constData());
        QVERIFY2(file.fileName() == QString::fromUtf8(name), name.constData());
        folded.insert(file.fileName().toCaseFolded());
        QFile pdf(file.filePath());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        contents.insert(pdf.readAll());
    }
    QSet<QByteArray> expected;
    for (const int id : std::as_const(ids))
        expected.insert("%PDF-1.4 " + QByteArray::number(id));
    // Every PDF arrives, each content once.
    QCOMPARE(contents, expected);
    // Names stay distinct even folded to one case, so none replaces another on a file system that
    // ignores case.
    QCOMPARE(folded.size(), ids.size());
    QVERIFY(QFileInfo::exists(unpacked + QStringLiteral("/Facture 3 - X.pdf")));
    QVERIFY(QFileInfo::exists(unpacked + QStringLiteral("/Facture 3 - X-%1.pdf").arg(ids.at(1))));
    // The client named X-ids[1] collides with the second invoice's renamed file, so its own id is
    // appended as well.
    QVERIFY(QFileInfo::exists(
        unpacked + QStringLiteral("/Facture 3 - X-%1-%2.pdf").arg(ids.at(1)).arg(ids.at(2))));
    QVERIFY(QFileInfo::exists(unpacked + QStringLiteral("/Facture 3 - x-%1.pdf").arg(ids.at(3))));
}

QTEST_MAIN(FollowUpTest)
#include "test_follow_up.moc"
