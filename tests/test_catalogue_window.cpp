// The catalogue as the user meets it: the "Articles" tab, the completer of
// a line's reference and description, and "Ajouter depuis le catalogue…",
// driven through the windows down to the saved lines and the printed PDF.

#include "AppFixture.h"

#include "TestFiles.h"
#include "ToolRun.h"
#include "WidgetByName.h"
#include "domain/ArticleActions.h"
#include "main/gui/Controls.h"
#include "output/PdfStore.h"
#include "storage/Articles.h"
#include "storage/Lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <utility>

namespace {
// Fixture for every test here: one company named Acme with one client and one invoice, plus
// helpers that reach its windows, its catalogue and its stored lines. The fields company and
// document hold the ids the constructor stores, for queries and for the storage calls.
struct CatalogueApp {
    AppFixture app;
    qint64 company = 0;
    qint64 document = 0;

    CatalogueApp()
    {
        company = app.addCompany(QStringLiteral("Acme"));
        // The client goes in first because the invoice below takes its client from a subselect
        // over this table, which must then return this single row.
        app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                                     "VALUES ('DUPONT', 'Jean Dupont', '1 rue Haute', 1, :E)"),
            { company });
        app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, date_, numero, "
                                     "client, tva, mode_tva) VALUES ('F1', 0, :E, '2026-12-01', 1, "
                                     "(SELECT id FROM client), 1, 'TVA')"),
            { company });
        // The fixture holds exactly one document, so this query without a condition returns its
        // id.
        document = app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis"));
    }

    TForm2 &f() { return app.form2(); }

    // Writes an article straight to storage, past the windows. The price is in cents and the rate
    // in hundredths of a percent: 3990 shows as 39,90 € and 2000 is exported as 20. If QVERIFY
    // fails, it returns only from this helper, so the calling test carries on with the failure
    // already recorded.
    void addToCatalogue(
        const QString &reference, const QString &description, qint64 cents, int rate, const QString &unit)
    {
        Article article;
        article.entreprise = company;
        article.reference = reference;
        article.description = description;
        article.prix_unitaire = cents;
        article.taux_tva = rate;
        article.unite = unit;
        QVERIFY(addArticle(app.db(), article).isDone());
    }

    // Opens the company's main window on the named tab, then clears what the UI recorder collected
    // while opening, so each test's message checks see only its own actions.
    void openOn(const char *tab)
    {
        app.open(QStringLiteral("Acme"));
        child<QTabWidget>(f(), "PageControl1")->setCurrentWidget(child<QWidget>(f(), tab));
        app.ui().reset();
    }

    // Keeps only the rows that are not hidden, so a list narrowed by its search yields just the
    // rows the search lets through.
    QStringList listed(const char *list)
    {
        QStringList rows;
        auto *widget = child<QListWidget>(f(), list);
        for (int k = 0; k < widget->count(); ++k)
            if (!widget->item(k)->isHidden())
                rows << widget->item(k)->text();
        return rows;
    }

    // The document's lines as "reference|description|milli|cents|rate|unit".
    QStringList savedLines()
    {
        QStringList rows;
        // Reads from the database, not from the widgets, so a row appears here only once it has
        // been saved.
        for (const Line &line : readLines(app.db(), document))
            rows << QStringList { line.reference, line.description, QString::number(line.quantite_milliemes),
                QString::number(line.prix_unitaire), QString::number(line.taux_tva), line.unite }
                        .join(QLatin1Char('|'));
        return rows;
    }

    void click(const char *button) { QTest::mouseClick(child<QPushButton>(f(), button), Qt::LeftButton); }
};

// Fills the article add group. The unit is chosen by its displayed text; an unknown text gives
// findText -1, which leaves the combo box with no current item.
void typeArticle(TForm2 &f, const QString &reference, const QString &description, const QString &price,
    const QString &unit)
{
    child<QLineEdit>(f, "articleAddReference")->setText(reference);
    child<Memo>(f, "articleAddDescription")->setText(description);
    child<QLineEdit>(f, "articleAddPrice")->setText(price);
    auto *units = child<QComboBox>(f, "articleAddUnit");
    units->setCurrentIndex(units->findText(unit));
}
} // namespace

class CatalogueWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theTabAddsFindsChangesAndDeletes();
    void theTabImportsAndExports();
    void threeArticlesFromTheCatalogueMakeTheInvoice();
    void theCompleterFillsTheRowTypedIn();
    void shortcutsClickTheirButtons();
    void everyGroupShowsItsFieldsBeforeItsButton_data();
    void everyGroupShowsItsFieldsBeforeItsButton();
};

void CatalogueWindowTest::theTabAddsFindsChangesAndDeletes()
{
    CatalogueApp c;
    c.openOn("articlesTab");
    typeArticle(c.f(), QStringLiteral("VIS-4"), QStringLiteral("Vis inox"), QStringLiteral("0,12"),
        QStringLiteral("pièce"));
    c.click("articleAddButton");
    // "douze" is a word, not a number, so this second add is refused with the message checked
    // below.
    typeArticle(c.f(), QStringLiteral("éclairage"), QStringLiteral("Spot LED"), QStringLiteral("douze"),
        QStringLiteral("pièce"));
    c.click("articleAddButton");
    QCOMPARE(c.app.ui().messages,
        (QStringList {
            "Article ajouté !", "Le prix « douze » n'est pas un nombre d'au plus deux décimales !" }));
    // A refused article keeps what was typed, to be put right.
    child<QLineEdit>(c.f(), "articleAddPrice")->setText(QStringLiteral("39,9"));
    // Only the price is retyped; the reference, description and unit kept from the refused attempt
    // make this add succeed at 39,90 €.
    c.click("articleAddButton");
    typeArticle(c.f(), QStringLiteral("Abat-jour"), QStringLiteral("Abat-jour lin"), QStringLiteral("25"),
        QStringLiteral("pièce"));
    c.click("articleAddButton");
    // After a successful add, the add group is emptied.
    QCOMPARE(child<QLineEdit>(c.f(), "articleAddReference")->text(), QString());
    // Rows read "reference — description — price €" with two decimals. "éclairage" sits between
    // "Abat-jour" and "VIS-4", which plain code-point order would not give, since é sorts after V
    // there.
    QCOMPARE(c.listed("articleList"),
        (QStringList { "Abat-jour — Abat-jour lin — 25,00 €", "éclairage — Spot LED — 39,90 €",
            "VIS-4 — Vis inox — 0,12 €" }));

    // The search ignores case and accents: "ECLAIR" finds "éclairage" and nothing else.
    child<QLineEdit>(c.f(), "articleSearch")->setText(QStringLiteral("ECLAIR"));
    QCOMPARE(c.listed("articleList"), QStringList { "éclairage — Spot LED — 39,90 €" });
    child<QListWidget>(c.f(), "articleList")->setCurrentRow(0);
    // Choosing a row fills the edit group; the stored 3990 cents is shown without its trailing
    // zero, as "39,9".
    QCOMPARE(child<QLineEdit>(c.f(), "articleEditPrice")->text(), QStringLiteral("39,9"));
    child<QLineEdit>(c.f(), "articleEditPrice")->setText(QStringLiteral("41"));
    child<QLineEdit>(c.f(), "articleEditReference")->setText(QStringLiteral("VIS-4"));
    // Cleared so that only the save's own message is compared.
    c.app.ui().reset();
    // Saving under a reference another article already holds is refused and nothing changes.
    c.click("articleSaveButton");
    QCOMPARE(c.app.ui().messages, QStringList { "Un article de référence « VIS-4 » existe déjà !" });
    child<QLineEdit>(c.f(), "articleEditReference")->setText(QStringLiteral("LED-1"));
    c.click("articleSaveButton");
    // Index 1 of readArticles is the renamed article; 41 was stored as 4100 cents.
    QCOMPARE(readArticles(c.app.db(), c.company).at(1).prix_unitaire, 4100);
    QCOMPARE(readArticles(c.app.db(), c.company).at(1).reference, QStringLiteral("LED-1"));

    // With the search cleared, all three rows are back, so row 0 is "Abat-jour". The queued yes
    // answers the confirmation that deletion asks for.
    child<QLineEdit>(c.f(), "articleSearch")->clear();
    child<QListWidget>(c.f(), "articleList")->setCurrentRow(0);
    c.app.ui().confirmAnswers << true;
    c.click("articleDeleteButton");
    QCOMPARE(
        c.listed("articleList"), (QStringList { "LED-1 — Spot LED — 41,00 €", "VIS-4 — Vis inox — 0,12 €" }));
    // Without an article chosen, nothing can be changed or deleted.
    QVERIFY(!child<QPushButton>(c.f(), "articleDeleteButton")->isEnabled());
}

