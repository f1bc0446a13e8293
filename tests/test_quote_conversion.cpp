/*
 * These tests cover turning a quote into an invoice through the main form: the fixture seeds the
 * database, queues answers for the name dialog, sets the current document and clicks the convert
 * button. Each test then checks the rows written, the per-company number counters, and the form
 * state and messages the scripted UI recorded. The Conversion helper owns the application fixture,
 * so each test starts from a fresh company, quote and lines. Helpers read rows back as pipe-joined
 * strings, which lets a whole header or line be compared in one QCOMPARE.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>

namespace {
// Expected UI messages, compared word for word with what the scripted UI records, so any change to
// the form's wording must be made here too.
const QString emptyName = QStringLiteral("Veuillez préciser un nom pour la facture !");
const QString nameTaken
    = QStringLiteral("Une facture ou un devis de ce nom existe déjà !\rVeuillez choisir un autre nom !");
const QString created = QStringLiteral("Facture créée !");
// Stands for a cancelled name dialog in the data tables.
const QString cancel = QStringLiteral("<annuler>");

// A company with a quote numbered 7 and three lines of order 2, 1 and 3,
// opened on the editor tab.
struct Conversion {
    // Owns the database and the forms, so each Conversion starts from a fresh state and nothing
    // carries over between tests.
    AppFixture app;
    int company = 0;
    int client = 0;
    int quote = 0;

    // With withLines false the quote has no lines, which
    // aQuoteWithoutLinesGivesAnInvoiceWithoutLines relies on.
    explicit Conversion(bool withLines = true)
    {
        company = app.addCompany(QStringLiteral("Acme"));
        // A second company whose document "Chez autre" lets the tests check that a name is refused
        // even when it belongs to another company.
        const int other = app.addCompany(QStringLiteral("Autre"));
        app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                                     "VALUES ('CL1', 'Client un', 'Rue', 1, :E)"),
            { company });
        client = app.db().scalarInt(QStringLiteral("SELECT id FROM client WHERE identifiant = 'CL1'"));
        // Counters 1, 3 and 9: the first invoice is expected to get number 4 and the next 5, while
        // the client and quote counters must stay at 1 and 9.
        app.db().exec(
            QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                           "dernier_devis) VALUES (:E, 1, 3, 9)"),
            { company });
        // The extra information holds a CRLF so the copy is checked to keep line breaks byte for
        // byte.
        app.db().exec(
            QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, "
                           "client, infos_complementaires, entreprise) "
                           "VALUES ('Devis 7', 1, 'TVA 20 %', 1, 7, '2023-04-05', :C, :I, :E)"),
            { client, QStringLiteral("Livraison\r\nsous huit jours"), company });
        quote = app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'Devis 7'"));
        app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, numero, date_) "
                                     "VALUES ('Chez autre', 0, :E, 1, '2023-01-01')"),
            { other });
        // Inserted in order 2, 1, 3, so line ids do not follow the order column; a copy that
        // sorted by id instead of by order would not match lines().
        if (withLines) {
            addLine(QStringLiteral("B-2\r\nsuite"), QStringLiteral("Deuxième"), 2, 1999, 2);
            addLine(QStringLiteral("A-1"), QStringLiteral("Première\r\nligne"), 1, 500, 1);
            // A large quantity and price check that big values survive the copy; the third line
            // gets a null description.
            addLine(QStringLiteral("C-3"), QString(), 1000000, 123456, 3);
        }
        app.open(QStringLiteral("Acme"));
        // Starts on the editor tab so the tests can see the switch to TabSheet6 after a
        // conversion, and that a cancelled one stays put.
        child<QTabWidget>(app.form2(), "PageControl1")
            ->setCurrentWidget(child<QWidget>(app.form2(), "TabSheet1"));
        // Clears what opening the company recorded, so the checks only see prompts and messages
        // from the conversion.
        app.ui().reset();
    }

    TForm2 &f() { return app.form2(); }

    void addLine(const QString &reference, const QString &description, int quantite, int prix, int ordre)
    {
        app.db().exec(
            QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                           "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
            { quote, reference, description, quantite, prix, ordre });
    }

    // Converts the current quote, answering the name dialog in turn.
    void convert(const QStringList &answers)
    {
        for (const QString &answer : answers)
            app.ui().textAnswers.enqueue(answer == cancel ? std::nullopt : std::optional<QString>(answer));
        // The button acts on the form's current document, so the quote id must be set before the
        // click.
        f().state.id_facture_devis = quote;
        QTest::mouseClick(child<QPushButton>(f(), "Button14"), Qt::LeftButton);
    }

    int documentNamed(const QString &nom)
    {
        return app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
    }

    int count(const QString &table)
    {
        // The table name is concatenated, not bound, so only fixed table names are passed.
        return app.db().scalarInt(QStringLiteral("SELECT count(*) FROM ") + table);
    }

    // Every column of a document but its id, name and type.
    QString header(int document)
    {
        // SQL quote() keeps NULLs and text apart, so a column that turns from NULL into text, or
        // the reverse, shows up as a difference.
        return app.db()
            .scalar(QStringLiteral(
                        "SELECT quote(mode_tva)||'|'||quote(tva)||'|'||quote(numero)||'|'||quote(date_)"
                        "||'|'||quote(client)||'|'||quote(infos_complementaires)||'|'||quote(entreprise)"
                        " FROM facture_devis WHERE id = :I"),
                { document })
            .toString();
    }

    // The copied columns of a document's lines, in order.
    QStringList lines(int document)
    {
        QStringList all;
        // Sorted by order so a quote's and an invoice's lines line up even though their ids
        // differ.
        ResultSet rows = app.db().select(
            QStringLiteral("SELECT quote(reference)||'|'||quote(description)||'|'||quote(quantite)||'|'"
                           "||quote(prix_unitaire)||'|'||quote(ordre) AS v FROM ligne_facture_devis "
                           "WHERE facture_devis = :F ORDER BY ordre"),
            { document });
        while (rows.next())
            all.append(rows.text(QStringLiteral("v")));
        return all;
    }

    // The ids of the lines the editor shows.
    QList<int> editorLines()
    {
        QList<int> ids;
        // The editor's line widgets are named with a "ligne_" prefix and carry their row id in the
        // tag property; the ids are sorted to match lineIds.
        for (QObject *child : child<QWidget>(f(), "lineArea")->children()) {
            if (child->objectName().startsWith(QLatin1String("ligne_")))
                ids.append(child->property("tag").toInt());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QList<int> lineIds(int document)
    {
        QList<int> ids;
        ResultSet rows = app.db().select(
            QStringLiteral("SELECT id FROM ligne_facture_devis WHERE facture_devis = :F ORDER BY id"),
            { document });
        while (rows.next())
            ids.append(int(rows.integer(QStringLiteral("id"))));
        return ids;
    }

    int documentNumber(int document)
    {
        return app.db().scalarInt(
            QStringLiteral("SELECT numero FROM facture_devis WHERE id = :I"), { document });
    }

    QString counters()
    {
        return app.db()
            .scalar(QStringLiteral("SELECT dernier_client||'|'||derniere_facture||'|'||dernier_devis "
                                   "FROM derniers_numeros WHERE entreprise = :E"),
                { company })
            .toString();
    }
};
} // namespace

class QuoteConversionTest : public QObject {
    Q_OBJECT
private slots:
    void theInvoiceCopiesTheQuoteAndItsLines();
    void theNameProposedComesFromTheQuotes_data();
    void theNameProposedComesFromTheQuotes();
    void aQuoteWithoutLinesGivesAnInvoiceWithoutLines();
    void theNameIsAskedUntilItIsNewAndNotEmpty();
    void cancellingWritesNothing_data();
    void cancellingWritesNothing();
    void convertingTwiceGivesTwoInvoices();
    void aFailedCopyLeavesNoInvoice();
    void theMentionsAndLineDetailsAreCopied();
};

void QuoteConversionTest::theInvoiceCopiesTheQuoteAndItsLines()
{
    Conversion c;
    const QString quoteHeader = c.header(c.quote);
    const QStringList quoteLines = c.lines(c.quote);
    QCOMPARE(quoteLines.size(), 3);
    // Captured before converting, so the check afterwards sees the invoice counter move by exactly
    // one and the quote counter stay put.
    const int dernierNumeroFacture = c.f().state.dernier_numero_facture;
    const int dernierNumeroDevis = c.f().state.dernier_numero_devis;

    // The surrounding spaces must be trimmed, since the invoice is then looked up as "Facture 7".
    c.convert({ QStringLiteral("  Facture 7 ") });
    QCOMPARE(c.app.ui().textPrompts, QStringList { QStringLiteral("Nom de la facture|Nom de la facture") });
    QCOMPARE(c.app.ui().messages, QStringList { created });
    QCOMPARE(c.app.ui().errors, QStringList());

    const int invoice = c.documentNamed(QStringLiteral("Facture 7"));
    // A new row, so its id is larger than the quote's.
    QVERIFY(invoice > c.quote);
    ResultSet row
        = c.app.db().select(QStringLiteral("SELECT * FROM facture_devis WHERE id = :I"), { invoice });
    QVERIFY(row.next());
    QCOMPARE(row.integer(QStringLiteral("est_devis")), 0);
    // A fresh invoice has nothing paid recorded.
    QVERIFY(row.value(QStringLiteral("deja_paye")).isNull());
    // Same header but the number and the date: invoices follow one
    // sequence, so the invoice takes the counter's next number, never the
    // quote's 7, and it is made today.
    QCOMPARE(c.header(invoice),
        QString(quoteHeader)
            .replace(QStringLiteral("|7|"), QStringLiteral("|4|"))
            .replace(QStringLiteral("'2023-04-05'"),
                QLatin1Char('\'') + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('\'')));
    // Counter 3 plus one gives 4.
    QCOMPARE(row.integer(QStringLiteral("numero")), 4);
    QCOMPARE(c.lines(invoice), quoteLines);

    // The quote keeps its lines, and nothing else moves.
    QCOMPARE(c.header(c.quote), quoteHeader);
    QCOMPARE(c.lines(c.quote), quoteLines);
    QCOMPARE(c.app.db().scalarInt(
                 QStringLiteral("SELECT est_devis FROM facture_devis WHERE id = :I"), { c.quote }),
        1);
    // Three quote lines plus three copies gives 6.
    QCOMPARE(c.count(QStringLiteral("ligne_facture_devis")), 6);
    // The invoice counter moves on to the number given; the others stay.
    QCOMPARE(c.counters(), QStringLiteral("1|4|9"));
    QCOMPARE(c.f().state.dernier_numero_facture, dernierNumeroFacture + 1);
    // The spin box shows the invoice counter, now 4.
    QCOMPARE(child<QSpinBox>(c.f(), "SpinEdit2")->value(), 4);
    QCOMPARE(c.f().state.dernier_numero_devis, dernierNumeroDevis);

    // The invoice is current, shown in the editor with its own lines, and
    // in the modify group with nothing paid yet.
    QCOMPARE(child<QTabWidget>(c.f(), "PageControl1")->currentWidget(), child<QWidget>(c.f(), "TabSheet6"));
    QCOMPARE(c.f().state.id_facture_devis, invoice);
    QCOMPARE(child<PickList>(c.f(), "ComboBox5")->selectedText(), QStringLiteral("Facture 7"));
    QCOMPARE(child<PickList>(c.f(), "ComboBox3")->selectedText(), QStringLiteral("Facture 7"));
    QCOMPARE(child<QLabel>(c.f(), "Label42")->text(), QStringLiteral("FACTURE"));
    // The convert button is hidden once the current document is an invoice.
    QVERIFY(child<QPushButton>(c.f(), "Button14")->isHidden());
    QCOMPARE(c.editorLines(), c.lineIds(invoice));
    QCOMPARE(c.editorLines().size(), 3);
    // The modify group shows the invoice's name and 0 paid.
    QCOMPARE(child<QLineEdit>(c.f(), "Edit15")->text(), QStringLiteral("Facture 7"));
    QCOMPARE(child<QLineEdit>(c.f(), "Edit19")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(c.f(), "Label41")->text(), QStringLiteral("FACTURE"));
}

void QuoteConversionTest::theNameProposedComesFromTheQuotes_data()
{
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("proposal");

    // Each row expects the first "devis" met as its own word to become "facture" in the matching
    // case: all small letters give small letters, all capitals give capitals and mixed case gives
    // "Facture". A sign or digit right after it still counts, but letters before it do not, so
    // then "Facture " is put in front of the whole name.
    QTest::newRow("number") << "Devis 12"
                            << "Facture 12";
    QTest::newRow("alone") << "Devis"
                           << "Facture";
    QTest::newRow("small letters") << "devis du 12 mars"
                                   << "facture du 12 mars";
    QTest::newRow("capitals") << "DEVIS 12"
                              << "FACTURE 12";
    QTest::newRow("mixed case") << "dEVis 12"
                                << "Facture 12";
    QTest::newRow("inside the name") << "Réf. devis 12"
                                     << "Réf. facture 12";
    QTest::newRow("next to a sign") << "Devis-12"
                                    << "Facture-12";
    QTest::newRow("next to a digit") << "Devis12"
                                     << "Facture12";
    QTest::newRow("first one only") << "Devis 12 suite au devis 9"
                                    << "Facture 12 suite au devis 9";
    QTest::newRow("within a word") << "Prédevis 3"
                                   << "Facture Prédevis 3";
    QTest::newRow("no Devis") << "Chantier Dupont"
                              << "Facture Chantier Dupont";
}

// The user takes the name proposed; one already used is shown again to be
// edited.
void QuoteConversionTest::theNameProposedComesFromTheQuotes()
{
    QFETCH(QString, quote);
    QFETCH(QString, proposal);

    // The quote is renamed before converting, so the proposal is built from the new name.
    Conversion c;
    c.app.db().exec(QStringLiteral("UPDATE facture_devis SET nom = :N WHERE id = :I"), { quote, c.quote });
    c.convert({ proposal });
    QCOMPARE(c.app.ui().textDefaults, QStringList { proposal });
    QCOMPARE(c.app.ui().messages, QStringList { created });
    QVERIFY(c.documentNamed(proposal) > 0);

    // Converted again, the proposal is taken. The dialog then shows the name
    // refused last, or the proposal after an empty one.
    c.app.ui().reset();
    const QString edited = proposal + QStringLiteral(" bis");
    // The proposal is now taken by the first invoice, " Chez autre " belongs to the other company,
    // the blank answer is empty, and only the edited name is new.
    c.convert({ proposal, QStringLiteral(" Chez autre "), QStringLiteral("  "), edited });
    // After a refused name the dialog shows it trimmed, so " Chez autre " comes back as "Chez
    // autre"; after the empty answer it falls back to the proposal.
    QCOMPARE(c.app.ui().textDefaults,
        (QStringList { proposal, proposal, QStringLiteral("Chez autre"), proposal }));
    QCOMPARE(c.app.ui().messages, (QStringList { nameTaken, nameTaken, emptyName, created }));
    // The invoice that ends up current is the one created under the edited name.
    QCOMPARE(c.f().state.id_facture_devis, c.documentNamed(edited));
}

void QuoteConversionTest::aQuoteWithoutLinesGivesAnInvoiceWithoutLines()
{
    Conversion c(false);
    c.convert({ QStringLiteral("Facture vide") });
    const int invoice = c.documentNamed(QStringLiteral("Facture vide"));
    QVERIFY(invoice > 0);
    QCOMPARE(c.lines(invoice), QStringList());
    QCOMPARE(c.count(QStringLiteral("ligne_facture_devis")), 0);
    QCOMPARE(c.app.ui().messages, QStringList { created });
    QCOMPARE(c.f().state.id_facture_devis, invoice);
    // No line widgets are shown for an invoice without lines.
    QCOMPARE(c.editorLines(), QList<int>());
}

void QuoteConversionTest::theNameIsAskedUntilItIsNewAndNotEmpty()
{
    Conversion c;
    // A blank name, the quote's own name, another company's document name,
    // then a new name.
    c.convert({ QStringLiteral("   "), QStringLiteral("Devis 7"), QStringLiteral(" Chez autre"),
        QStringLiteral("Facture 7") });
    // The quote's own name is taken just like another company's document name; only the new name
    // is accepted.
    QCOMPARE(c.app.ui().messages, (QStringList { emptyName, nameTaken, nameTaken, created }));
    // One prompt per answer: the dialog is asked again after each refusal.
    QCOMPARE(c.app.ui().textPrompts.size(), 4);
    // The quote, the other company's document and the new invoice make 3.
    QCOMPARE(c.count(QStringLiteral("facture_devis")), 3);
    QVERIFY(c.documentNamed(QStringLiteral("Facture 7")) > 0);
}

void QuoteConversionTest::cancellingWritesNothing_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("cancel at once") << QStringList { cancel } << QStringList();
    // An empty QString is typed as an empty answer, unlike the cancel marker, so it gives the
    // empty-name message before the cancel.
    QTest::newRow("empty, then cancel") << QStringList { QString(), cancel } << QStringList { emptyName };
    QTest::newRow("taken, then cancel")
        << QStringList { QStringLiteral("Devis 7"), cancel } << QStringList { nameTaken };
}

void QuoteConversionTest::cancellingWritesNothing()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);

    Conversion c;
    c.convert(answers);
    QCOMPARE(c.app.ui().messages, messages);
    QCOMPARE(c.app.ui().textPrompts.size(), answers.size());
    // The counts are as the fixture left them, so a cancel, even after a refused name, must write
    // nothing.
    QCOMPARE(c.count(QStringLiteral("facture_devis")), 2);
    QCOMPARE(c.count(QStringLiteral("ligne_facture_devis")), 3);
    // The form stays on the editor tab.
    QCOMPARE(child<QTabWidget>(c.f(), "PageControl1")->currentWidget(), child<QWidget>(c.f(), "TabSheet1"));
}

void QuoteConversionTest::convertingTwiceGivesTwoInvoices()
{
    Conversion c;
    const QStringList quoteLines = c.lines(c.quote);
    c.convert({ QStringLiteral("Facture A") });
    // The second time, the user is told and goes on.
    c.app.ui().confirmAnswers.enqueue(true);
    c.convert({ QStringLiteral("Facture B") });
    QCOMPARE(c.app.ui().messages, (QStringList { created, created }));
    // The question names number 4, the first invoice made from this quote.
    QCOMPARE(c.app.ui().questions,
        QStringList {
            QStringLiteral("Ce devis a déjà été facturé (facture n° 4). Créer une autre facture ?") });

    const int a = c.documentNamed(QStringLiteral("Facture A"));
    const int b = c.documentNamed(QStringLiteral("Facture B"));
    QVERIFY(a > 0 && b > a);
    QCOMPARE(c.lines(a), quoteLines);
    QCOMPARE(c.lines(b), quoteLines);
    QCOMPARE(c.lines(c.quote), quoteLines);
    // Three lines each for the quote and the two invoices.
    QCOMPARE(c.count(QStringLiteral("ligne_facture_devis")), 9);
    QCOMPARE(
        c.app.db().scalarInt(QStringLiteral("SELECT count(*) FROM facture_devis WHERE entreprise = :E AND "
                                            "est_devis = 0 AND numero IN (4, 5)"),
            { c.company }),
        2);
    QCOMPARE(c.documentNumber(a), 4);
    QCOMPARE(c.documentNumber(b), 5);
    // Two invoices move the invoice counter from 3 to 5; the others stay at 1 and 9.
    QCOMPARE(c.counters(), QStringLiteral("1|5|9"));
}

void QuoteConversionTest::aFailedCopyLeavesNoInvoice()
{
    Conversion c;
    // The last line copied is refused by the database.
    c.app.db().exec(
        QStringLiteral("CREATE TRIGGER refuse_copie BEFORE INSERT ON ligne_facture_devis "
                       "WHEN NEW.reference = 'C-3' BEGIN SELECT RAISE(ABORT, 'copie refusee'); END"));
    // The trigger aborts the insert of line C-3, the line of order 3.
    c.convert({ QStringLiteral("Facture 7") });
    QCOMPARE(c.app.ui().errors.size(), 1);
    // The trigger's message must reach the user through the error dialog.
    QVERIFY2(c.app.ui().errors.first().contains(QStringLiteral("copie refusee")),
        qPrintable(c.app.ui().errors.first()));
    // No invoice row and no partial lines remain, so the header and the lines already copied are
    // undone with the failed line.
    QCOMPARE(c.documentNamed(QStringLiteral("Facture 7")), 0);
    QCOMPARE(c.count(QStringLiteral("facture_devis")), 2);
    QCOMPARE(c.count(QStringLiteral("ligne_facture_devis")), 3);

    // The connection is usable again, outside any transaction.
    c.app.db().exec(QStringLiteral("DROP TRIGGER refuse_copie"));
    c.app.ui().reset();
    // After the rollback the name is free again, and the same conversion succeeds and copies every
    // line.
    c.convert({ QStringLiteral("Facture 7") });
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(c.lines(c.documentNamed(QStringLiteral("Facture 7"))), c.lines(c.quote));
}

void QuoteConversionTest::theMentionsAndLineDetailsAreCopied()
{
    Conversion c;
    // Mentions set on the quote only, to see which ones the invoice copies and which it works out
    // afresh.
    c.app.db().exec(QStringLiteral("UPDATE facture_devis SET date_echeance = '2023-05-05', date_livraison = "
                                   "'2023-04-01', nature = 'Mixte', tva_debits = 1 WHERE id = :I"),
        { c.quote });
    // Only the line of order 2 gets explicit details; the others keep their defaults.
    c.app.db().exec(
        QStringLiteral("UPDATE ligne_facture_devis SET quantite_milliemes = 2500, taux_tva = 550, "
                       "unite = 'HUR' WHERE facture_devis = :F AND ordre = 2"),
        { c.quote });
    c.convert({ QStringLiteral("Facture X") });
    const int invoice = c.documentNamed(QStringLiteral("Facture X"));

    const auto mentions = [&c](int document) {
        return c.app.db()
            .scalar(QStringLiteral("SELECT date_echeance||'|'||date_livraison||'|'||nature||'|'||tva_debits "
                                   "FROM facture_devis WHERE id = :I"),
                { document })
            .toString();
    };
    const auto lineDetails = [&c](int document) {
        return c.app.db().texts(QStringLiteral("SELECT quantite_milliemes||'|'||taux_tva||'|'||unite FROM "
                                               "ligne_facture_devis WHERE facture_devis = :F ORDER BY ordre"),
            { document });
    };
    // The due date follows the company's delay from today, not the quote's.
    const int delay = c.app.db().scalarInt(
        QStringLiteral("SELECT delai_paiement FROM entreprise WHERE id = :E"), { c.company });
    QCOMPARE(mentions(invoice),
        QDate::currentDate().addDays(delay).toString(Qt::ISODate) + QStringLiteral("|2023-04-01|Mixte|1"));
    // The defaults come out as 1000, 2000 and C62. For the first line, quantity 1 gives 1000
    // thousandths, and for the third, quantity 1000000 gives 1000000000.
    QCOMPARE(lineDetails(invoice),
        (QStringList { QStringLiteral("1000|2000|C62"), QStringLiteral("2500|550|HUR"),
            QStringLiteral("1000000000|2000|C62") }));
}

QTEST_MAIN(QuoteConversionTest)
#include "test_quote_conversion.moc"
