/*
 * Drives the clients tab of the main window through its widgets. It checks how clients are added,
 * modified, searched, chosen and deleted, and what each action leaves in the database. Each test
 * builds a fresh AppFixture and seeds companies, clients, counters rows and documents with direct
 * SQL through the helpers in the anonymous namespace. It then opens a company with openClients, so
 * the clients tab is current before the test acts. Actions go through the widgets as a user's
 * would, and confirm answers are queued on app.ui() before the click that asks. Results are read
 * from the recorded messages, questions and errors, and from the tables, which clientRows and
 * countersRows flatten into comparable string lists.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "storage/Clients.h"
#include "storage/Text.h"
#include "workspace/DocumentsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Exact texts the application shows, compared whole against app.ui().messages and
// app.ui().questions, so any change of wording in the application makes these comparisons fail.
const QString added = QStringLiteral("Client ajouté !");
const QString saved = QStringLiteral("Enregistré !");
const QString deleted = QStringLiteral("Supprimé !");
const QString emptyIdentifiant = QStringLiteral("L'identifiant du client doit être rempli !");
const QString duplicate = QStringLiteral("Un client de cet identifiant existe déjà !");
const QString emptyNameOrAddress = QStringLiteral("Le nom et l'adresse du client doivent être rempli");
const QString deleteQuestion = QStringLiteral("Voulez-vous vraiment supprimer ce client ?");

// Writes the row straight into the table, bypassing every check the add group makes, then returns
// its id. The lookup filters on identifiant alone, across all companies, so seeding one
// identifiant twice would make the returned id ambiguous; every test here seeds distinct
// identifiants.
int insertClient(AppFixture &app, int company, const QString &identifiant,
    const QString &nom = QStringLiteral("Nom"), const QString &adresse = QStringLiteral("Adresse"),
    int numero = 1)
{
    app.db().exec(QStringLiteral("INSERT INTO client (nom, adresse, numero, entreprise, identifiant) "
                                 "VALUES (:C, :A, :N, :E, :I)"),
        { nom, adresse, numero, company, identifiant });
    return app.db().scalarInt(
        QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { identifiant });
}

// Seeds the per-company row holding the last client, invoice and quote numbers, which the tab
// reads to propose the next client number. Tests that skip it exercise the path where the company
// has no such row yet.
void insertCounters(AppFixture &app, int company, int client, int invoice, int quote)
{
    app.db().exec(
        QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                       "dernier_devis) VALUES (:E, :C, :F, :D)"),
        { company, client, invoice, quote });
}

// Stores a minimal invoice (est_devis 0, number 1, a fixed date, empty VAT mode) tied to a client
// id. This is just enough for the documents tab to list it and for its client chooser to follow
// it.
void insertDocument(AppFixture &app, int company, const QString &nom, int client)
{
    app.db().exec(
        QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                       "infos_complementaires, entreprise, deja_paye) "
                       "VALUES (:N, 0, '', 0, 1, '2024-01-15', :C, '', :E, 0)"),
        { nom, client, company });
}

// The counters rows as "company:client,invoice,quote", one per row.
QStringList countersRows(AppFixture &app)
{
    QStringList rows;
    // Ordering by entreprise keeps the list stable when several companies have rows. For example,
    // company 1 seeded with 10, 7, 8 gives "1:10,7,8".
    ResultSet r = app.db().select(QStringLiteral("SELECT * FROM derniers_numeros ORDER BY entreprise"));
    while (r.next())
        rows << QStringLiteral("%1:%2,%3,%4")
                    .arg(r.integer(QStringLiteral("entreprise")))
                    .arg(r.integer(QStringLiteral("dernier_client")))
                    .arg(r.integer(QStringLiteral("derniere_facture")))
                    .arg(r.integer(QStringLiteral("dernier_devis")));
    return rows;
}

// Every client as "identifiant|nom|adresse|numero|company", in id order.
QStringList clientRows(AppFixture &app)
{
    QStringList rows;
    // Id order is insertion order, so comparing against a list taken earlier catches any change,
    // addition or deletion. The three-string arg fills %1 to %3 in one pass, so a "%" inside a
    // stored text is never substituted again; numero and entreprise then fill %4 and %5. For
    // example: "C12|Dupont|12 rue Haute\r\nParis|1|1".
    ResultSet r = app.db().select(QStringLiteral("SELECT * FROM client ORDER BY id"));
    while (r.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(r.text(QStringLiteral("identifiant")), r.text(QStringLiteral("nom")),
                        r.text(QStringLiteral("adresse")))
                    .arg(r.integer(QStringLiteral("numero")))
                    .arg(r.integer(QStringLiteral("entreprise")));
    return rows;
}

// Texts of a chooser in display order, used to check both its contents and its sorting.
QStringList entries(const PickList *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->itemText(i);
    return result;
}

// Texts of the search hits in list order. Callers sort them when the order is not under test.
QStringList hits(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// Opens the company and shows the clients tab, where the user works.
TForm2 &openClients(AppFixture &app, const QString &company)
{
    // Loads the company into the main window, then makes the clients tab current. processEvents
    // lets the events posted by opening and switching run before the test reads or touches any
    // widget.
    app.open(company);
    TForm2 &w = app.form2();
    child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "TabSheet2"));
    QApplication::processEvents();
    return w;
}

// Fills only identifiant, name, address and number in the add group, then clicks its add button.
// Mention fields and the country combo are left as they are, so tests that need them set them
// before calling this.
void addClient(TForm2 &w, const QString &identifiant, const QString &nom, const QString &adresse, int numero)
{
    child<QLineEdit>(w, "Edit8")->setText(identifiant);
    child<QLineEdit>(w, "Edit7")->setText(nom);
    child<Memo>(w, "Memo2")->setText(adresse);
    child<QSpinBox>(w, "SpinEdit4")->setValue(numero);
    QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);
}

// The user picks an entry of the client chooser.
void choose(TForm2 &w, const QString &identifiant)
{
    // A QVERIFY2 failure returns from this helper only: QtTest records the failure, but the
    // calling test goes on to its own checks.
    const int index = child<PickList>(w, "ComboBox1")->findText(identifiant);
    QVERIFY2(index >= 0, qPrintable(identifiant));
    child<PickList>(w, "ComboBox1")->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for user interaction. The test
    // emits activated itself so the handler that loads the chosen client runs.
    emit child<PickList>(w, "ComboBox1")->activated(index);
}

void search(TForm2 &w, const QString &words)
{
    // Sets the search words, then clicks the search button.
    child<QLineEdit>(w, "Edit13")->setText(words);
    QTest::mouseClick(child<QPushButton>(w, "Button6"), Qt::LeftButton);
}

void clickHit(TForm2 &w, const QString &identifiant)
{
    // An exact match, so that "A1" cannot also find a hit such as "A10".
    const QList<QListWidgetItem *> found
        = child<QListWidget>(w, "ListBox1")->findItems(identifiant, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(identifiant));
    // Scrolls first so that the item's rectangle lies inside the viewport and the click lands on
    // the item. The click goes to the viewport because that is the widget which receives mouse
    // events for the items.
    child<QListWidget>(w, "ListBox1")->scrollToItem(found.first());
    QTest::mouseClick(child<QListWidget>(w, "ListBox1")->viewport(), Qt::LeftButton, {},
        child<QListWidget>(w, "ListBox1")->visualItemRect(found.first()).center());
}
} // namespace

// Each slot with a _data twin runs once per row of that table, and every run builds its own
// AppFixture, so rows share no database or window state.
class ClientsTest : public QObject {
    Q_OBJECT
private slots:
    void mentionsAreCheckedThenSaved_data();
    void mentionsAreCheckedThenSaved();
    void countryChecksTheVatNumberAndIsSaved_data();
    void countryChecksTheVatNumberAndIsSaved();
    void firstClientShowsTheGroupsAndIdentifiantsAreTrimmedAndGloballyUnique();
    void addChecksInOrder_data();
    void addChecksInOrder();
    void addEmptiesTheGroupOnlyWhenTheClientIsAdded_data();
    void addEmptiesTheGroupOnlyWhenTheClientIsAdded();
    void addMovesTheClientCounterOnlyForward_data();
    void addMovesTheClientCounterOnlyForward();
    void modifyRenamesAndKeepsTheClientChosen();
    void modifyRefusesAnotherClientsIdentifiant_data();
    void modifyRefusesAnotherClientsIdentifiant();
    void modifyStoresEmptyTextsAndRaisesTheCounter();
    void searchKeepsTheWordsInOrderWithinOneColumn_data();
    void searchKeepsTheWordsInOrderWithinOneColumn();
    void choosingHitsByMouseAndKeys();
    void hitOfAnotherCompanyLeavesTheChoiceAlone();
    void deleteAnsweredNoWritesNothing();
    void deletingTheLastClientHidesTheGroups();
    void deletingAClientChoosesTheDocumentShown_data();
    void deletingAClientChoosesTheDocumentShown();
    void clientsAreChosenSavedAndDeletedByTheirIds();
    void choosersTakeNoTypedText();
};

void ClientsTest::firstClientShowsTheGroupsAndIdentifiantsAreTrimmedAndGloballyUnique()
{
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int zoo = app.addCompany(QStringLiteral("Zoo"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // Before the company has any client, the groups for an existing client are hidden and all
    // three choosers are empty.
    QVERIFY(child<QGroupBox>(w, "GroupBox4")->isHidden());
    QVERIFY(child<QGroupBox>(w, "GroupBox6")->isHidden());
    for (PickList *list :
        { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"), child<PickList>(w, "ComboBox4") })
        QCOMPARE(list->count(), 0);

    // Blanks and tabs around the identifiant and name, the leading CRLF and the trailing spaces of
    // the address are stripped on save. The inner CRLF of the address is kept, as the stored row
    // below shows.
    addClient(w, QStringLiteral("  C12 \t"), QStringLiteral(" Dupont "),
        QStringLiteral("\r\n12 rue Haute\r\nParis  "), 1);
    QCOMPARE(app.ui().messages, QStringList { added });
    QCOMPARE(
        clientRows(app), QStringList { QStringLiteral("C12|Dupont|12 rue Haute\r\nParis|1|%1").arg(acme) });
    // Adding a client does not leave the clients tab.
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet2"));
    QVERIFY(!child<QGroupBox>(w, "GroupBox4")->isHidden());
    QVERIFY(!child<QGroupBox>(w, "GroupBox6")->isHidden());
    // The new client is put in all three choosers and selected in each, and the modify group shows
    // it.
    for (PickList *list : { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"),
             child<PickList>(w, "ComboBox4") }) {
        QCOMPARE(entries(list), QStringList { QStringLiteral("C12") });
        QCOMPARE(list->selectedText(), QStringLiteral("C12"));
    }
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("C12"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Dupont"));
    QCOMPARE(child<Memo>(w, "Memo3")->text(), QStringLiteral("12 rue Haute\r\nParis"));
    // The add group is emptied for the next client.
    QCOMPARE(child<QLineEdit>(w, "Edit8")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "Edit7")->text(), QString());
    QCOMPARE(child<Memo>(w, "Memo2")->text(), QString());

    // reset clears what was recorded, so the next comparison sees only the add into Zoo. The same
    // window w is reused for the second company.
    app.ui().reset();
    app.open(QStringLiteral("Zoo"));
    // The identifiant already belongs to an Acme client, so the add is refused in Zoo too:
    // identifiants are unique across companies, not per company.
    addClient(w, QStringLiteral("C12"), QStringLiteral("Martin"), QStringLiteral("Lyon"), 1);
    QCOMPARE(app.ui().messages, QStringList { duplicate });
    QCOMPARE(
        app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM client WHERE entreprise = :E"), { zoo }), 0);
    // The refused add leaves Zoo with no client, so its groups stay hidden.
    QVERIFY(child<QGroupBox>(w, "GroupBox4")->isHidden());
}

// The rows fix the order of the checks. An empty identifiant is reported even when the name and
// address are also empty. A duplicate is reported before empty fields, and only after trimming.
// The comparison is case-sensitive, so "taken" counts as new. An apostrophe is stored without
// breaking the query.
void ClientsTest::addChecksInOrder_data()
{
    QTest::addColumn<QString>("identifiant");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("message");
    // "TAKEN" belongs to a client of another company.
    QTest::newRow("empty identifiant first") << QString() << QString() << QString() << emptyIdentifiant;
    QTest::newRow("blank identifiant")
        << QStringLiteral(" \t ") << QStringLiteral("Nom") << QStringLiteral("Adr") << emptyIdentifiant;
    QTest::newRow("duplicate before empty fields")
        << QStringLiteral("TAKEN") << QString() << QString() << duplicate;
    QTest::newRow("duplicate after trimming")
        << QStringLiteral(" TAKEN ") << QStringLiteral("Nom") << QStringLiteral("Adr") << duplicate;
    QTest::newRow("empty name") << QStringLiteral("NEW") << QStringLiteral("  ") << QStringLiteral("Adr")
                                << emptyNameOrAddress;
    QTest::newRow("empty address") << QStringLiteral("NEW") << QStringLiteral("Nom")
                                   << QStringLiteral(" \r\n ") << emptyNameOrAddress;
    QTest::newRow("other case is another identifiant")
        << QStringLiteral("taken") << QStringLiteral("Nom") << QStringLiteral("Adr") << added;
    QTest::newRow("apostrophe") << QStringLiteral("L'Ami") << QStringLiteral("Nom") << QStringLiteral("Adr")
                                << added;
}

void ClientsTest::addChecksInOrder()
{
    QFETCH(QString, identifiant);
    QFETCH(QString, nom);
    QFETCH(QString, adresse);
    QFETCH(QString, message);
    AppFixture app;
    const int other = app.addCompany(QStringLiteral("Other"));
    app.addCompany(QStringLiteral("Acme"));
    insertClient(app, other, QStringLiteral("TAKEN"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));

    // Number 4 is arbitrary; these rows test only the message each add produces.
    addClient(w, identifiant, nom, adresse, 4);
    QCOMPARE(app.ui().messages, QStringList { message });
    // None of these inputs raises an error dialog, only an information message.
    QCOMPARE(app.ui().errors, QStringList());
    const int stored = app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM client"));
    if (message == added) {
        QCOMPARE(stored, 2);
        // The chooser selects the stored identifiant, which is the typed one trimmed.
        QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), trimmed(identifiant));
    } else {
        QCOMPARE(stored, 1);
        // No counters row was seeded, so an empty list shows that a refused add creates none.
        QCOMPARE(countersRows(app), QStringList());
        QVERIFY(child<QGroupBox>(w, "GroupBox4")->isHidden());
        // A refused add keeps the texts exactly as typed, untrimmed, for the user to correct.
        QCOMPARE(child<QLineEdit>(w, "Edit8")->text(), identifiant);
        QCOMPARE(child<QLineEdit>(w, "Edit7")->text(), nom);
    }
}

void ClientsTest::addEmptiesTheGroupOnlyWhenTheClientIsAdded_data()
{
    QTest::addColumn<QString>("identifiant");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("siren");
    QTest::addColumn<QString>("tva");
    QTest::addColumn<QString>("message"); // none when the user said No
    const QString wrongVat = QStringLiteral(
        "Le numéro de TVA FR04552100554 n'est pas valable : sa clé ne correspond pas au SIREN.");
    // The rows cover each cause of refusal plus one success. In the last row the SIREN raises a
    // confirmation question, which the test answers No, so no message is shown at all.
    QTest::newRow("added") << "C2"
                           << "1 rue"
                           << "552100554"
                           << "FR96552100554" << added;
    QTest::newRow("no identifiant") << ""
                                    << "1 rue"
                                    << "552100554"
                                    << "FR96552100554" << emptyIdentifiant;
    QTest::newRow("identifiant taken") << "C1"
                                       << "1 rue"
                                       << "552100554"
                                       << "FR96552100554" << duplicate;
    QTest::newRow("no address") << "C2"
                                << ""
                                << "552100554"
                                << "FR96552100554" << emptyNameOrAddress;
    QTest::newRow("wrong VAT number") << "C2"
                                      << "1 rue"
                                      << "552100554"
                                      << "FR04552100554" << wrongVat;
    QTest::newRow("wrong SIREN kept back") << "C2"
                                           << "1 rue"
                                           << "552100555"
                                           << "" << QString();
}

// Nothing of one client slips into the next; a refused add keeps everything
// typed, for the user to correct it.
void ClientsTest::addEmptiesTheGroupOnlyWhenTheClientIsAdded()
{
    QFETCH(QString, identifiant);
    QFETCH(QString, adresse);
    QFETCH(QString, siren);
    QFETCH(QString, tva);
    QFETCH(QString, message);

    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, company, QStringLiteral("C1"));
    // The counter starts at 10, so the tab first proposes 11. The test then types 12, which raises
    // the counter to 12 and makes the next proposal 13.
    insertCounters(app, company, 10, 0, 0);
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    const ClientMentionFields mentions = clientMentions(w, QStringLiteral("Ajout"));
    // Reads all nine inputs of the add group, the mention fields included, so the comparison
    // catches any field that is emptied or kept.
    const auto group = [&w, &mentions] {
        return QStringList { child<QLineEdit>(w, "Edit8")->text(), child<QLineEdit>(w, "Edit7")->text(),
            child<Memo>(w, "Memo2")->text(), QString::number(child<QSpinBox>(w, "SpinEdit4")->value()),
            mentions.siren->text(), mentions.tva->text(), mentions.livraison->text(), mentions.email->text(),
            mentions.professionnel->isChecked() ? QStringLiteral("pro") : QStringLiteral("particulier") };
    };
    mentions.siren->setText(siren);
    mentions.tva->setText(tva);
    mentions.livraison->setText(QStringLiteral("Chantier\r\nStrasbourg"));
    mentions.email->setText(QStringLiteral("compta@dupont.example"));
    mentions.professionnel->setChecked(false);
    child<QLineEdit>(w, "Edit8")->setText(identifiant);
    child<QLineEdit>(w, "Edit7")->setText(QStringLiteral("Dupont"));
    child<Memo>(w, "Memo2")->setText(adresse);
    child<QSpinBox>(w, "SpinEdit4")->setValue(12);
    const QStringList typed = group();
    // The queued No matters only in the row whose SIREN raises a question. The other rows ask
    // nothing.
    app.ui().confirmAnswers.enqueue(false);
    QTest::mouseClick(child<QPushButton>(w, "Button3"), Qt::LeftButton);

    QCOMPARE(app.ui().messages, message.isEmpty() ? QStringList() : QStringList { message });
    if (message != added) {
        QCOMPARE(group(), typed);
        return;
    }
    // The number proposed follows the client just added.
    QCOMPARE(group(),
        (QStringList { QString(), QString(), QString(), QStringLiteral("13"), QString(), QString(), QString(),
            QString(), QStringLiteral("pro") }));
}

void ClientsTest::addMovesTheClientCounterOnlyForward_data()
{
    // The rows check the counter after an add. Without a row, one is created from the number used,
    // with invoice and quote counters 0: number 5 gives "5,0,0". With counter 10, numbers 3 and 10
    // leave "10,7,8" and the proposal 11, while 12 raises it to "12,7,8" and the proposal to 13.
    QTest::addColumn<int>("counter"); // -1: the company has no counters row
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("proposed");
    QTest::newRow("first client without a row") << -1 << 1 << QStringLiteral("1,0,0") << 2;
    QTest::newRow("higher number without a row") << -1 << 5 << QStringLiteral("5,0,0") << 6;
    QTest::newRow("lower number") << 10 << 3 << QStringLiteral("10,7,8") << 11;
    QTest::newRow("equal number") << 10 << 10 << QStringLiteral("10,7,8") << 11;
    QTest::newRow("higher number") << 10 << 12 << QStringLiteral("12,7,8") << 13;
}

void ClientsTest::addMovesTheClientCounterOnlyForward()
{
    QFETCH(int, counter);
    QFETCH(int, numero);
    QFETCH(QString, row);
    QFETCH(int, proposed);
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    if (counter >= 0)
        insertCounters(app, id, counter, 7, 8);
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // The first proposal is the counter plus one, or 1 when there is no row: counter -1 gives 1,
    // counter 10 gives 11.
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), qMax(counter, 0) + 1);

    addClient(w, QStringLiteral("C1"), QStringLiteral("Nom"), QStringLiteral("Adr"), numero);
    QCOMPARE(app.ui().messages, QStringList { added });
    QCOMPARE(
        app.db().scalarInt(QStringLiteral("SELECT numero FROM client WHERE identifiant = 'C1'")), numero);
    QCOMPARE(countersRows(app), QStringList { QStringLiteral("%1:%2").arg(id).arg(row) });
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), proposed);
    // The window's in-memory counter stays one below the number proposed next.
    QCOMPARE(w.state.dernier_numero_client, proposed - 1);
}

void ClientsTest::modifyRenamesAndKeepsTheClientChosen()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    for (const char *identifiant : { "A", "B", "C" })
        insertClient(
            app, id, QLatin1String(identifiant), QStringLiteral("Nom %1").arg(QLatin1String(identifiant)));
    const int idB = app.db().scalarInt(QStringLiteral("SELECT id FROM client WHERE identifiant = 'B'"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    QCOMPARE(entries(child<PickList>(w, "ComboBox1")),
        (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // On opening, the first client of the sorted chooser is loaded into the modify group.
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("A"));

    choose(w, QStringLiteral("B"));
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("B"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Nom B"));

    // Keeping the identifiant is allowed.
    child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("Bernard"));
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { saved });
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), QStringLiteral("B"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Bernard"));

    app.ui().reset();
    // " Z " is trimmed to "Z" on save. B moves to the end of every sorted chooser, and the
    // selection follows it there.
    child<QLineEdit>(w, "Edit9")->setText(QStringLiteral(" Z "));
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { saved });
    QCOMPARE(
        app.db().scalar(QStringLiteral("SELECT identifiant FROM client WHERE id = :I"), { idB }).toString(),
        QStringLiteral("Z"));
    const QStringList sorted { QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Z") };
    for (PickList *list :
        { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"), child<PickList>(w, "ComboBox4") })
        QCOMPARE(entries(list), sorted);
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), QStringLiteral("Z"));
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("Z"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Bernard"));
}

void ClientsTest::modifyRefusesAnotherClientsIdentifiant_data()
{
    QTest::addColumn<QString>("taken");
    // The taken identifiant may belong to the same company or to another one, and it is compared
    // after trimming, so " X\t" collides with "X".
    QTest::newRow("same company") << QStringLiteral("A");
    QTest::newRow("other company") << QStringLiteral("X");
    QTest::newRow("after trimming") << QStringLiteral(" X\t");
}

void ClientsTest::modifyRefusesAnotherClientsIdentifiant()
{
    QFETCH(QString, taken);
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Other"));
    insertClient(app, acme, QStringLiteral("A"));
    insertClient(app, acme, QStringLiteral("B"));
    insertClient(app, other, QStringLiteral("X"));
    const QStringList before = clientRows(app);
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    choose(w, QStringLiteral("B"));

    child<QLineEdit>(w, "Edit9")->setText(taken);
    child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("Edited"));
    // The name and number change too. A save that wrote any part, or raised the counter to 40,
    // would show up in the row and counters comparisons below.
    child<QSpinBox>(w, "SpinEdit5")->setValue(40);
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { duplicate });
    QCOMPARE(clientRows(app), before);
    QCOMPARE(countersRows(app), QStringList());
    // The refused edits stay in the group, and the chooser stays on B.
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), taken);
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Edited"));
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), QStringLiteral("B"));
}

void ClientsTest::modifyStoresEmptyTextsAndRaisesTheCounter()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, id, QStringLiteral("A"), QStringLiteral("Nom"), QStringLiteral("Adr"), 1);
    TForm2 &w = openClients(app, QStringLiteral("Acme"));

    // Unlike an add, a modify accepts a blank name and an empty address; the name is stored as
    // empty after trimming.
    child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("  "));
    child<Memo>(w, "Memo3")->setText(QString());
    child<QSpinBox>(w, "SpinEdit5")->setValue(7);
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { saved });
    QCOMPARE(clientRows(app), QStringList { QStringLiteral("A|||7|%1").arg(id) });
    // Without a counters row, the counters the modify did not set start at 1.
    QCOMPARE(countersRows(app), QStringList { QStringLiteral("%1:7,1,1").arg(id) });
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 7);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit4")->value(), 8);

    // A lower number leaves the counter alone.
    app.ui().reset();
    // 2 is below the counter 7, so the client's number changes while the counters row does not.
    child<QSpinBox>(w, "SpinEdit5")->setValue(2);
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { saved });
    QCOMPARE(clientRows(app), QStringList { QStringLiteral("A|||2|%1").arg(id) });
    QCOMPARE(countersRows(app), QStringList { QStringLiteral("%1:7,1,1").arg(id) });
}

void ClientsTest::searchKeepsTheWordsInOrderWithinOneColumn_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("expected");
    // Matches are case-insensitive for plain letters but not for accented capitals, and repeated
    // blanks act as one separator. The words must appear in order inside a single column: SPLIT
    // has "Dupont" in its name and "Paris" in its address, so it never matches both words. "_" and
    // "%" act as wildcards. Clients of the other company are found too.
    QTest::newRow("two words") << QStringLiteral("dupont paris")
                               << QStringList { QStringLiteral("ADR"), QStringLiteral("NOM") };
    QTest::newRow("capitals and double blank")
        << QStringLiteral("DUPONT  Paris") << QStringList { QStringLiteral("ADR"), QStringLiteral("NOM") };
    QTest::newRow("words in the other order") << QStringLiteral("paris dupont") << QStringList();
    QTest::newRow("empty text lists every company")
        << QString()
        << QStringList { QStringLiteral("ADR"), QStringLiteral("ILE"), QStringLiteral("NOM"),
               QStringLiteral("SPLIT"), QStringLiteral("U_1") };
    QTest::newRow("apostrophe") << QStringLiteral("l'île") << QStringList { QStringLiteral("ILE") };
    QTest::newRow("accented capital differs") << QStringLiteral("L'ÎLE") << QStringList();
    QTest::newRow("underscore matches one character") << QStringLiteral(
        "d_pont") << QStringList { QStringLiteral("ADR"), QStringLiteral("NOM"), QStringLiteral("SPLIT") };
    QTest::newRow("percent matches a run")
        << QStringLiteral("rue%paris") << QStringList { QStringLiteral("ADR") };
    QTest::newRow("identifiant column") << QStringLiteral("_1") << QStringList { QStringLiteral("U_1") };
}

void ClientsTest::searchKeepsTheWordsInOrderWithinOneColumn()
{
    QFETCH(QString, words);
    QFETCH(QStringList, expected);
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Other"));
    insertClient(
        app, acme, QStringLiteral("ADR"), QStringLiteral("Pierre"), QStringLiteral("12 rue Dupont, Paris"));
    insertClient(
        app, acme, QStringLiteral("NOM"), QStringLiteral("Dupont de Paris"), QStringLiteral("1 place Haute"));
    insertClient(
        app, acme, QStringLiteral("SPLIT"), QStringLiteral("Dupont"), QStringLiteral("3 avenue de Paris"));
    insertClient(
        app, other, QStringLiteral("ILE"), QStringLiteral("Martin"), QStringLiteral("Port de l'île"));
    insertClient(app, other, QStringLiteral("U_1"), QStringLiteral("Vide"), QStringLiteral("Lyon"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // A hit added by hand before searching must be gone afterwards, which shows that each search
    // empties the list first.
    child<QListWidget>(w, "ListBox1")->addItem(QStringLiteral("stale hit"));

    search(w, words);
    QStringList found = hits(child<QListWidget>(w, "ListBox1"));
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(app.ui().errors, QStringList());
    // Searching leaves the words in the search field.
    QCOMPARE(child<QLineEdit>(w, "Edit13")->text(), words);
}

void ClientsTest::choosingHitsByMouseAndKeys()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, id, QStringLiteral("A1"), QStringLiteral("Alpha"));
    insertClient(app, id, QStringLiteral("B2"), QStringLiteral("Beta"));
    insertClient(app, id, QStringLiteral("C3"), QStringLiteral("Gamma"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));

    // Empty words list all three clients.
    search(w, QString());
    QCOMPARE(hits(child<QListWidget>(w, "ListBox1")).size(), 3);
    clickHit(w, QStringLiteral("B2"));
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), QStringLiteral("B2"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Beta"));

    // Moving the selection with the keys chooses too.
    const int row = child<QListWidget>(w, "ListBox1")->currentRow();
    // Moves down unless B2 is the last hit, and up otherwise, so the test does not depend on the
    // order of the hits.
    QTest::keyClick(child<QListWidget>(w, "ListBox1"),
        row + 1 < child<QListWidget>(w, "ListBox1")->count() ? Qt::Key_Down : Qt::Key_Up);
    const QString next = child<QListWidget>(w, "ListBox1")->currentItem()->text();
    QVERIFY(next != QStringLiteral("B2"));
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), next);
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), next);

    // Searching again is no choice: unsaved edits stay.
    child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("unsaved"));
    search(w, QStringLiteral("a"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("unsaved"));
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), next);
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.ui().errors, QStringList());
}

void ClientsTest::hitOfAnotherCompanyLeavesTheChoiceAlone()
{
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Other"));
    insertClient(app, acme, QStringLiteral("A1"), QStringLiteral("Dupont"));
    insertClient(app, acme, QStringLiteral("A2"), QStringLiteral("Durand"));
    insertClient(app, other, QStringLiteral("X1"), QStringLiteral("Dupuis"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    choose(w, QStringLiteral("A2"));

    // "dup" finds X1 of the other company as well, since search spans companies, but clicking X1
    // must change neither the chosen client nor the chooser's list.
    search(w, QStringLiteral("dup"));
    clickHit(w, QStringLiteral("X1"));
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), QStringLiteral("A2"));
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("A2"));
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QStringLiteral("Durand"));
    QCOMPARE(entries(child<PickList>(w, "ComboBox1")),
        (QStringList { QStringLiteral("A1"), QStringLiteral("A2") }));
}

void ClientsTest::deleteAnsweredNoWritesNothing()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, id, QStringLiteral("A1"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    const QStringList before = clientRows(app);

    // Answering No to the delete question still records the question, but shows no message and
    // deletes no row.
    app.ui().confirmAnswers.enqueue(false);
    QTest::mouseClick(child<QPushButton>(w, "Button9"), Qt::LeftButton);
    QCOMPARE(app.ui().questions, QStringList { deleteQuestion });
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(clientRows(app), before);
    QCOMPARE(entries(child<PickList>(w, "ComboBox1")), QStringList { QStringLiteral("A1") });
}

void ClientsTest::deletingTheLastClientHidesTheGroups()
{
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Other"));
    insertClient(app, acme, QStringLiteral("A1"));
    insertClient(app, acme, QStringLiteral("A2"));
    insertClient(app, other, QStringLiteral("X1"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));

    // Two Yes answers, one for each delete below. The first delete removes A1, which was loaded on
    // opening, so A2 becomes the chosen client.
    app.ui().confirmAnswers << true << true;
    QTest::mouseClick(child<QPushButton>(w, "Button9"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { deleted });
    for (PickList *list :
        { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"), child<PickList>(w, "ComboBox4") })
        QCOMPARE(entries(list), QStringList { QStringLiteral("A2") });
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("A2"));
    QVERIFY(!child<QGroupBox>(w, "GroupBox4")->isHidden());

    // The second delete removes A2, the last Acme client; X1 of the other company is kept.
    QTest::mouseClick(child<QPushButton>(w, "Button9"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, (QStringList { deleted, deleted }));
    QCOMPARE(app.ui().questions, (QStringList { deleteQuestion, deleteQuestion }));
    QCOMPARE(clientRows(app), QStringList { QStringLiteral("X1|Nom|Adresse|1|%1").arg(other) });
    QVERIFY(child<QGroupBox>(w, "GroupBox4")->isHidden());
    QVERIFY(child<QGroupBox>(w, "GroupBox6")->isHidden());
    // With no client left, every chooser is empty and has no selected text, and both groups are
    // hidden again.
    for (PickList *list : { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"),
             child<PickList>(w, "ComboBox4") }) {
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->selectedText(), QString());
    }

    // Adding a client again shows the groups.
    addClient(w, QStringLiteral("A3"), QStringLiteral("Nom"), QStringLiteral("Adr"), 1);
    QVERIFY(!child<QGroupBox>(w, "GroupBox4")->isHidden());
    QVERIFY(!child<QGroupBox>(w, "GroupBox6")->isHidden());
}

void ClientsTest::deletingAClientChoosesTheDocumentShown_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("document");
    // D2, of client B, is shown when the client is deleted.
    QTest::newRow("client of the document shown") << QStringLiteral("B") << QStringLiteral("D1");
    QTest::newRow("another client") << QStringLiteral("A") << QStringLiteral("D2");
}

void ClientsTest::deletingAClientChoosesTheDocumentShown()
{
    QFETCH(QString, client);
    QFETCH(QString, document);
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    const int a = insertClient(app, id, QStringLiteral("A"));
    const int b = insertClient(app, id, QStringLiteral("B"));
    insertDocument(app, id, QStringLiteral("D1"), a);
    insertDocument(app, id, QStringLiteral("D2"), b);
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // Shows D2, whose client is B, in the documents tab; the documents' client chooser follows it
    // to B.
    child<DocumentsTab>(w, "TabSheet3")
        ->refresh(false, app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'D2'")));
    QCOMPARE(child<PickList>(w, "ComboBox3")->selectedText(), QStringLiteral("D2"));
    QCOMPARE(child<PickList>(w, "ComboBox4")->selectedText(), QStringLiteral("B"));

    // Deleting B, the client of the document shown, makes the tab show D1; deleting A leaves D2
    // shown.
    choose(w, client);
    app.ui().confirmAnswers.enqueue(true);
    QTest::mouseClick(child<QPushButton>(w, "Button9"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { deleted });
    QCOMPARE(child<PickList>(w, "ComboBox3")->selectedText(), document);
    // The documents stay, with the id of their deleted client.
    QCOMPARE(app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM facture_devis")), 2);
}

// An identifiant that does not read back as it was written (a non-character
// pasted into it) is still the client chosen, saved and deleted, never
// another company's client of a like identifiant.
void ClientsTest::clientsAreChosenSavedAndDeletedByTheirIds()
{
    AppFixture app;
    const int acme = app.addCompany(QStringLiteral("Acme"));
    const int other = app.addCompany(QStringLiteral("Other"));
    insertClient(app, acme, QStringLiteral("A"));
    const int odd = insertClient(app, acme, QStringLiteral("B"));
    const int foreign = insertClient(app, other, QStringLiteral("X1"));
    // The client's identifiant gets a trailing QChar(0xFFFE), so the text read back may differ
    // from the text stored.
    app.db().exec(QStringLiteral("UPDATE client SET identifiant = :I WHERE id = :C"),
        { QStringLiteral("Bizarre ") + QChar(0xFFFE), odd });
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // "Bizarre…" sorts after "A", so it is the last entry; the test chooses it the same way
    // choose() does, but by index.
    child<PickList>(w, "ComboBox1")->setCurrentIndex(child<PickList>(w, "ComboBox1")->count() - 1);
    emit child<PickList>(w, "ComboBox1")->activated(child<PickList>(w, "ComboBox1")->count() - 1);
    // Only the start is compared, since the rest may not read back as written.
    QVERIFY(child<QLineEdit>(w, "Edit9")->text().startsWith(QStringLiteral("Bizarre")));

    child<QLineEdit>(w, "Edit9")->setText(QStringLiteral("B2"));
    QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Enregistré !") });
    QCOMPARE(
        app.db().scalar(QStringLiteral("SELECT identifiant FROM client WHERE id = :I"), { odd }).toString(),
        QStringLiteral("B2"));
    // The chooser's selected id is still the row id, whatever the text shows.
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedId(), qint64(odd));

    app.ui().confirmAnswers.enqueue(true);
    QTest::mouseClick(child<QPushButton>(w, "Button9"), Qt::LeftButton);
    // Of the two ids, only the other company's X1 must remain after the delete.
    QCOMPARE(app.db().scalarInt(
                 QStringLiteral("SELECT COUNT(*) FROM client WHERE id IN (:A, :B)"), { odd, foreign }),
        1);
}

void ClientsTest::choosersTakeNoTypedText()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, id, QStringLiteral("Alpha"));
    insertClient(app, id, QStringLiteral("Beta"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    for (PickList *list : { child<PickList>(w, "ComboBox1"), child<PickList>(w, "ComboBox2"),
             child<PickList>(w, "ComboBox4") }) {
        // Typing into a chooser leaves its selection on the first client, and Edit9 shows that no
        // other client was loaded.
        QTest::keyClicks(list, QStringLiteral("Be"));
        QCOMPARE(list->selectedText(), QStringLiteral("Alpha"));
    }
    QCOMPARE(child<QLineEdit>(w, "Edit9")->text(), QStringLiteral("Alpha"));
}

void ClientsTest::mentionsAreCheckedThenSaved_data()
{
    QTest::addColumn<bool>("modify"); // else added
    QTest::addColumn<QString>("siren");
    QTest::addColumn<QString>("tva");
    QTest::addColumn<bool>("confirmed"); // the answer to a question on the SIREN
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("message"); // saved when it is the group's own

    const QString sirenQuestion = QStringLiteral(
        "Le SIREN 552100555 n'est pas valable : sa clé de contrôle est fausse.\r\nEnregistrer quand même ?");
    const QString wrongKey = QStringLiteral(
        "Le numéro de TVA FR04552100554 n'est pas valable : sa clé ne correspond pas au SIREN.");
    // Every case runs twice, once through the add group and once through the modify group; addRow
    // prefixes each row name with the group.
    for (const bool modify : { false, true }) {
        const QString done = modify ? saved : added;
        const char *group = modify ? "modify: " : "add: ";
        // "552 100 554" is accepted with its inner spaces and stored trimmed only at its ends. A
        // wrong VAT key refuses the save without a question. A wrong SIREN key asks first: Yes
        // saves, and No shows nothing and saves nothing. A foreign VAT number is kept as typed.
        QTest::addRow("%svalid", group) << modify << "552 100 554"
                                        << "FR96552100554" << false << QStringList() << done;
        QTest::addRow("%sblanks", group) << modify << ""
                                         << "" << false << QStringList() << done;
        QTest::addRow("%sforeign VAT number kept as typed", group)
            << modify << ""
            << "BE0123456789" << false << QStringList() << done;
        QTest::addRow("%sVAT number, wrong key", group)
            << modify << "552100554"
            << "FR04552100554" << false << QStringList() << wrongKey;
        QTest::addRow("%sSIREN, wrong key, confirmed", group)
            << modify << "552100555"
            << "" << true << QStringList { sirenQuestion } << done;
        QTest::addRow("%sSIREN, wrong key, not confirmed", group)
            << modify << "552100555"
            << "" << false << QStringList { sirenQuestion } << QString();
    }
}

void ClientsTest::countryChecksTheVatNumberAndIsSaved_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("tva");
    QTest::addColumn<QString>("message");
    // An empty country leaves the default FR. A German number must have its national form, a Greek
    // one takes the EL prefix, and a Swiss number is not checked.
    QTest::newRow("France, the default") << ""
                                         << "FR96552100554" << added;
    QTest::newRow("German number of its form") << "DE"
                                               << "DE 123 456 789" << added;
    QTest::newRow("German number too short")
        << "DE"
        << "DE12345"
        << "Le numéro de TVA d'un client (Allemagne) commence par DE, suivi de son numéro national";
    QTest::newRow("Greek number, EL prefix") << "GR"
                                             << "EL123456789" << added;
    QTest::newRow("outside the Union, not checked") << "CH"
                                                    << "CHE-123.456.789 TVA" << added;
}

// The country chosen in the add group is stored, and a VAT number of a
// member state is refused, with the form it should have, unless it has it.
void ClientsTest::countryChecksTheVatNumberAndIsSaved()
{
    QFETCH(QString, country);
    QFETCH(QString, tva);
    QFETCH(QString, message);
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    QComboBox *pays = child<QComboBox>(w, "ComboPaysClientAjout");
    // The add group's country combo starts on FR, compared by its item data, not its text.
    QCOMPARE(pays->currentData().toString(), QStringLiteral("FR"));
    if (!country.isEmpty())
        pays->setCurrentIndex(pays->findData(country));
    clientMentions(w, QStringLiteral("Ajout")).tva->setText(tva);
    addClient(w, QStringLiteral("C2"), QStringLiteral("Weber GmbH"), QStringLiteral("1 Hauptstraße"), 2);
    QCOMPARE(app.ui().messages, QStringList { message });
    const Client client = readClient(
        app.db(), app.db().scalarId(QStringLiteral("SELECT id FROM client WHERE identifiant = 'C2'")));
    // The comparison expects a client with id 0 when no row was stored, that is, when the add was
    // refused.
    QCOMPARE(client.id != 0, message == added);
    if (message == added)
        QCOMPARE(client.pays, country.isEmpty() ? QStringLiteral("FR") : country);
}

void ClientsTest::mentionsAreCheckedThenSaved()
{
    QFETCH(bool, modify);
    QFETCH(QString, siren);
    QFETCH(QString, tva);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, questions);
    QFETCH(QString, message);

    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Acme"));
    insertClient(app, company, QStringLiteral("C1"));
    TForm2 &w = openClients(app, QStringLiteral("Acme"));
    // clientMentions picks the mention fields of the add or modify group by its name suffix.
    const ClientMentionFields fields
        = clientMentions(w, modify ? QStringLiteral("Modif") : QStringLiteral("Ajout"));
    // Professionnel is checked by default, and the test unchecks it so the save must store 0.
    QCOMPARE(fields.professionnel->isChecked(), true);
    fields.siren->setText(siren);
    fields.tva->setText(tva);
    // The delivery address is stored trimmed at both ends, with its inner CRLF kept.
    fields.livraison->setText(QStringLiteral(" Chantier\r\n67000 Strasbourg "));
    fields.professionnel->setChecked(false);
    app.ui().confirmAnswers.enqueue(confirmed);
    // Taken after the fields are filled but before the save, so it compares what a refused save
    // must leave untouched.
    const QStringList before = clientRows(app);
    if (modify) {
        child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("Nom modifié"));
        QTest::mouseClick(child<QPushButton>(w, "Button4"), Qt::LeftButton);
    } else {
        addClient(w, QStringLiteral("C2"), QStringLiteral("Dupont"), QStringLiteral("1 rue"), 2);
    }

    QCOMPARE(app.ui().questions, questions);
    QCOMPARE(app.ui().messages, message.isEmpty() ? QStringList() : QStringList { message });
    const QString identifiant = modify ? QStringLiteral("C1") : QStringLiteral("C2");
    const Client client = readClient(app.db(),
        app.db().scalarId(QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { identifiant }));
    // On refusal the add never creates C2, and the modify leaves C1 with its empty SIREN, while
    // the typed SIREN stays in the field.
    if (message != (modify ? saved : added)) {
        QCOMPARE(clientRows(app), before);
        QCOMPARE(client.siren, QString());
        QCOMPARE(fields.siren->text(), siren);
        return;
    }
    QCOMPARE(client.siren, siren.trimmed());
    // The VAT number is stored exactly as typed.
    QCOMPARE(client.tva_intracommunautaire, tva);
    QCOMPARE(client.adresse_livraison, QStringLiteral("Chantier\r\n67000 Strasbourg"));
    QCOMPARE(client.professionnel, 0);
    if (modify) {
        // The group shows the client saved.
        QCOMPARE(clientMentions(w, QStringLiteral("Modif")).siren->text(), siren.trimmed());
        QVERIFY(!clientMentions(w, QStringLiteral("Modif")).professionnel->isChecked());
    }
}

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(ClientsTest)
#include "test_clients.moc"