void CatalogueWindowTest::theTabImportsAndExports()
{
    CatalogueApp c;
    // One article is in place before any import, so the checks below show an import adding to the
    // catalogue rather than replacing it.
    c.addToCatalogue(QStringLiteral("A"), QStringLiteral("Ancien"), 100, 2000, QStringLiteral("C62"));
    c.openOn("articlesTab");
    // The CSV files are written outside the program's own folder.
    const QString bad = c.app.dir() + QStringLiteral("../mauvais.csv");
    writeFile(
        bad, "Référence;Description;Unité;Prix HT;Taux de TVA;Famille\nB;b;pièce;1;20;\nC;c;pièce;1;19,6;\n");
    // The queued name answers the file dialog that the import button opens.
    c.app.ui().fileAnswers << bad;
    c.click("articleImportButton");
    // Row 3, counting the header as row 1, has the rate 19,6, which is not among the allowed
    // rates. Although row 2 is valid, the whole file is refused and the list keeps its one
    // article.
    QCOMPARE(c.app.ui().messages,
        QStringList {
            "Ligne 3, colonne « Taux de TVA » : le taux de TVA « 19,6 » n'est pas l'un des taux 20 %, "
            "10 %, 5,5 %, 2,1 %, 0 %. Aucun article n'a été importé." });
    QCOMPARE(c.listed("articleList"), QStringList { "A — Ancien — 1,00 €" });

    const QString good = c.app.dir() + QStringLiteral("../bon.csv");
    writeFile(good, "Référence;Description;Unité;Prix HT;Taux de TVA;Famille\nB;b;heure;1,5;10;\n");
    c.app.ui().reset();
    c.app.ui().fileAnswers << good;
    c.click("articleImportButton");
    // B is the file's only row and is new: one added, none replaced, shown at 1,50 €.
    QCOMPARE(c.app.ui().messages, QStringList { "1 article(s) ajouté(s), 0 article(s) remplacé(s)." });
    QCOMPARE(c.listed("articleList"), (QStringList { "A — Ancien — 1,00 €", "B — b — 1,50 €" }));

    const QString exported = c.app.dir() + QStringLiteral("../export.csv");
    c.app.ui().reset();
    c.app.ui().fileAnswers << exported;
    c.click("articleExportButton");
    QCOMPARE(c.app.ui().messages, QStringList { "Catalogue exporté !" });
    // Export writes a UTF-8 byte order mark, semicolon-separated fields and CRLF line ends. Prices
    // have two decimals and a comma, rates are percents, the unit C62 is written as "pièce", and
    // the Famille column is empty.
    QCOMPARE(readFile(exported),
        QByteArray("\xEF\xBB\xBF"
                   "Référence;Description;Unité;Prix HT;Taux de TVA;Famille\r\nA;Ancien;pièce;1,00;20;\r\n"
                   "B;b;heure;1,50;10;\r\n"));
    // Never over the program's own files.
    c.app.ui().reset();
    // Exporting onto the database file in the program's folder is refused with one error and no
    // message. Both articles can still be read from the database afterwards.
    c.app.ui().fileAnswers << c.app.dir() + QStringLiteral("base.db");
    c.click("articleExportButton");
    QCOMPARE(c.app.ui().messages, QStringList());
    QCOMPARE(c.app.ui().errors.size(), 1);
    QVERIFY(readArticles(c.app.db(), c.company).size() == 2);
}

