/*
 * Drives the documents tab of the main form as a user would and checks both the widgets and the
 * tables behind them. Each slot builds a Docs fixture, which owns an application fixture holding
 * two companies with one client each. The slot inserts invoice and quote rows straight into the
 * database, calls open() to show Acme on the documents tab, then types, clicks and emits signals.
 * Results are read back from the widgets, from the facture_devis and derniers_numeros tables, and
 * from the messages and errors recorded by the fixture's ui() object. Data-driven slots pair a
 * _data method filling rows with a body that reads them through QFETCH.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "storage/Documents.h"
#include "workspace/DocumentsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// A document row as the tests insert it; the defaults make a plain invoice.
struct Doc {
    // Arguments follow the order the tests use in brace initialisers: name, est_devis, tva,
    // numero, deja_paye, then client id. Trailing ones may be left out, so { name } alone gives an
    // invoice numbered 1 with nothing paid.
    Doc(const QString &nom, int est_devis = 0, int tva = 0, int numero = 1, int deja_paye = 0, int client = 0)
        : nom(nom)
        , est_devis(est_devis)
        , tva(tva)
        , numero(numero)
        , deja_paye(deja_paye)
        , client(client)
    {
    }
    QString nom;
    // Only 1 reads as a quote. The loaded-document rows store 2 and the labels still show FACTURE.
    int est_devis;
    // Only 1 ticks the modify group's VAT box on loading. Rows with 0 and 2 leave it unticked.
    int tva;
    // Invoice numbers must differ within one company, so tests that add a second invoice give it a
    // number other than this default 1.
    int numero;
    // Held in hundredths. 125 is shown as "1,25", and "12,5" typed in the form is stored as 1250.
    int deja_paye;
    int client;
    // ISO text, the same form the tests compare stored dates against, such as "2024-02-29".
    QString date_ = QStringLiteral("2023-04-05");
    QString mode_tva = QStringLiteral("TVA 20 %");
    // Stored as infos_complementaires. Line breaks are written as \r\n, the form the memo reads
    // back.
    QString infos;
};

// Two companies, Acme (opened) and Other, each with one client.
struct Docs {
    // Owns the database and the main form. Every helper below reaches both through it.
    AppFixture app;
    // Company ids as returned by addCompany. They stay 0 only until the constructor body runs.
    int acme = 0;
    int other = 0;
    // Id of C1, the client the tests attach to Acme's documents and expect the client choosers to
    // show.
    int acmeClient = 0;

    // Other gets its own client so clients from two companies coexist, while only Acme's is kept
    // by id.
    Docs()
    {
        acme = app.addCompany(QStringLiteral("Acme"));
        other = app.addCompany(QStringLiteral("Other"));
        acmeClient = addClient(acme, QStringLiteral("C1"));
        addClient(other, QStringLiteral("O1"));
    }

    // The main form. Widgets are looked up on it by their names, and its state member carries the
    // current document id and the last invoice and quote numbers.
    TForm2 &f() { return app.form2(); }

    // The code goes into both identifiant and nom, with numero 1. The id is then read back by
    // identifiant, so every code passed here within one test must differ.
    int addClient(int company, const QString &identifiant)
    {
        app.db().exec(QStringLiteral(
                          "INSERT INTO client (identifiant, nom, numero, entreprise) VALUES (:I, :I, 1, :E)"),
            { identifiant, company });
        return app.db().scalarInt(
            QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { identifiant });
    }

    // Writes the row with SQL, bypassing the form's checks, so tests can set up clashing names in
    // other companies, odd type values or missing clients. The id comes back by name, which must
    // therefore be unique in the table.
    int addDocument(int company, const Doc &d)
    {
        app.db().exec(
            QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                           "infos_complementaires, entreprise, deja_paye) "
                           "VALUES (:N, :D, :M, :T, :P, :X, :C, :I, :E, :Z)"),
            { d.nom, d.est_devis, d.mode_tva, d.tva, d.numero, d.date_, d.client, d.infos, company,
                d.deja_paye });
        return idOf(d.nom);
    }

    // The tests expect 0 when no row carries the name. They use this both to find an id and to
    // check that a refused save wrote nothing.
    int idOf(const QString &nom)
    {
        return app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
    }

    // Counts rows of every company. Tests compare it before and after an action to see whether a
    // row was added.
    int documentCount() { return app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM facture_devis")); }

    // The company's counters row as "client,invoice,quote", or "none".
    QString counters(int company)
    {
        ResultSet row = app.db().select(
            QStringLiteral("SELECT * FROM derniers_numeros WHERE entreprise = :E"), { company });
        // No row means no save has touched the counters yet. Refused adds and modifies assert this
        // to show they wrote nothing.
        if (!row.next())
            return QStringLiteral("none");
        return QStringLiteral("%1,%2,%3")
            .arg(row.integer(QStringLiteral("dernier_client")))
            .arg(row.integer(QStringLiteral("derniere_facture")))
            .arg(row.integer(QStringLiteral("dernier_devis")));
    }

    // Opens Acme on the documents tab.
    void open()
    {
        app.open(QStringLiteral("Acme"));
        // Tests start on the documents page, and adds and saves are then checked to bring this
        // page back to the front.
        child<QTabWidget>(f(), "PageControl1")->setCurrentWidget(child<QWidget>(f(), "TabSheet3"));
        // Forgets the messages recorded while opening, so later comparisons see only those of the
        // action under test.
        app.ui().reset();
    }

    // A user's choice in the document chooser of the tab.
    void choose(const QString &nom)
    {
        const int index = child<PickList>(f(), "ComboBox3")->findText(nom);
        // QVERIFY2 returns from this helper only. The calling test records the failure but keeps
        // running.
        QVERIFY2(index >= 0, qPrintable(nom));
        child<PickList>(f(), "ComboBox3")->setCurrentIndex(index);
        // Qt emits activated only for a user's pick, never for setCurrentIndex. Emitting it by
        // hand makes the tab load the document the way a user's choice does.
        emit child<PickList>(f(), "ComboBox3")->activated(index);
    }

    // Types the words, then clicks the search button. hits() reads the list this refills.
    void search(const QString &words)
    {
        child<QLineEdit>(f(), "Edit14")->setText(words);
        QTest::mouseClick(child<QPushButton>(f(), "Button7"), Qt::LeftButton);
    }

    QStringList hits()
    {
        QStringList result;
        // Keeps the list's own order. Tests that do not assert an order sort the result
        // themselves.
        for (int i = 0; i < child<QListWidget>(f(), "ListBox2")->count(); ++i)
            result << child<QListWidget>(f(), "ListBox2")->item(i)->text();
        return result;
    }

    void clickHit(const QString &nom)
    {
        const QList<QListWidgetItem *> items
            = child<QListWidget>(f(), "ListBox2")->findItems(nom, Qt::MatchExactly);
        // The name must appear exactly once, or the click position would be ambiguous.
        QVERIFY2(items.size() == 1, qPrintable(nom));
        // Clicks the viewport at the centre of the item's rectangle. This selects the item and, as
        // hitsLoadByMouseAndKeysButNotOnRefill shows, reloads it when it is already selected.
        QTest::mouseClick(child<QListWidget>(f(), "ListBox2")->viewport(), Qt::LeftButton, {},
            child<QListWidget>(f(), "ListBox2")->visualItemRect(items.first()).center());
    }

    // A click on the round button of a type: the radio buttons take clicks
    // on their button and caption only, not over their whole width.
    void clickType(int index)
    {
        QRadioButton *item = child<RadioGroup>(f(), "RadioGroup1")->item(index);
        // 6 pixels from the left edge at half the height lands on the round indicator.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }

    void addDocumentThroughTheForm(
        const QString &nom, bool quote, int numero, const QString &paid = QStringLiteral("0"))
    {
        child<QLineEdit>(f(), "Edit11")->setText(nom);
        // Index 0 is the quote and 1 the invoice, as the "Devis ajouté !" message and est_devis 1
        // after index 0 show.
        child<RadioGroup>(f(), "RadioGroup1")->setItemIndex(quote ? 0 : 1);
        child<QSpinBox>(f(), "SpinEdit6")->setValue(numero);
        // Passed as text, so conversion tests can feed values like "abc" or ",5" that are not
        // amounts.
        child<QLineEdit>(f(), "Edit18")->setText(paid);
        // The add button. The add group's name, type, number and paid fields are filled above.
        QTest::mouseClick(child<QPushButton>(f(), "Button5"), Qt::LeftButton);
    }

    QStringList entries(PickList *list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->itemText(i);
        return result;
    }
};

// Messages are compared verbatim with those the form reports. facture is the success message of an
// invoice add, emptyFields and taken are the add group's refusals.
const QString facture = QStringLiteral("Facture ajoutée !");
const QString emptyFields = QStringLiteral("Tous les champs sont obligatoires !");
const QString taken = QStringLiteral("Une facture ou un devis de ce nom existe déjà !");
} // namespace

// Each private slot is one test case run by QTEST_MAIN. A slot ending in _data fills the rows for
// the slot of the same name without that suffix.
class DocumentsTest : public QObject {
    Q_OBJECT
private slots:
    void refreshListsInNameOrderAndLoadsTheFirst();
    void otherCompanysDocumentLeavesTheChoosers();
    void documentsAreChosenAndSavedByTheirIds();
    void loadedDocumentFillsTheModifyGroup_data();
    void loadedDocumentFillsTheModifyGroup();
    void missingClientKeepsTheClientChoice();
    void companyWithoutDocumentsHidesTheEditing();
    void addChecksInOrder_data();
    void addChecksInOrder();
    void addStoresTheDocumentAndResetsTheGroup();
    void addEmptiesTheGroupOnlyWhenTheDocumentIsAdded_data();
    void addEmptiesTheGroupOnlyWhenTheDocumentIsAdded();
    void countersFollowTheDocuments_data();
    void countersFollowTheDocuments();
    void modifyChecksInOrder_data();
    void modifyChecksInOrder();
    void modifySavesTheShownValues();
    void clearedNumberReadsAsOne();
    void paidAmountConversion_data();
    void paidAmountConversion();
    void searchMatchesTheWordsInOrderEverywhere();
    void hitsLoadByMouseAndKeysButNotOnRefill();
    void saveActsOnTheDocumentShown();
    void typeChoiceHidesThePaidAmountOnly();
    void chooserTakesNoTypedText();
    void dueDateIsProposedFromTheCompanysDelay();
    void mentionsAreCheckedThenSaved_data();
    void mentionsAreCheckedThenSaved();
    void discountIsSavedAsRateOrAmount();
    void invoiceNumberIsUsedOnce_data();
    void invoiceNumberIsUsedOnce();
};

void DocumentsTest::refreshListsInNameOrderAndLoadsTheFirst()
{
    Docs t;
    // Inserted out of order, with A and a differing only by case, so the expected "A", "a", "b"
    // shows the lists are sorted rather than kept in insert order.
    for (const char *nom : { "b", "A", "a" })
        t.addDocument(t.acme, { QLatin1String(nom) });
    // Belongs to Other, so it must appear in neither chooser of Acme's tab.
    t.addDocument(t.other, { QStringLiteral("0 other") });
    t.open();

    const QStringList order { QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b") };
    // ComboBox3 and ComboBox5 are filled from the same query, so both hold the same entries in the
    // same order.
    QCOMPARE(t.entries(child<PickList>(t.f(), "ComboBox3")), order);
    QCOMPARE(t.entries(child<PickList>(t.f(), "ComboBox5")), order);
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedText(), QStringLiteral("A"));
    // Edit15 shows the loaded document's name, which the modify button later saves.
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("A"));
    QCOMPARE(t.f().state.id_facture_devis, t.idOf(QStringLiteral("A")));

    // A pick in ComboBox3 also moves ComboBox5 and keeps the documents page in front.
    t.choose(QStringLiteral("b"));
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("b"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedText(), QStringLiteral("b"));
    QCOMPARE(t.f().state.id_facture_devis, t.idOf(QStringLiteral("b")));
    QCOMPARE(child<QTabWidget>(t.f(), "PageControl1")->currentWidget(), child<QWidget>(t.f(), "TabSheet3"));

    // No hit selected: the empty name brings back the first document, without
    // rebuilding the lists.
    QVERIFY(child<QListWidget>(t.f(), "ListBox2")->selectedItems().isEmpty());
    emit child<QListWidget>(t.f(), "ListBox2")->itemSelectionChanged();
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("A"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedText(), QStringLiteral("A"));
    QCOMPARE(t.f().state.id_facture_devis, t.idOf(QStringLiteral("A")));
    // No errors means reloading through an empty hit selection raised no failure.
    QVERIFY(t.app.ui().errors.isEmpty());
}

// A name that does not read back as it was written (a non-character pasted
// into it) is still the document shown, chosen and saved.
void DocumentsTest::documentsAreChosenAndSavedByTheirIds()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A") });
    const int odd = t.addDocument(t.acme, { QStringLiteral("B") });
    // The odd name is written after insertion, so addDocument could still read B's id back by its
    // plain name.
    t.app.db().exec(QStringLiteral("UPDATE facture_devis SET nom = :N WHERE id = :I"),
        { QStringLiteral("Bizarre ") + QChar(0xFFFE), odd });
    t.open();
    PickList *chooser = child<PickList>(t.f(), "ComboBox3");
    // Since the name cannot be looked up by text, the last entry is chosen by position. It sorts
    // after "A".
    chooser->setCurrentIndex(chooser->count() - 1);
    emit chooser->activated(chooser->count() - 1);
    QCOMPARE(t.f().state.id_facture_devis, odd);
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedId(), odd);

    child<QLineEdit>(t.f(), "Edit15")->setText(QStringLiteral("Renommé"));
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    // The rename succeeds and keeps the same id, so the save addressed the row by id, not by its
    // unreadable name.
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Facture modifiée !") });
    QCOMPARE(t.idOf(QStringLiteral("Renommé")), odd);
    QCOMPARE(chooser->selectedId(), odd);
}

void DocumentsTest::otherCompanysDocumentLeavesTheChoosers()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A") });
    t.addDocument(t.acme, { QStringLiteral("B") });
    t.addDocument(t.other, { QStringLiteral("Z"), 1 });
    t.open();
    t.choose(QStringLiteral("B"));

    // With false the lists are not rebuilt. Z from Other is shown and labelled DEVIS since its
    // est_devis is 1, while both choosers stay on B.
    child<DocumentsTab>(t.f(), "TabSheet3")->refresh(false, t.idOf(QStringLiteral("Z")));
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("Z"));
    QCOMPARE(child<QLabel>(t.f(), "Label41")->text(), QStringLiteral("DEVIS"));
    QCOMPARE(t.f().state.id_facture_devis, t.idOf(QStringLiteral("Z")));
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("B"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedText(), QStringLiteral("B"));

    // Rebuilt lists keep their first entry.
    child<DocumentsTab>(t.f(), "TabSheet3")->refresh(true, t.idOf(QStringLiteral("Z")));
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox5")->selectedText(), QStringLiteral("A"));
    // Even with the choosers back on A, the current document stays Z. The choosers and the shown
    // document can disagree.
    QCOMPARE(t.f().state.id_facture_devis, t.idOf(QStringLiteral("Z")));
}

void DocumentsTest::loadedDocumentFillsTheModifyGroup_data()
{
    QTest::addColumn<int>("tva");
    QTest::addColumn<int>("est_devis");
    QTest::addColumn<int>("deja_paye");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("paidShown");

    // Amounts in hundredths: 125 shows "1,25", 120 drops the trailing zero to "1,2", 100 shows "1"
    // and 0 shows "0".
    QTest::newRow("tva 1, invoice") << 1 << 0 << 125 << true << "FACTURE"
                                    << "1,25" << true;
    // A quote hides the paid field and its label and shows Button14 in their place.
    QTest::newRow("tva 0, quote") << 0 << 1 << 100 << false << "DEVIS"
                                  << "1" << false;
    // Values other than 0 and 1: tva 2 leaves the box unticked and est_devis 2 is labelled as an
    // invoice.
    QTest::newRow("tva 2, est_devis 2") << 2 << 2 << 120 << false << "FACTURE"
                                        << "1,2" << true;
    QTest::newRow("nothing paid") << 1 << 0 << 0 << true << "FACTURE"
                                  << "0" << true;
}

void DocumentsTest::loadedDocumentFillsTheModifyGroup()
{
    QFETCH(int, tva);
    QFETCH(int, est_devis);
    QFETCH(int, deja_paye);
    QFETCH(bool, checked);
    QFETCH(QString, type);
    QFETCH(QString, paid);
    QFETCH(bool, paidShown);

    Docs t;
    // A second Acme client makes the client chooser hold more than one entry, so C1 being selected
    // comes from the document's client.
    t.addClient(t.acme, QStringLiteral("C0"));
    Doc d { QStringLiteral("D"), est_devis, tva, 42, deja_paye, t.acmeClient };
    d.date_ = QStringLiteral("2021-12-31");
    // The \r\n pair must reach the memo unchanged.
    d.infos = QStringLiteral("line 1\r\nline 2");
    t.addDocument(t.acme, d);
    t.open();

    TForm2 &f = t.f();
    QCOMPARE(child<QCheckBox>(f, "CheckBox2")->isChecked(), checked);
    QCOMPARE(child<QLabel>(f, "Label41")->text(), type);
    QCOMPARE(child<QLabel>(f, "Label42")->text(), type);
    QCOMPARE(child<QLineEdit>(f, "Edit19")->text(), paid);
    // isHidden reads only the widget's own hidden flag. isVisible would also depend on the form
    // being on screen.
    QCOMPARE(!child<QLineEdit>(f, "Edit19")->isHidden(), paidShown);
    QCOMPARE(!child<QLabel>(f, "Label44")->isHidden(), paidShown);
    QCOMPARE(!child<QPushButton>(f, "Button14")->isHidden(), !paidShown);
    QCOMPARE(child<QLineEdit>(f, "Edit16")->text(), QStringLiteral("TVA 20 %"));
    QCOMPARE(child<QSpinBox>(f, "SpinEdit7")->value(), 42);
    QCOMPARE(child<QDateEdit>(f, "DateTimePicker2")->date(), QDate(2021, 12, 31));
    // C1 is the document's client, so the chooser is expected to show it.
    QCOMPARE(child<PickList>(f, "ComboBox4")->selectedText(), QStringLiteral("C1"));
    QCOMPARE(child<Memo>(f, "Memo5")->text(), QStringLiteral("line 1\r\nline 2"));
}

void DocumentsTest::missingClientKeepsTheClientChoice()
{
    Docs t;
    t.addClient(t.acme, QStringLiteral("C0"));
    t.addDocument(t.acme, { QStringLiteral("A"), 0, 0, 1, 0, t.acmeClient });
    // The test expects client 999 to match none of the clients added. Loading B then leaves the
    // client chooser on C1, carried over from A.
    const int b = t.addDocument(t.acme, { QStringLiteral("B"), 0, 0, 1, 0, 999 });
    t.open();
    QCOMPARE(child<PickList>(t.f(), "ComboBox4")->selectedText(), QStringLiteral("C1"));

    t.choose(QStringLiteral("B"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox4")->selectedText(), QStringLiteral("C1"));
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    // Saving B writes the shown client C1 over the 999 it had.
    QCOMPARE(t.app.db().scalarInt(QStringLiteral("SELECT client FROM facture_devis WHERE id = :I"), { b }),
        t.acmeClient);
}

void DocumentsTest::companyWithoutDocumentsHidesTheEditing()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A") });
    t.open();
    TForm2 &f = t.f();
    QVERIFY(!child<QGroupBox>(f, "GroupBox7")->isHidden() && !child<QFrame>(f, "Panel2")->isHidden()
        && !child<QScrollArea>(f, "ScrollBox1")->isHidden());
    const int current = f.state.id_facture_devis;
    // Acme's document is current before the switch, so the later comparison shows the switch
    // leaves the id as it was.
    QVERIFY(current != 0);

    // Other has a client but no documents, so its tab has nothing to edit.
    t.app.open(QStringLiteral("Other"));
    QVERIFY(child<QGroupBox>(f, "GroupBox7")->isHidden());
    QVERIFY(child<QFrame>(f, "Panel2")->isHidden());
    QVERIFY(child<QScrollArea>(f, "ScrollBox1")->isHidden());
    // Both choosers are emptied rather than left with Acme's names.
    for (PickList *list : { child<PickList>(f, "ComboBox3"), child<PickList>(f, "ComboBox5") }) {
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentText(), QString());
    }
    // The id still points at Acme's document. Hiding the groups does not reset it.
    QCOMPARE(f.state.id_facture_devis, current);
    QVERIFY(t.app.ui().errors.isEmpty());
}

void DocumentsTest::addChecksInOrder_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("client");
    QTest::addColumn<QString>("message");

    // Blanks-only names and VAT modes count as empty, and so does no client chosen.
    QTest::newRow("blanks-only name") << " \t "
                                      << "TVA" << true << emptyFields;
    QTest::newRow("empty VAT mode") << "New"
                                    << "  " << true << emptyFields;
    QTest::newRow("no client") << "New"
                               << "TVA" << false << emptyFields;
    // Taken belongs to Other, so names must be unique across companies. The name is trimmed before
    // the check, so "  Taken " is refused too.
    QTest::newRow("name of another company") << "Taken"
                                             << "TVA" << true << taken;
    QTest::newRow("taken once trimmed") << "  Taken "
                                        << "TVA" << true << taken;
    // An empty VAT mode wins over a taken name, so emptiness is checked before the name.
    QTest::newRow("taken and empty VAT mode") << "Taken"
                                              << "" << true << emptyFields;
    // Lowercase "taken" is added, so the name comparison is case sensitive.
    QTest::newRow("case counts") << "taken"
                                 << "TVA" << true << facture;
}

void DocumentsTest::addChecksInOrder()
{
    QFETCH(QString, nom);
    QFETCH(QString, mode);
    QFETCH(bool, client);
    QFETCH(QString, message);

    Docs t;
    // Other's document is the only one, so any clash comes from another company.
    t.addDocument(t.other, { QStringLiteral("Taken") });
    t.open();
    child<QLineEdit>(t.f(), "Edit12")->setText(mode);
    // Index -1 leaves no client chosen, as a fresh add group does after a successful add.
    if (!client)
        child<PickList>(t.f(), "ComboBox2")->setCurrentIndex(-1);
    const int before = t.documentCount();
    t.addDocumentThroughTheForm(nom, false, 1);

    QCOMPARE(t.app.ui().messages, QStringList { message });
    // Only the success message comes with one more row. Every refusal leaves the count as it was.
    QCOMPARE(t.documentCount(), before + (message == facture ? 1 : 0));
    if (message != facture) {
        // A refused add keeps the typed name for the user to correct, and writes no counters row.
        QCOMPARE(child<QLineEdit>(t.f(), "Edit11")->text(), nom);
        QCOMPARE(t.counters(t.acme), QStringLiteral("none"));
    }
}

void DocumentsTest::addStoresTheDocumentAndResetsTheGroup()
{
    Docs t;
    // The add group starts from the company's VAT settings: the box ticked and "TVA 20 %".
    t.app.db().exec(
        QStringLiteral("UPDATE entreprise SET tva = 1, mode_tva = 'TVA 20 %' WHERE id = :E"), { t.acme });
    t.addDocument(t.acme, { QStringLiteral("A first") });
    t.open();
    TForm2 &f = t.f();
    QCOMPARE(child<QLineEdit>(f, "Edit12")->text(), QStringLiteral("TVA 20 %"));
    QVERIFY(child<QCheckBox>(f, "CheckBox1")->isChecked());
    QCOMPARE(child<QLineEdit>(f, "Edit18")->text(), QStringLiteral("0"));

    // Spaces around the name, mode and memo check trimming. The apostrophe checks that the name
    // reaches SQL as text.
    child<QLineEdit>(f, "Edit11")->setText(QStringLiteral(" L'offre "));
    child<QLineEdit>(f, "Edit12")->setText(QStringLiteral("  Exonéré "));
    child<QCheckBox>(f, "CheckBox1")->setChecked(false);
    child<QSpinBox>(f, "SpinEdit6")->setValue(17);
    child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2024, 2, 29));
    child<Memo>(f, "Memo4")->setText(QStringLiteral(" note\r\nsuite\r\n"));
    child<RadioGroup>(f, "RadioGroup1")->setItemIndex(0);
    // "12,5" with a comma decimal is stored as 1250 hundredths.
    child<QLineEdit>(f, "Edit18")->setText(QStringLiteral("12,5"));
    // Clicked from another tab, as the add brings its own tab to the front.
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet1"));
    // click() emits the click without a mouse event, which works while the button's page is not in
    // front.
    child<QPushButton>(f, "Button5")->click();
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Devis ajouté !") });

    // '' is SQL's escaped single quote. The name was stored trimmed as L'offre.
    ResultSet row = t.app.db().select(QStringLiteral("SELECT * FROM facture_devis WHERE nom = 'L''offre'"));
    QVERIFY(row.next());
    // The memo's trailing \r\n is trimmed, while the one between lines is kept.
    QCOMPARE(row.text(QStringLiteral("infos_complementaires")), QStringLiteral("note\r\nsuite"));
    QCOMPARE(row.text(QStringLiteral("mode_tva")), QStringLiteral("Exonéré"));
    QCOMPARE(row.integer(QStringLiteral("client")), t.acmeClient);
    // The box was unticked, so tva is 0 even though the company's is 1.
    QCOMPARE(row.integer(QStringLiteral("tva")), 0);
    QCOMPARE(row.integer(QStringLiteral("est_devis")), 1);
    QCOMPARE(row.text(QStringLiteral("date_")), QStringLiteral("2024-02-29"));
    QCOMPARE(row.integer(QStringLiteral("entreprise")), t.acme);
    // The number typed, 17, is stored as is, with no counter imposed on it.
    QCOMPARE(row.integer(QStringLiteral("numero")), 17);
    QCOMPARE(row.integer(QStringLiteral("deja_paye")), 1250);

    // The first document by name becomes current, not the one just added.
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), QStringLiteral("A first"));
    QCOMPARE(t.entries(child<PickList>(f, "ComboBox3")),
        (QStringList { QStringLiteral("A first"), QStringLiteral("L'offre") }));
    QCOMPARE(child<QTabWidget>(f, "PageControl1")->currentWidget(), child<QWidget>(f, "TabSheet3"));

    // The add group is emptied: the company's VAT back, dated today, no
    // client chosen; the type stays.
    QCOMPARE(child<QLineEdit>(f, "Edit11")->text(), QString());
    QCOMPARE(child<Memo>(f, "Memo4")->text(), QString());
    QCOMPARE(child<QLineEdit>(f, "Edit18")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(f, "Edit12")->text(), QStringLiteral("TVA 20 %"));
    QVERIFY(child<QCheckBox>(f, "CheckBox1")->isChecked());
    // Today's date, not the 2024-02-29 typed before the add.
    QCOMPARE(child<QDateEdit>(f, "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(child<PickList>(f, "ComboBox2")->currentIndex(), -1);
    QCOMPARE(child<PickList>(f, "ComboBox2")->selectedText(), QString());
    // The type stays a quote, the one chosen before the add.
    QCOMPARE(child<RadioGroup>(f, "RadioGroup1")->itemIndex(), 0);
}

void DocumentsTest::addEmptiesTheGroupOnlyWhenTheDocumentIsAdded_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("dueAfter"); // days from the document's date
    QTest::addColumn<QString>("message");

    // Acme holds the invoice "Pris", numbered 3.
    QTest::newRow("added") << "Nouvelle" << 8 << 10 << facture;
    QTest::newRow("no name") << "" << 8 << 10 << emptyFields;
    QTest::newRow("name taken") << "Pris" << 8 << 10 << taken;
    // Pris is Acme's invoice numbered 3, so a new invoice numbered 3 is refused.
    QTest::newRow("number taken") << "Nouvelle" << 3 << 10
                                  << QStringLiteral("Une facture porte déjà ce numéro !");
    // A due date one day before the document's date is refused.
    QTest::newRow("due before the date")
        << "Nouvelle" << 8 << -1
        << QStringLiteral("La date d'échéance ne peut pas précéder la date du document !");
}

// Nothing of one document slips into the next; a refused add keeps
// everything typed, for the user to correct it.
void DocumentsTest::addEmptiesTheGroupOnlyWhenTheDocumentIsAdded()
{
    QFETCH(QString, nom);
    QFETCH(int, numero);
    QFETCH(int, dueAfter);
    QFETCH(QString, message);

    Docs t;
    t.app.db().exec(
        QStringLiteral("UPDATE entreprise SET tva = 1, mode_tva = 'TVA 20 %', delai_paiement = 30 "
                       "WHERE id = :E"),
        { t.acme });
    t.addDocument(t.acme, { QStringLiteral("Pris"), 0, 0, 3, 0, t.acmeClient });
    t.open();
    TForm2 &f = t.f();
    // The add group's mention widgets: due and delivery dates with their boxes, nature and the
    // debits option.
    const DocumentMentionFields mentions = documentMentions(f, QStringLiteral("Ajout"));
    // Captures every input of the add group as text. One comparison then shows that a refusal
    // changes nothing and that a success resets everything.
    const auto group = [&f, &mentions] {
        return QStringList { child<QLineEdit>(f, "Edit11")->text(), child<QLineEdit>(f, "Edit12")->text(),
            child<QCheckBox>(f, "CheckBox1")->isChecked() ? "TVA" : "sans TVA",
            QString::number(child<QSpinBox>(f, "SpinEdit6")->value()),
            child<QDateEdit>(f, "DateTimePicker1")->date().toString(Qt::ISODate),
            child<PickList>(f, "ComboBox2")->selectedText(), child<Memo>(f, "Memo4")->text(),
            QString::number(child<RadioGroup>(f, "RadioGroup1")->itemIndex()),
            child<QLineEdit>(f, "Edit18")->text(),
            mentions.echeance->isChecked() ? "échéance" : "sans échéance",
            mentions.dateEcheance->date().toString(Qt::ISODate),
            mentions.livraison->isChecked() ? "livraison" : "sans livraison",
            mentions.dateLivraison->date().toString(Qt::ISODate), mentions.nature->currentText(),
            mentions.debits->isChecked() ? "débits" : "encaissements" };
    };
    // A fixed date, so the due and delivery dates set below are relative to it.
    const QDate date(2026, 11, 2);
    child<QLineEdit>(f, "Edit11")->setText(nom);
    child<QLineEdit>(f, "Edit12")->setText(QStringLiteral("Exonéré"));
    child<QCheckBox>(f, "CheckBox1")->setChecked(false);
    child<QSpinBox>(f, "SpinEdit6")->setValue(numero);
    child<QDateEdit>(f, "DateTimePicker1")->setDate(date);
    // C1 must be in the add group's client chooser, or the snapshot would miss it.
    QVERIFY(child<PickList>(f, "ComboBox2")->selectFirstEqual(QStringLiteral("C1")));
    child<Memo>(f, "Memo4")->setText(QStringLiteral("Chantier\r\nrue Pasteur"));
    child<QLineEdit>(f, "Edit18")->setText(QStringLiteral("12,5"));
    // dueAfter 10 gives 2026-11-12, which is accepted. -1 gives 2026-11-01, which is refused.
    mentions.dateEcheance->setDate(date.addDays(dueAfter));
    mentions.livraison->setChecked(true);
    // A delivery five days before the document's date is accepted in the success row, so only the
    // due date is checked against it.
    mentions.dateLivraison->setDate(date.addDays(-5));
    mentions.nature->setCurrentIndex(mentions.nature->findText(QStringLiteral("Prestation de services")));
    mentions.debits->setChecked(true);
    const QStringList typed = group();
    QTest::mouseClick(child<QPushButton>(f, "Button5"), Qt::LeftButton);

    QCOMPARE(t.app.ui().messages, QStringList { message });
    // Any refusal leaves every input as typed, the snapshot being equal field by field.
    if (message != facture) {
        QCOMPARE(group(), typed);
        return;
    }
    // What a fresh window shows, with the number after the invoice added.
    const QDate today = QDate::currentDate();
    // The number becomes 9, one after the 8 just used. The due date is today plus the company's 30
    // days, delivery is unticked on today's date, no nature is chosen, debits is off and the type
    // is invoice.
    QCOMPARE(group(),
        (QStringList { QString(), QStringLiteral("TVA 20 %"), QStringLiteral("TVA"), QStringLiteral("9"),
            today.toString(Qt::ISODate), QString(), QString(), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("échéance"), today.addDays(30).toString(Qt::ISODate),
            QStringLiteral("sans livraison"), today.toString(Qt::ISODate), QString(),
            QStringLiteral("encaissements") }));
}

void DocumentsTest::countersFollowTheDocuments_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("row"); // before; "none" for no counters row
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("proposed");

    // A row's client counter is changed behind the window's back after the
    // opening: a save moves only its own counter, and the 99 stays.
    QTest::newRow("add invoice below the counter") << false << false << 5 << "2,12,7"
                                                   << "99,5,7" << 6;
    // A quote only raises its counter: 3 and 7 leave 7, and 9 gives 9. The proposal stays at 12 +
    // 1, since quotes leave the invoice counter alone.
    QTest::newRow("add quote below the counter") << false << true << 3 << "2,12,7"
                                                 << "99,12,7" << 13;
    QTest::newRow("add quote equal to the counter") << false << true << 7 << "2,12,7"
                                                    << "99,12,7" << 13;
    QTest::newRow("add quote above the counter") << false << true << 9 << "2,12,7"
                                                 << "99,12,9" << 13;
    // Without a row, an add creates one with 0 for the other counters. A modify creates one with 1
    // for them.
    QTest::newRow("add invoice without row") << false << false << 1 << "none"
                                             << "0,1,0" << 2;
    QTest::newRow("add quote without row") << false << true << 4 << "none"
                                           << "0,0,4" << 1;
    // A modify also sets the invoice counter to the saved number, 3 here, and proposes 4.
    QTest::newRow("modify invoice below the counter") << true << false << 3 << "2,12,7"
                                                      << "99,3,7" << 4;
    QTest::newRow("modify quote below the counter") << true << true << 3 << "2,12,7"
                                                    << "99,12,7" << 13;
    QTest::newRow("modify quote above the counter") << true << true << 8 << "2,12,7"
                                                    << "99,12,8" << 13;
    QTest::newRow("modify invoice without row") << true << false << 4 << "none"
                                                << "1,4,1" << 5;
    QTest::newRow("modify quote without row") << true << true << 4 << "none"
                                              << "1,1,4" << 2;
}

void DocumentsTest::countersFollowTheDocuments()
{
    QFETCH(bool, modify);
    QFETCH(bool, quote);
    QFETCH(int, number);
    QFETCH(QString, row);
    QFETCH(QString, expected);
    QFETCH(int, proposed);

    Docs t;
    // The row is written before opening, so the form starts from these counters.
    if (row != QLatin1String("none")) {
        const QStringList values = row.split(QLatin1Char(','));
        t.app.db().exec(
            QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                           "dernier_devis) VALUES (:E, :C, :F, :D)"),
            { t.acme, values[0].toInt(), values[1].toInt(), values[2].toInt() });
    }
    // For a modify, D gets the row's type and the default number 1. The spin box below then
    // changes that number before the save.
    if (modify)
        t.addDocument(t.acme, { QStringLiteral("D"), quote ? 1 : 0 });
    t.open();
    // Changed only where a row exists. Without one, the save itself has to create it.
    if (row != QLatin1String("none"))
        t.app.db().exec(QStringLiteral("UPDATE derniers_numeros SET dernier_client = 99"));

    if (modify) {
        child<QSpinBox>(t.f(), "SpinEdit7")->setValue(number);
        QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
        QCOMPARE(t.app.ui().messages,
            QStringList { quote ? QStringLiteral("Devis modifié !") : QStringLiteral("Facture modifiée !") });
    } else {
        t.addDocumentThroughTheForm(QStringLiteral("New"), quote, number);
        QCOMPARE(t.app.ui().messages, QStringList { quote ? QStringLiteral("Devis ajouté !") : facture });
    }
    QCOMPARE(t.counters(t.acme), expected);
    // SpinEdit6 is the add group's number, which the form proposes after each save.
    QCOMPARE(child<QSpinBox>(t.f(), "SpinEdit6")->value(), proposed);
    const QStringList values = expected.split(QLatin1Char(','));
    // The form's own copies of the counters must follow the stored row.
    QCOMPARE(t.f().state.dernier_numero_facture, values[1].toInt());
    QCOMPARE(t.f().state.dernier_numero_devis, values[2].toInt());
}

void DocumentsTest::modifyChecksInOrder_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");

    const QString quoteTaken = QStringLiteral("Un devis du même nom existe déjà !");
    const QString invoiceTaken = QStringLiteral("Une facture du même nom existe déjà !");
    const QString required = QStringLiteral("Le nom et le mode TVA sont obligatoires !");
    // The refusal message follows the type of the document being saved, not of the clashing one: Q
    // renamed F is refused as a quote.
    QTest::newRow("quote renamed as an invoice") << "Q"
                                                 << "F"
                                                 << "TVA" << quoteTaken;
    QTest::newRow("invoice renamed as a quote") << "F"
                                                << "Q"
                                                << "TVA" << invoiceTaken;
    // Trimmed to Z, the name clashes with Other's document, so modify names are unique across
    // companies too.
    QTest::newRow("name of another company") << "F"
                                             << " Z "
                                             << "TVA" << invoiceTaken;
    // Unlike the add group, the name is checked before the required fields.
    QTest::newRow("taken name before empty VAT mode") << "F"
                                                      << "Q"
                                                      << "" << invoiceTaken;
    QTest::newRow("blanks-only name") << "F"
                                      << "  "
                                      << "TVA" << required;
    QTest::newRow("empty VAT mode") << "Q"
                                    << "Q"
                                    << " " << required;
    // Keeping the document's own name is not a clash.
    QTest::newRow("same name") << "F"
                               << "F"
                               << "TVA"
                               << "Facture modifiée !";
    QTest::newRow("quote renamed") << "Q"
                                   << "Q2"
                                   << "TVA"
                                   << "Devis modifié !";
}

void DocumentsTest::modifyChecksInOrder()
{
    QFETCH(QString, load);
    QFETCH(QString, nom);
    QFETCH(QString, mode);
    QFETCH(QString, message);

    Docs t;
    // F and Q both carry number 1. The save sets 5, so the stored number tells whether the save
    // went through.
    t.addDocument(t.acme, { QStringLiteral("F"), 0, 0, 1 });
    t.addDocument(t.acme, { QStringLiteral("Q"), 1, 0, 1 });
    t.addDocument(t.other, { QStringLiteral("Z") });
    t.open();
    t.choose(load);
    const int id = t.idOf(load);

    child<QLineEdit>(t.f(), "Edit15")->setText(nom);
    child<QLineEdit>(t.f(), "Edit16")->setText(mode);
    child<QSpinBox>(t.f(), "SpinEdit7")->setValue(5);
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { message });

    // Success messages end in "modifiée !" for invoices and "modifié !" for quotes.
    const bool saved
        = message.endsWith(QStringLiteral("modifiée !")) || message.endsWith(QStringLiteral("modifié !"));
    const int numero
        = t.app.db().scalarInt(QStringLiteral("SELECT numero FROM facture_devis WHERE id = :I"), { id });
    QCOMPARE(numero, saved ? 5 : 1);
    if (!saved) {
        QCOMPARE(t.idOf(load), id);
        // A refused save keeps the row under its old name and writes no counters.
        QCOMPARE(t.counters(t.acme), QStringLiteral("none"));
    }
    // The type is never changed by a save.
    QCOMPARE(
        t.app.db().scalarInt(QStringLiteral("SELECT est_devis FROM facture_devis WHERE id = :I"), { id }),
        load == QLatin1String("Q") ? 1 : 0);
}

void DocumentsTest::modifySavesTheShownValues()
{
    Docs t;
    const int c2 = t.addClient(t.acme, QStringLiteral("C2"));
    t.addDocument(t.acme, { QStringLiteral("A"), 0, 0, 1, 0, t.acmeClient });
    const int id = t.addDocument(t.acme, { QStringLiteral("M"), 0, 0, 1, 0, t.acmeClient });
    t.open();
    t.choose(QStringLiteral("M"));

    TForm2 &f = t.f();
    // Spaces are trimmed, and the apostrophe must survive the SQL write.
    child<QLineEdit>(f, "Edit15")->setText(QStringLiteral(" O'Neil "));
    child<QLineEdit>(f, "Edit16")->setText(QStringLiteral(" Exonéré "));
    // Ticked gives tva 1 in the row.
    child<QCheckBox>(f, "CheckBox2")->setChecked(true);
    child<QSpinBox>(f, "SpinEdit7")->setValue(33);
    child<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(2022, 1, 2));
    QVERIFY(child<PickList>(f, "ComboBox4")->selectFirstEqual(QStringLiteral("C2")));
    // The trailing \r\n is trimmed, leaving "x".
    child<Memo>(f, "Memo5")->setText(QStringLiteral("x\r\n"));
    // "7,05" is stored as 705 hundredths.
    child<QLineEdit>(f, "Edit19")->setText(QStringLiteral("7,05"));
    QTest::mouseClick(child<QPushButton>(f, "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Facture modifiée !") });

    ResultSet row = t.app.db().select(QStringLiteral("SELECT * FROM facture_devis WHERE id = :I"), { id });
    QVERIFY(row.next());
    QCOMPARE(row.text(QStringLiteral("nom")), QStringLiteral("O'Neil"));
    QCOMPARE(row.text(QStringLiteral("mode_tva")), QStringLiteral("Exonéré"));
    QCOMPARE(row.integer(QStringLiteral("tva")), 1);
    QCOMPARE(row.integer(QStringLiteral("numero")), 33);
    QCOMPARE(row.text(QStringLiteral("date_")), QStringLiteral("2022-01-02"));
    QCOMPARE(row.integer(QStringLiteral("client")), c2);
    QCOMPARE(row.text(QStringLiteral("infos_complementaires")), QStringLiteral("x"));
    QCOMPARE(row.integer(QStringLiteral("deja_paye")), 705);
    QCOMPARE(row.integer(QStringLiteral("est_devis")), 0);

    // The modified document stays current under its new name.
    QCOMPARE(child<PickList>(f, "ComboBox3")->selectedText(), QStringLiteral("O'Neil"));
    QCOMPARE(child<PickList>(f, "ComboBox5")->selectedText(), QStringLiteral("O'Neil"));
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), QStringLiteral("O'Neil"));
    QCOMPARE(f.state.id_facture_devis, id);
    QCOMPARE(child<QTabWidget>(f, "PageControl1")->currentWidget(), child<QWidget>(f, "TabSheet3"));
}

void DocumentsTest::clearedNumberReadsAsOne()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("D"), 0, 0, 5 });
    t.open();
    QCOMPARE(child<QSpinBox>(t.f(), "SpinEdit7")->value(), 5);
    // Empties the spin box's text edit directly, leaving no number typed. The save then stores 1,
    // not the 5 shown before.
    child<QSpinBox>(t.f(), "SpinEdit7")->findChild<QLineEdit *>()->clear();
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Facture modifiée !") });
    QCOMPARE(t.app.db().scalarInt(QStringLiteral("SELECT numero FROM facture_devis WHERE nom = 'D'")), 1);
}

void DocumentsTest::paidAmountConversion_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stored"); // -1: nothing written

    // Text that is no amount reports "Prix incorrect" first, then still saves with 0 paid.
    QTest::newRow("add, not a number")
        << false << "abc" << QStringList { QStringLiteral("Prix incorrect"), facture } << 0;
    // A comma without a whole part gives no message at all, one recorded error, and writes
    // nothing.
    QTest::newRow("add, no whole part") << false << ",5" << QStringList {} << -1;
    QTest::newRow("modify, not a number")
        << true << "abc"
        << QStringList { QStringLiteral("Prix incorrect"), QStringLiteral("Facture modifiée !") } << 0;
    QTest::newRow("modify, no whole part") << true << ",5" << QStringList {} << -1;
}

void DocumentsTest::paidAmountConversion()
{
    QFETCH(bool, modify);
    QFETCH(QString, paid);
    QFETCH(QStringList, messages);
    QFETCH(int, stored);

    Docs t;
    // D has 250 hundredths paid, so the stored 0 in the modify row comes from the save.
    t.addDocument(t.acme, { QStringLiteral("D"), 0, 0, 1, 250 });
    t.open();
    if (modify) {
        // Renamed to E, so the saved row is found by the same name in both branches.
        child<QLineEdit>(t.f(), "Edit15")->setText(QStringLiteral("E"));
        child<QLineEdit>(t.f(), "Edit19")->setText(paid);
        QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    } else {
        // Another number than D's: an invoice number is used once.
        t.addDocumentThroughTheForm(QStringLiteral("E"), false, 2, paid);
    }
    QCOMPARE(t.app.ui().messages, messages);
    // An error is recorded only in the rows where nothing was written.
    QCOMPARE(t.app.ui().errors.size(), stored < 0 ? 1 : 0);
    if (stored < 0) {
        QCOMPARE(t.idOf(QStringLiteral("E")), 0);
        QCOMPARE(t.documentCount(), 1);
        // The failed add leaves no counters row behind.
        QCOMPARE(t.counters(t.acme), QStringLiteral("none"));
    } else {
        QCOMPARE(t.app.db().scalarInt(QStringLiteral("SELECT deja_paye FROM facture_devis WHERE nom = 'E'")),
            stored);
    }
}

void DocumentsTest::searchMatchesTheWordsInOrderEverywhere()
{
    Docs t;
    // Names are spread over both companies, so the search is seen to span them.
    t.addDocument(t.acme, { QStringLiteral("Facture Abc") });
    t.addDocument(t.other, { QStringLiteral("a-b") });
    t.addDocument(t.acme, { QStringLiteral("ba") });
    t.addDocument(t.other, { QStringLiteral("L'offre") });
    t.open();

    // Each word must occur, in order and ignoring case. "Facture Abc" and "a-b" match, while "ba"
    // has b before a and is left out.
    t.search(QStringLiteral("a b"));
    QStringList found = t.hits();
    // Sorted because the order of hits is not asserted.
    found.sort();
    QCOMPARE(found, (QStringList { QStringLiteral("Facture Abc"), QStringLiteral("a-b") }));

    // The apostrophe in the words must not break the search.
    t.search(QStringLiteral("L'o"));
    QCOMPARE(t.hits(), QStringList { QStringLiteral("L'offre") });

    // Empty words list every document of both companies.
    t.search(QString());
    QCOMPARE(t.hits().size(), 4);
    QVERIFY(t.app.ui().errors.isEmpty());
}

void DocumentsTest::hitsLoadByMouseAndKeysButNotOnRefill()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A") });
    t.addDocument(t.acme, { QStringLiteral("x1") });
    t.addDocument(t.other, { QStringLiteral("x2") });
    t.open();
    TForm2 &f = t.f();

    t.search(QStringLiteral("x"));
    // A hit loads Other's document while the chooser stays on A.
    t.clickHit(QStringLiteral("x2"));
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), QStringLiteral("x2"));
    QCOMPARE(child<PickList>(f, "ComboBox3")->selectedText(), QStringLiteral("A"));

    // Refilling the list with the selected hit gone loads nothing.
    t.search(QStringLiteral("x1"));
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), QStringLiteral("x2"));
    QCOMPARE(f.state.id_facture_devis, t.idOf(QStringLiteral("x2")));

    // A change of selection by keys loads the hit.
    t.search(QStringLiteral("x"));
    child<QListWidget>(f, "ListBox2")->setFocus();
    // From no selection, Down selects row 0, then row 1. Each key move loads the selected hit.
    for (int row : { 0, 1 }) {
        QTest::keyClick(child<QListWidget>(f, "ListBox2"), Qt::Key_Down);
        QCOMPARE(child<QListWidget>(f, "ListBox2")->selectedItems(),
            QList<QListWidgetItem *> { child<QListWidget>(f, "ListBox2")->item(row) });
        QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), child<QListWidget>(f, "ListBox2")->item(row)->text());
        QCOMPARE(f.state.id_facture_devis, t.idOf(child<QLineEdit>(f, "Edit15")->text()));
    }
    const QString selected = child<QLineEdit>(f, "Edit15")->text();

    // A click on the hit already selected loads it again.
    t.choose(QStringLiteral("A"));
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), QStringLiteral("A"));
    // The hit is still selected from the key moves, and clicking it reloads it.
    t.clickHit(selected);
    QCOMPARE(child<QLineEdit>(f, "Edit15")->text(), selected);
    QVERIFY(t.app.ui().errors.isEmpty());
}

void DocumentsTest::saveActsOnTheDocumentShown()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A"), 0, 0, 1 });
    const int z = t.addDocument(t.other, { QStringLiteral("Z"), 1, 0, 2 });
    t.open();
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));

    t.search(QStringLiteral("Z"));
    // Z is Other's quote, reachable only through the hits.
    t.clickHit(QStringLiteral("Z"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));

    // Unchanged name: the save goes through, on the quote shown.
    child<QSpinBox>(t.f(), "SpinEdit7")->setValue(9);
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Devis modifié !") });
    // A is untouched: it keeps number 1 and stays an invoice.
    ResultSet a = t.app.db().select(QStringLiteral("SELECT * FROM facture_devis WHERE nom = 'A'"));
    QVERIFY(a.next());
    QCOMPARE(a.integer(QStringLiteral("numero")), 1);
    QCOMPARE(a.integer(QStringLiteral("est_devis")), 0);

    // Forgets the first save's message before the rename.
    t.app.ui().reset();
    child<QLineEdit>(t.f(), "Edit15")->setText(QStringLiteral("Z2"));
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Devis modifié !") });
    ResultSet row = t.app.db().select(QStringLiteral("SELECT * FROM facture_devis WHERE id = :I"), { z });
    QVERIFY(row.next());
    QCOMPARE(row.text(QStringLiteral("nom")), QStringLiteral("Z2"));
    QCOMPARE(row.integer(QStringLiteral("numero")), 9);
    // The renamed quote stays with Other, the company it was loaded from, not the one opened.
    QCOMPARE(row.integer(QStringLiteral("entreprise")), t.other);
    QVERIFY(t.idOf(QStringLiteral("A")) != 0);
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("Z2"));
    // After saving, the current document is still Z under its new name.
    QCOMPARE(t.f().state.id_facture_devis, z);
}

void DocumentsTest::typeChoiceHidesThePaidAmountOnly()
{
    Docs t;
    t.open();
    TForm2 &f = t.f();
    // Typed while the type is an invoice, so the paid field is shown.
    child<QLineEdit>(f, "Edit18")->setText(QStringLiteral("3"));

    t.clickType(0);
    QCOMPARE(child<RadioGroup>(f, "RadioGroup1")->itemIndex(), 0);
    QVERIFY(child<QLineEdit>(f, "Edit18")->isHidden());
    QVERIFY(child<QLabel>(f, "Label43")->isHidden());
    // Hiding the field keeps its text.
    QCOMPARE(child<QLineEdit>(f, "Edit18")->text(), QStringLiteral("3"));

    t.clickType(1);
    QVERIFY(!child<QLineEdit>(f, "Edit18")->isHidden());
    QVERIFY(!child<QLabel>(f, "Label43")->isHidden());
    QCOMPARE(child<QLineEdit>(f, "Edit18")->text(), QStringLiteral("3"));

    // A quote keeps the amount typed before the switch.
    t.clickType(0);
    // The hidden "3" still reaches the quote, stored as 300 hundredths.
    t.addDocumentThroughTheForm(QStringLiteral("Q"), true, 1, child<QLineEdit>(f, "Edit18")->text());
    QCOMPARE(
        t.app.db().scalarInt(QStringLiteral("SELECT deja_paye FROM facture_devis WHERE nom = 'Q'")), 300);
}

void DocumentsTest::chooserTakesNoTypedText()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A") });
    t.addDocument(t.acme, { QStringLiteral("b") });
    t.open();
    // Typed keys do not change the choice: the chooser and the shown name stay on A.
    QTest::keyClicks(child<PickList>(t.f(), "ComboBox3"), QStringLiteral("b"));
    QCOMPARE(child<PickList>(t.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));
    QCOMPARE(child<QLineEdit>(t.f(), "Edit15")->text(), QStringLiteral("A"));
}

void DocumentsTest::invoiceNumberIsUsedOnce_data()
{
    QTest::addColumn<bool>("modify"); // else added through the add group
    QTest::addColumn<bool>("quote"); // the document added or modified
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("refused");

    // Acme holds invoice 5 and quote 6, Other holds invoice 7.
    QTest::newRow("add: number of an invoice") << false << false << 5 << true;
    // A quote's number does not block an invoice, and neither does another company's invoice.
    QTest::newRow("add: number of a quote") << false << false << 6 << false;
    QTest::newRow("add: number of another company's invoice") << false << false << 7 << false;
    // A quote may reuse an invoice's number.
    QTest::newRow("add: quote with an invoice's number") << false << true << 5 << false;
    QTest::newRow("modify: number of another invoice") << true << false << 5 << true;
    // 8 is the edited document's own number, which a modify may keep.
    QTest::newRow("modify: its own number") << true << false << 8 << false;
    QTest::newRow("modify: number of a quote") << true << false << 6 << false;
    QTest::newRow("modify: quote with an invoice's number") << true << true << 5 << false;
}

void DocumentsTest::invoiceNumberIsUsedOnce()
{
    QFETCH(bool, modify);
    QFETCH(bool, quote);
    QFETCH(int, numero);
    QFETCH(bool, refused);

    Docs t;
    t.addDocument(t.acme, { QStringLiteral("F5"), 0, 0, 5, 0, t.acmeClient });
    t.addDocument(t.acme, { QStringLiteral("D6"), 1, 0, 6, 0, t.acmeClient });
    t.addDocument(t.other, { QStringLiteral("F7"), 0, 0, 7 });
    const QString edited = quote ? QStringLiteral("Edited quote") : QStringLiteral("Edited invoice");
    // The edited document exists only in modify rows, numbered 8 and of the row's type.
    if (modify)
        t.addDocument(t.acme, { edited, quote ? 1 : 0, 0, 8, 0, t.acmeClient });
    t.open();
    const int before = t.documentCount();

    if (modify) {
        t.choose(edited);
        child<QSpinBox>(t.f(), "SpinEdit7")->setValue(numero);
        QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    } else {
        t.addDocumentThroughTheForm(QStringLiteral("New"), quote, numero);
    }

    if (refused) {
        QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Une facture porte déjà ce numéro !") });
        QCOMPARE(t.documentCount(), before);
        QCOMPARE(t.app.db().scalarInt(
                     QStringLiteral("SELECT numero FROM facture_devis WHERE nom = :N"), { edited }),
            modify ? 8 : 0);
        QCOMPARE(t.counters(t.acme), QStringLiteral("none"));
    } else {
        QCOMPARE(t.app.ui().messages.size(), 1);
        // A save that goes through reports its own message, not the number refusal.
        QVERIFY(!t.app.ui().messages.first().contains(QStringLiteral("numéro")));
        const QString nom = modify ? edited : QStringLiteral("New");
        QCOMPARE(
            t.app.db().scalarInt(QStringLiteral("SELECT numero FROM facture_devis WHERE nom = :N"), { nom }),
            numero);
    }
}

void DocumentsTest::dueDateIsProposedFromTheCompanysDelay()
{
    Docs t;
    t.app.db().exec(QStringLiteral("UPDATE entreprise SET delai_paiement = 45 WHERE id = :E"), { t.acme });
    t.addDocument(t.acme, { QStringLiteral("A") });
    t.open();
    const DocumentMentionFields add = documentMentions(t.f(), QStringLiteral("Ajout"));
    QVERIFY(add.echeance->isChecked());
    // 45 days after the date the add group shows.
    QCOMPARE(add.dateEcheance->date(), child<QDateEdit>(t.f(), "DateTimePicker1")->date().addDays(45));
    QVERIFY(!add.livraison->isChecked());
    QVERIFY(!add.dateLivraison->isEnabled());

    child<QDateEdit>(t.f(), "DateTimePicker1")->setDate(QDate(2026, 12, 15));
    // Changing the document date moves the due date: 2026-12-15 plus 45 days is 16 days to the end
    // of December, then 29 into January.
    QCOMPARE(add.dateEcheance->date(), QDate(2027, 1, 29));

    // Payment on receipt: due on the document's date.
    t.app.db().exec(QStringLiteral("UPDATE entreprise SET delai_paiement = 0 WHERE id = :E"), { t.acme });
    // After FormActivate the zero delay applies, and the due date equals the document date.
    t.f().FormActivate();
    child<QDateEdit>(t.f(), "DateTimePicker1")->setDate(QDate(2027, 1, 14));
    QCOMPARE(add.dateEcheance->date(), QDate(2027, 1, 14));
}

void DocumentsTest::mentionsAreCheckedThenSaved_data()
{
    QTest::addColumn<bool>("modify"); // else added
    QTest::addColumn<QDate>("due"); // invalid: no due date
    QTest::addColumn<QDate>("delivery"); // invalid: none
    QTest::addColumn<QString>("nature");
    QTest::addColumn<bool>("debits");
    QTest::addColumn<QString>("message"); // saved when it is the group's own

    const QDate date(2026, 12, 15);
    const QString early = QStringLiteral("La date d'échéance ne peut pas précéder la date du document !");
    const QString goods = QStringLiteral(
        "L'option pour la TVA sur les débits ne vaut que pour les prestations de services !");
    // Every case is run once through the add group and once through the modify group.
    for (const bool modify : { false, true }) {
        const QString done = modify ? QStringLiteral("Facture modifiée !") : facture;
        const char *group = modify ? "modify: " : "add: ";
        // Every mention set: due 30 days after, delivery 3 days before, services with debits.
        QTest::addRow("%severy mention", group)
            << modify << date.addDays(30) << date.addDays(-3) << "Prestation de services" << true << done;
        QTest::addRow("%snone", group) << modify << QDate() << QDate() << "" << false << done;
        // A due date equal to the document date is accepted.
        QTest::addRow("%sdue on the date", group) << modify << date << QDate() << "Mixte" << false << done;
        QTest::addRow("%sdue before the date", group)
            << modify << date.addDays(-1) << QDate() << "" << false << early;
        // Debits on goods is refused, whatever the dates.
        QTest::addRow("%sdebits on goods", group)
            << modify << date << QDate() << "Livraison de biens" << true << goods;
    }
}

void DocumentsTest::mentionsAreCheckedThenSaved()
{
    QFETCH(bool, modify);
    QFETCH(QDate, due);
    QFETCH(QDate, delivery);
    QFETCH(QString, nature);
    QFETCH(bool, debits);
    QFETCH(QString, message);

    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A"), 0, 0, 1, 0, t.acmeClient });
    t.open();
    // The modify or add group's mention widgets, as the row asks.
    const DocumentMentionFields fields
        = documentMentions(t.f(), modify ? QStringLiteral("Modif") : QStringLiteral("Ajout"));
    (modify ? child<QDateEdit>(t.f(), "DateTimePicker2") : child<QDateEdit>(t.f(), "DateTimePicker1"))
        ->setDate(QDate(2026, 12, 15));
    fields.echeance->setChecked(due.isValid());
    if (due.isValid())
        fields.dateEcheance->setDate(due);
    fields.livraison->setChecked(delivery.isValid());
    if (delivery.isValid())
        fields.dateLivraison->setDate(delivery);
    fields.nature->setCurrentIndex(fields.nature->findText(nature));
    fields.debits->setChecked(debits);
    const int before = t.documentCount();
    if (modify)
        QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    else
        t.addDocumentThroughTheForm(QStringLiteral("B"), false, 2);

    QCOMPARE(t.app.ui().messages, QStringList { message });
    const Document stored = readDocument(t.app.db(),
        t.app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"),
            { modify ? QStringLiteral("A") : QStringLiteral("B") }));
    // The row is saved only when the group's own success message is the one reported.
    const bool saved = message == (modify ? QStringLiteral("Facture modifiée !") : facture);
    if (!saved) {
        QCOMPARE(t.documentCount(), before);
        // A refused save leaves no due date or nature stored.
        QCOMPARE(stored.date_echeance, QString());
        QCOMPARE(stored.nature, QString());
        return;
    }
    QCOMPARE(stored.date_echeance, due.isValid() ? due.toString(Qt::ISODate) : QString());
    QCOMPARE(stored.date_livraison, delivery.isValid() ? delivery.toString(Qt::ISODate) : QString());
    QCOMPARE(stored.nature, nature);
    QCOMPARE(stored.tva_debits, debits ? 1 : 0);
    if (modify) {
        // The group shows the document saved.
        const DocumentMentionFields shown = documentMentions(t.f(), QStringLiteral("Modif"));
        QCOMPARE(shown.echeance->isChecked(), due.isValid());
        // The due date field is enabled only while its box is ticked.
        QCOMPARE(shown.dateEcheance->isEnabled(), due.isValid());
        QCOMPARE(shown.nature->currentText(), nature);
        QCOMPARE(shown.debits->isChecked(), debits);
    }
}

// A discount typed in the add group is stored as a rate or an amount, never
// both, with its reason.
void DocumentsTest::discountIsSavedAsRateOrAmount()
{
    Docs t;
    t.addDocument(t.acme, { QStringLiteral("A"), 0, 0, 1, 0, t.acmeClient });
    t.open();
    auto *rate = child<QDoubleSpinBox>(t.f(), "SpinRemisePourcentAjout");
    auto *amount = child<QDoubleSpinBox>(t.f(), "SpinRemiseMontantAjout");
    // The amount is set first, then the rate, which clears it.
    amount->setValue(120.5);
    rate->setValue(12.5);
    QCOMPARE(amount->value(), 0.0);
    child<QLineEdit>(t.f(), "EditRemiseMotifAjout")->setText(QStringLiteral(" Client fidèle "));
    t.addDocumentThroughTheForm(QStringLiteral("B"), false, 2);
    QCOMPARE(t.app.ui().messages, QStringList { facture });
    const qint64 id = t.app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'B'"));
    Document stored = readDocument(t.app.db(), id);
    // 12.5 is stored as 1250 hundredths, and no amount is stored with it.
    QCOMPARE(stored.remise_pourcent, 1250);
    QCOMPARE(stored.remise_montant, 0);
    // The reason is trimmed before it is stored.
    QCOMPARE(stored.remise_motif, QStringLiteral("Client fidèle"));

    // In the modify group, an amount typed over a rate takes its place.
    auto *newRate = child<QDoubleSpinBox>(t.f(), "SpinRemisePourcentModif");
    auto *newAmount = child<QDoubleSpinBox>(t.f(), "SpinRemiseMontantModif");
    newRate->setValue(5);
    newAmount->setValue(1234.56);
    // The rate is cleared once the amount is typed.
    QCOMPARE(newRate->value(), 0.0);
    t.app.ui().reset();
    QTest::mouseClick(child<QPushButton>(t.f(), "Button8"), Qt::LeftButton);
    QCOMPARE(t.app.ui().messages, QStringList { QStringLiteral("Facture modifiée !") });
    // The modify group's shown name, to find the row it saved.
    const QString modified = child<QLineEdit>(t.f(), "Edit15")->text();
    stored = readDocument(t.app.db(),
        t.app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { modified }));
    QCOMPARE(stored.remise_pourcent, 0);
    // 1234.56 is stored as 123456 hundredths, and the rate as 0.
    QCOMPARE(stored.remise_montant, 123456);
}

// Builds main from the test class. The moc include is needed because the Q_OBJECT class lives in
// this .cpp file.
QTEST_MAIN(DocumentsTest)
#include "test_documents.moc"