void CatalogueWindowTest::threeArticlesFromTheCatalogueMakeTheInvoice()
{
    CatalogueApp c;
    installWarmConverter(c.app.dir());
    // A line is already on the invoice before the catalogue is used, so the lines that are added
    // must come after it.
    c.app.db().exec(
        QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                       "quantite, prix_unitaire, ordre) VALUES (:F, 'DEP', 'Déplacement', 1, 3000, 1)"),
        { c.document });
    // Rates are in hundredths of a percent: 20 % for LED-2 and GAINE, 10 % for MO-1.
    c.addToCatalogue(
        QStringLiteral("LED-2"), QStringLiteral("Spot LED encastrable"), 3990, 2000, QStringLiteral("C62"));
    c.addToCatalogue(QStringLiteral("MO-1"), QStringLiteral("Main d'œuvre électricien"), 4500, 1000,
        QStringLiteral("HUR"));
    c.addToCatalogue(
        QStringLiteral("GAINE"), QStringLiteral("Gaine ICTA 20 mm"), 85, 2000, QStringLiteral("MTR"));
    // VIS-4 stays unticked and must not reach the invoice.
    c.addToCatalogue(QStringLiteral("VIS-4"), QStringLiteral("Vis inox"), 12, 2000, QStringLiteral("C62"));
    c.openOn("TabSheet6");

    // The chooser is a child dialog of the form, so listed() finds its list by name through f().
    c.click("addFromCatalogueButton");
    auto *chooser = c.f().findChild<QDialog *>(QStringLiteral("catalogueChooser"));
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(c.listed("catalogueChooserList").size(), 4);
    auto *list = child<QListWidget>(*chooser, "catalogueChooserList");
    auto *search = child<QLineEdit>(*chooser, "catalogueChooserSearch");
    // What is ticked stays ticked while the search narrows the list.
    search->setText(QStringLiteral("electricien"));
    // Unlike listed(), count() includes every item, so the filter itself leaves a single item in
    // the list.
    QCOMPARE(list->count(), 1);
    list->item(0)->setCheckState(Qt::Checked);
    search->setText(QStringLiteral("led"));
    list->item(0)->setCheckState(Qt::Checked);
    search->setText(QStringLiteral("gaine"));
    list->item(0)->setCheckState(Qt::Checked);
    search->clear();
    QCOMPARE(list->count(), 4);
    int ticked = 0;
    for (int k = 0; k < list->count(); ++k)
        ticked += list->item(k)->checkState() == Qt::Checked ? 1 : 0;
    QCOMPARE(ticked, 3);
    QTest::mouseClick(child<QPushButton>(*chooser, "catalogueChooserAdd"), Qt::LeftButton);

    QCOMPARE(c.app.ui().messages, QStringList());
    // The new lines follow DEP as GAINE, LED-2, MO-1, not in the order they were ticked (MO-1,
    // LED-2, GAINE). Each has quantity 1000 thousandths and the catalogue's price, rate and unit.
    QCOMPARE(c.savedLines(),
        (QStringList { "DEP|Déplacement|1000|3000|2000|C62", "GAINE|Gaine ICTA 20 mm|1000|85|2000|MTR",
            "LED-2|Spot LED encastrable|1000|3990|2000|C62",
            "MO-1|Main d'œuvre électricien|1000|4500|1000|HUR" }));

    // Changing the catalogue afterwards changes nothing of the document.
    Article changed = readArticles(c.app.db(), c.company).at(1);
    changed.prix_unitaire = 9999;
    QVERIFY(modifyArticle(c.app.db(), changed).isDone());
    // The line keeps 3990: adding copied the article's values instead of linking the line to the
    // article.
    QCOMPARE(c.savedLines().at(2), QStringLiteral("LED-2|Spot LED encastrable|1000|3990|2000|C62"));

    // The company of this test lacks the mentions of an e-invoice: a plain PDF is enough here;
    // then the invoice is issued.
    c.app.ui().confirmAnswers << true << true;
    // Button18 is the button whose tooltip names Ctrl+P, as checked in shortcutsClickTheirButtons.
    c.click("Button18");
    QCOMPARE(c.app.ui().errors, QStringList());
    // Printing opens exactly one file, the PDF at pdfPath for this document.
    QCOMPARE(c.app.ui().opened, QStringList { pdfPath(c.app.dir(), c.document) });
    const QString pdf = pdfPath(c.app.dir(), c.document);
    // With -layout, pdftotext keeps the printed columns, and "-" sends the text to standard
    // output, where the amounts are searched for.
    const ToolRun text
        = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QCOMPARE(text.exitCode, 0);
    for (const char *printed :
        { "Gaine ICTA 20 mm", "Spot LED encastrable", "Main d'œuvre électricien", "39,90", "45,00", "0,85" })
        QVERIFY2(text.output.contains(QString::fromUtf8(printed)), printed);
    // 30 + 0,85 + 39,90 at 20 %, 45 at 10 %: 70,75 + 14,15 and 45 + 4,50.
    QVERIFY2(text.output.contains(QStringLiteral("115,75")), qPrintable(text.output));
    // 134,40 adds both taxes: 115,75 + 14,15 + 4,50.
    QVERIFY2(text.output.contains(QStringLiteral("134,40")), qPrintable(text.output));
}

void CatalogueWindowTest::theCompleterFillsTheRowTypedIn()
{
    CatalogueApp c;
    // A blank line with no reference or description, quantity 1 and price 0, left for the
    // completer to fill.
    c.app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite, prix_unitaire, "
                                   "ordre) VALUES (:F, 1, 0, 1)"),
        { c.document });
    const qint64 line = c.app.db().scalarId(QStringLiteral("SELECT id FROM ligne_facture_devis"));
    c.addToCatalogue(QStringLiteral("LED-2"), QStringLiteral("Spot LED"), 3990, 550, QStringLiteral("C62"));
    c.addToCatalogue(QStringLiteral("MO-1"), QStringLiteral("Main d'œuvre électricien"), 4500, 1000,
        QStringLiteral("HUR"));
    c.openOn("TabSheet6");
    // The form has to be shown, or the suggestion list could never report itself visible.
    c.f().show();
    // Each line's fields are named after the field and the line id, such as description_ followed
    // by the id.
    auto *description = child<Memo>(c.f(), qPrintable(QStringLiteral("description_%1").arg(line)));
    auto *suggestions = child<QListWidget>(c.f(), "catalogueSuggestions");

    // "ELECTR" matches only MO-1, whose description holds "électricien": the match ignores case
    // and accents.
    QTest::keyClicks(description, QStringLiteral("ELECTR"));
    QVERIFY(suggestions->isVisible());
    QCOMPARE(c.listed("catalogueSuggestions"), QStringList { "MO-1 — Main d'œuvre électricien — 45,00 €" });
    // Escape hides the suggestions; typing one more letter, which makes "ELECTRI", brings them
    // back.
    QTest::keyClick(description, Qt::Key_Escape);
    QVERIFY(!suggestions->isVisible());
    QTest::keyClick(description, Qt::Key_I);
    QVERIFY(suggestions->isVisible());
    // Down moves to the first suggestion and Return picks it.
    QTest::keyClick(description, Qt::Key_Down);
    QTest::keyClick(description, Qt::Key_Return);
    QVERIFY(!suggestions->isVisible());

    const auto field = [&c, line](const char *prefix) {
        return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(line);
    };
    QCOMPARE(child<Memo>(c.f(), qPrintable(field("reference_")))->text(), QStringLiteral("MO-1"));
    // Enter picked the article: no line break was typed.
    QCOMPARE(description->text(), QStringLiteral("Main d'œuvre électricien"));
    // The line takes the article's values: 4500 cents shows as "45", the rate 1000 as "10 %" and
    // the unit HUR as "heure".
    QCOMPARE(child<QLineEdit>(c.f(), qPrintable(field("prix_unitaire_")))->text(), QStringLiteral("45"));
    QCOMPARE(child<QComboBox>(c.f(), qPrintable(field("taux_tva_")))->currentText(), QStringLiteral("10 %"));
    QCOMPARE(child<QComboBox>(c.f(), qPrintable(field("unite_")))->currentText(), QStringLiteral("heure"));
    // 2,5 is stored as 2500 thousandths, as the saved row shows.
    child<QLineEdit>(c.f(), qPrintable(field("quantite_decimale_")))->setText(QStringLiteral("2,5"));
    // Button13 saves the lines; it is the button whose tooltip names Ctrl+S.
    c.click("Button13");
    QCOMPARE(c.app.ui().messages, QStringList());
    QCOMPARE(c.savedLines(), QStringList { "MO-1|Main d'œuvre électricien|2500|4500|1000|HUR" });
}

// Each shortcut does what its button does, and its button says so.
void CatalogueWindowTest::shortcutsClickTheirButtons()
{
    CatalogueApp c;
    c.app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, quantite, prix_unitaire, "
                                   "ordre) VALUES (:F, 1, 100, 1)"),
        { c.document });
    const qint64 line = c.app.db().scalarId(QStringLiteral("SELECT id FROM ligne_facture_devis"));
    c.openOn("TabSheet6");
    TForm2 &f = c.f();
    // Shortcuts reach the form only while its window is active, hence the wait.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto *tabs = child<QTabWidget>(f, "PageControl1");
    // Keys go to whichever widget has focus, so each shortcut acts from where the user is. With no
    // focus widget, they go to the form.
    const auto press = [&f](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
        QTest::keyClick(target, key, modifiers);
    };

    child<QLineEdit>(f, qPrintable(QStringLiteral("prix_unitaire_%1").arg(line)))
        ->setText(QStringLiteral("7"));
    // Ctrl+S saves the lines: the price 7 is stored as 700 cents.
    press(Qt::Key_S);
    QCOMPARE(c.app.db().scalarInt(QStringLiteral("SELECT prix_unitaire FROM ligne_facture_devis")), 700);
    // Ctrl+L adds a line, making two rows.
    press(Qt::Key_L);
    QCOMPARE(c.app.db().scalarInt(QStringLiteral("SELECT count(*) FROM ligne_facture_devis")), 2);

    // Ctrl+N opens TabSheet3 and focuses Edit11; Ctrl+F then focuses Edit14 on that same tab.
    press(Qt::Key_N);
    QCOMPARE(tabs->currentWidget(), child<QWidget>(f, "TabSheet3"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(f, "Edit11"));
    press(Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(f, "Edit14"));

    // Holds the index of TabSheet3, the tab Ctrl+N opened.
    const int documents = tabs->currentIndex();
    // Ctrl+Tab moves one tab on. Ctrl+Shift+Tab arrives as Key_Backtab, and two of them land one
    // tab before TabSheet3, which is the articles tab.
    press(Qt::Key_Tab);
    QCOMPARE(tabs->currentIndex(), documents + 1);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), documents - 1);
    QCOMPARE(tabs->currentWidget(), child<QWidget>(f, "articlesTab"));
    // On the articles tab, Ctrl+F focuses the article search: the same key goes to the current
    // tab's search field.
    press(Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(f, "articleSearch"));

    // In a group, Ctrl+S is the group's own button.
    child<QLineEdit>(f, "articleAddReference")->setFocus();
    child<QLineEdit>(f, "articleAddReference")->setText(QStringLiteral("R"));
    child<Memo>(f, "articleAddDescription")->setText(QStringLiteral("D"));
    child<QLineEdit>(f, "articleAddPrice")->setText(QStringLiteral("1"));
    // With focus in the add group, Ctrl+S adds the article "R" instead of saving the invoice
    // lines.
    press(Qt::Key_S);
    QCOMPARE(readArticles(c.app.db(), c.company).size(), 1);

    // Button13, Button3 and articleAddButton all name Ctrl+S; the group holding focus decides
    // which one the key clicks.
    for (const auto &[button, keys] :
        { std::pair { "Button13", "Ctrl+S" }, std::pair { "Button12", "Ctrl+L" },
            std::pair { "Button18", "Ctrl+P" }, std::pair { "Button5", "Ctrl+N" },
            std::pair { "Button3", "Ctrl+S" }, std::pair { "articleAddButton", "Ctrl+S" } })
        QVERIFY2(child<QPushButton>(f, button)->toolTip().contains(QLatin1String(keys)), button);
}

// Each row names a tab, a group on it and the button that saves that group's fields.
void CatalogueWindowTest::everyGroupShowsItsFieldsBeforeItsButton_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("button");
    QTest::newRow("client added") << "TabSheet2"
                                  << "GroupBox2"
                                  << "Button3";
    QTest::newRow("client changed") << "TabSheet2"
                                    << "GroupBox5"
                                    << "Button4";
    QTest::newRow("document added") << "TabSheet3"
                                    << "GroupBox6"
                                    << "Button5";
    QTest::newRow("document changed") << "TabSheet3"
                                      << "GroupBox10"
                                      << "Button8";
    QTest::newRow("article added") << "articlesTab"
                                   << "articleAddGroup"
                                   << "articleAddButton";
    QTest::newRow("article changed") << "articlesTab"
                                     << "articleEditGroup"
                                     << "articleSaveButton";
}

// A user fills a group from the top and clicks its button: no field the
// button saves may wait below it, unseen.
void CatalogueWindowTest::everyGroupShowsItsFieldsBeforeItsButton()
{
    QFETCH(QString, tab);
    QFETCH(QString, group);
    QFETCH(QString, button);
    CatalogueApp c;
    c.addToCatalogue(QStringLiteral("A"), QStringLiteral("a"), 1, 2000, QStringLiteral("C62"));
    c.openOn(qPrintable(tab));
    // A fixed size and a round of processed events let the layouts place every widget before
    // positions are read.
    c.f().resize(1400, 1000);
    QCoreApplication::processEvents();
    auto *box = child<QWidget>(c.f(), qPrintable(group));
    // Positions are taken in the group's coordinates, so the button and the fields compare
    // directly.
    const int buttonTop = child<QWidget>(*box, qPrintable(button))->mapTo(box, QPoint(0, 0)).y();
    int fields = 0;
    for (QWidget *field : box->findChildren<QWidget *>()) {
        // Only input widgets count as fields; labels, buttons and other widgets are skipped.
        const bool typed = qobject_cast<QLineEdit *>(field) || qobject_cast<QPlainTextEdit *>(field)
            || qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field)
            || qobject_cast<QCheckBox *>(field);
        // The line edits inside spin boxes and lists are parts of their field.
        if (!typed || !field->isVisibleTo(box) || qobject_cast<QAbstractSpinBox *>(field->parentWidget())
            || qobject_cast<QComboBox *>(field->parentWidget()))
            continue;
        ++fields;
        // A field at or below the button's top fails, and the message names it by its object name.
        QVERIFY2(field->mapTo(box, QPoint(0, 0)).y() < buttonTop, qPrintable(field->objectName()));
    }
    // At least five fields must have been checked, so a group whose fields went unfound cannot
    // pass.
    QVERIFY(fields >= 5);
}

QTEST_MAIN(CatalogueWindowTest)
#include "test_catalogue_window.moc"
