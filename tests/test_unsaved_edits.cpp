/*
 * Checks when the workspace asks "Enregistrer les modifications ?" before leaving edited line
 * rows, and what each answer does. Workspace sets up a company with two quotes and one stored line
 * on A, installs a converter script that copies the rendered page into the PDF, opens the editor
 * and clears what the UI recorded. act reproduces one user action at a Place. Each test queues an
 * answer in the fixture UI, acts, and then compares the recorded questions and messages, the
 * stored reference, the document being edited, the shown row, whether the window is open, and the
 * PDF's contents.
 */
#include "AppFixture.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "output/DocumentPage.h"
#include "output/PdfStore.h"
#include "workspace/FollowUpModel.h"
#include "workspace/FollowUpTab.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
// Compared with what the fixture UI records, so it must match the asked question word for word.
const QString question = QStringLiteral("Enregistrer les modifications ?");
const QString storedReference = QStringLiteral("stored-ref");
const QString typedReference = QStringLiteral("typed-ref");

// The ways the rows' edits could be lost or left out.
enum class Place { EditorChooser, DocumentsChooser, SearchHit, FollowUp, Conversion, Close, Pdf };

// Two quotes of the company Acme, "A" with one line and "B", the workspace
// opened on the editor, which shows A. A quote's PDF asks no question of its
// own. The converter copies the page it is given into the PDF, so that the
// PDF tells which lines were rendered.
struct Workspace {
    AppFixture app;
    // Ids filled in by the constructor; line is the id of A's only line and names its row widgets.
    int company = 0;
    int first = 0;
    int second = 0;
    int line = 0;

    Workspace()
    {
        installConverter(app.dir());
        const QString script = app.dir() + QStringLiteral("html2pdf/lance.sh");
        // The script copies the HTML page into facture.pdf, so the PDF's bytes contain whichever
        // references were rendered.
        writeFile(script,
            "#!/bin/bash\nhere=\"$(dirname \"$0\")\"\n"
            "cp \"$here/facture_devis.html\" \"$here/facture.pdf\"\n");
        // The script needs the owner's execute bit to be run.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        company = app.addCompany(QStringLiteral("Acme"));
        first = addQuote(QStringLiteral("A"));
        second = addQuote(QStringLiteral("B"));
        app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, quantite, "
                                     "prix_unitaire, ordre) VALUES (:F, :R, 1, 100, 1)"),
            { first, storedReference });
        // A's line is the only row in the table, so max(id) is its id.
        line = app.db().scalarInt(QStringLiteral("SELECT max(id) FROM ligne_facture_devis"));
        app.open(QStringLiteral("Acme"));
        child<QTabWidget>(f(), "PageControl1")->setCurrentWidget(child<QWidget>(f(), "TabSheet6"));
        // Clears what opening recorded, so each test sees only the questions and messages its own
        // action causes.
        app.ui().reset();
    }

    int addQuote(const QString &nom)
    {
        app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, date_, numero) "
                                     "VALUES (:N, 1, :E, '2023-04-05', 1)"),
            { nom, company });
        // The name lookup works because every quote added here has a distinct name.
        return app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
    }

    TForm2 &f() { return app.form2(); }

    template <typename T> T *field(const char *prefix)
    {
        // Row widgets are named by a prefix plus the line id inside lineArea; the result is null
        // when the row is not shown, which the tests read as an empty shown text.
        return child<QWidget>(f(), "lineArea")->findChild<T *>(QLatin1String(prefix) + QString::number(line));
    }
    Memo *reference() { return field<Memo>("reference_"); }
    QLineEdit *quantiteDecimale() { return field<QLineEdit>("quantite_decimale_"); }

    QString stored()
    {
        return app.db()
            .scalar(QStringLiteral("SELECT reference FROM ligne_facture_devis WHERE id = :I"), { line })
            .toString();
    }

    QString current()
    {
        return app.db()
            .scalar(
                QStringLiteral("SELECT nom FROM facture_devis WHERE id = :I"), { f().state.id_facture_devis })
            .toString();
    }

    // Only A is ever turned into a PDF, so its path tells whether one was made.
    QString pdf() { return pdfPath(app.dir(), first); }

    // Does what the user does at the place; a change of document goes to B.
    void act(Place place)
    {
        // QComboBox emits activated only on user interaction, so the signal is emitted by hand
        // after setting the index.
        const auto choose = [](QComboBox *chooser) {
            chooser->setCurrentIndex(chooser->findText(QStringLiteral("B")));
            emit chooser->activated(chooser->currentIndex());
        };
        switch (place) {
        case Place::EditorChooser:
            choose(child<PickList>(f(), "ComboBox5"));
            break;
        case Place::DocumentsChooser:
            choose(child<PickList>(f(), "ComboBox3"));
            break;
        case Place::SearchHit:
            child<QLineEdit>(f(), "Edit14")->setText(QStringLiteral("B"));
            QTest::mouseClick(child<QPushButton>(f(), "Button7"), Qt::LeftButton);
            // The search must find B alone; selecting row 0 then opens it.
            QCOMPARE(child<QListWidget>(f(), "ListBox2")->count(), 1);
            child<QListWidget>(f(), "ListBox2")->setCurrentRow(0);
            break;
        case Place::FollowUp: {
            child<FollowUpTab>(f(), "TabSheetSuivi")->refresh();
            int row = 0;
            // Finds B's row in the follow-up model and double-clicks it as the table would.
            while (static_cast<FollowUpModel *>(child<QTableView>(f(), "TableSuivi")->model())->row(row).nom
                != QStringLiteral("B"))
                ++row;
            emit child<QTableView>(f(), "TableSuivi")
                ->doubleClicked(static_cast<FollowUpModel *>(child<QTableView>(f(), "TableSuivi")->model())
                                    ->index(row, 0));
            break;
        }
        case Place::Conversion:
            // The conversion asks for the new invoice's name; the queued answer becomes "Facture
            // A", the document expected afterwards.
            app.ui().textAnswers.enqueue(QStringLiteral("Facture A"));
            QTest::mouseClick(child<QPushButton>(f(), "Button14"), Qt::LeftButton);
            break;
        case Place::Close:
            f().close();
            break;
        case Place::Pdf:
            QTest::mouseClick(child<QPushButton>(f(), "Button18"), Qt::LeftButton);
            break;
        }
    }
};
} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Platform::Answer)

class UnsavedEditsTest : public QObject {
    Q_OBJECT
private slots:
    void eachAnswerAtEachPlace_data();
    void eachAnswerAtEachPlace();
    void noEditAsksNothing_data();
    void noEditAsksNothing();
    void aRefusedSaveStays_data();
    void aRefusedSaveStays();
    void eInvoiceExportAsksFirst();
};

void UnsavedEditsTest::eachAnswerAtEachPlace_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<Platform::Answer>("answer");
    QTest::addColumn<QString>("stored"); // the line's reference afterwards
    QTest::addColumn<QString>("current"); // the document edited afterwards
    QTest::addColumn<QString>("shown"); // in the line's row; empty when it is not shown
    QTest::addColumn<bool>("open"); // the workspace window
    QTest::addColumn<QString>("pdf"); // the reference the PDF was made with; empty: no PDF

    using A = Platform::Answer;
    // An empty string means no row shown or no PDF made.
    const QString none;
    const struct {
        const char *name;
        Place place;
    } changes[]
        = { { "editor chooser", Place::EditorChooser }, { "documents chooser", Place::DocumentsChooser },
              { "search hit", Place::SearchHit }, { "follow-up", Place::FollowUp } };
    // Every change of document gives three rows: Oui saves the typed reference and moves to B, Non
    // drops it and moves, and Annuler stays on A with the typed text still shown.
    for (const auto &change : changes) {
        const QByteArray name = change.name;
        QTest::newRow(name + ", Oui")
            << change.place << A::Yes << typedReference << "B" << none << true << none;
        QTest::newRow(name + ", Non")
            << change.place << A::No << storedReference << "B" << none << true << none;
        QTest::newRow(name + ", Annuler")
            << change.place << A::Cancel << storedReference << "A" << typedReference << true << none;
    }
    // The invoice made from the quote copies its stored lines.
    QTest::newRow("conversion, Oui") << Place::Conversion << A::Yes << typedReference << "Facture A" << none
                                     << true << none;
    QTest::newRow("conversion, Non") << Place::Conversion << A::No << storedReference << "Facture A" << none
                                     << true << none;
    QTest::newRow("conversion, Annuler")
        << Place::Conversion << A::Cancel << storedReference << "A" << typedReference << true << none;
    // Oui and Non close the window; the row keeps what was saved or restored. Annuler keeps the
    // window open with the typed text.
    QTest::newRow("close, Oui") << Place::Close << A::Yes << typedReference << "A" << typedReference << false
                                << none;
    QTest::newRow("close, Non") << Place::Close << A::No << storedReference << "A" << storedReference << false
                                << none;
    QTest::newRow("close, Annuler") << Place::Close << A::Cancel << storedReference << "A" << typedReference
                                    << true << none;
    // Oui saves first, so the PDF shows the typed reference. Non renders the stored one and resets
    // the row. Annuler makes no PDF.
    QTest::newRow("PDF, Oui") << Place::Pdf << A::Yes << typedReference << "A" << typedReference << true
                              << typedReference;
    QTest::newRow("PDF, Non") << Place::Pdf << A::No << storedReference << "A" << storedReference << true
                              << storedReference;
    QTest::newRow("PDF, Annuler") << Place::Pdf << A::Cancel << storedReference << "A" << typedReference
                                  << true << none;
}

void UnsavedEditsTest::eachAnswerAtEachPlace()
{
    QFETCH(Place, place);
    QFETCH(Platform::Answer, answer);
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    QFETCH(bool, open);
    QFETCH(QString, pdf);

    Workspace w;
    w.reference()->setText(typedReference);
    // Consumed by the yes/no/cancel question that act should trigger.
    w.app.ui().yesNoCancelAnswers.enqueue(answer);
    w.act(place);

    // Exactly one question must be asked, even where the action would also ask one of its own.
    QCOMPARE(w.app.ui().questions, QStringList { question });
    // Only a conversion that goes ahead reports "Facture créée !".
    const bool converted = place == Place::Conversion && answer != Platform::Answer::Cancel;
    QCOMPARE(
        w.app.ui().messages, converted ? QStringList { QStringLiteral("Facture créée !") } : QStringList());
    // The new invoice copies the stored lines, so its reference must equal what is stored after
    // the answer.
    if (converted)
        QCOMPARE(
            w.app.db()
                .scalar(QStringLiteral("SELECT l.reference FROM ligne_facture_devis l JOIN facture_devis d "
                                       "ON d.id = l.facture_devis WHERE d.nom = 'Facture A'"))
                .toString(),
            stored);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.stored(), stored);
    QCOMPARE(w.current(), current);
    // The editor's chooser must follow the document actually being edited.
    QCOMPARE(child<PickList>(w.f(), "ComboBox5")->selectedText(), current);
    if (answer == Platform::Answer::Cancel)
        QCOMPARE(child<PickList>(w.f(), "ComboBox3")->selectedText(), QStringLiteral("A"));
    // reference() is null when A's row is not shown, which gives the empty expected text.
    QCOMPARE(w.reference() ? w.reference()->text() : QString(), shown);
    QCOMPARE(w.f().isVisible(), open);
    if (pdf.isEmpty()) {
        QVERIFY(!QFileInfo::exists(w.pdf()));
        QCOMPARE(w.app.ui().opened, QStringList());
    } else {
        const QByteArray made = readFile(w.pdf());
        QVERIFY2(made.contains(pdf.toUtf8()), made.constData());
        // The other reference must be absent, so the PDF renders one set of lines and not a mix of
        // both.
        QVERIFY(!made.contains((pdf == typedReference ? storedReference : typedReference).toUtf8()));
        // The made PDF is also the one shown to the user.
        QCOMPARE(w.app.ui().opened, QStringList { w.pdf() });
    }
}

void UnsavedEditsTest::noEditAsksNothing_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("current");
    QTest::newRow("editor chooser") << Place::EditorChooser << "B";
    QTest::newRow("documents chooser") << Place::DocumentsChooser << "B";
    QTest::newRow("search hit") << Place::SearchHit << "B";
    QTest::newRow("follow-up") << Place::FollowUp << "B";
    QTest::newRow("close") << Place::Close << "A";
    QTest::newRow("PDF") << Place::Pdf << "A";
}

// A value typed and then typed back is no edit.
void UnsavedEditsTest::noEditAsksNothing()
{
    QFETCH(Place, place);
    QFETCH(QString, current);

    Workspace w;
    w.reference()->setText(typedReference);
    w.reference()->setText(storedReference);
    // The line was stored with quantity 1, so typing 2 and then 1 restores it and counts as no
    // edit.
    w.quantiteDecimale()->setText(QStringLiteral("2"));
    w.quantiteDecimale()->setText(QStringLiteral("1"));
    w.act(place);

    QCOMPARE(w.app.ui().questions, QStringList());
    QCOMPARE(w.current(), current);
    // Without an edit, closing closes and the PDF is made without any question.
    QCOMPARE(w.f().isVisible(), place != Place::Close);
    QCOMPARE(QFileInfo::exists(w.pdf()), place == Place::Pdf);
}

void UnsavedEditsTest::aRefusedSaveStays_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // "deux" fails the quantity's parse, and the save is refused with the message below.
    const QString quantity = QStringLiteral("quantite_decimale_");
    const QString refused
        = QStringLiteral("La quantité « deux » n'est pas un nombre d'au plus trois décimales !");
    QTest::newRow("editor chooser") << Place::EditorChooser << quantity << "deux" << refused;
    QTest::newRow("documents chooser") << Place::DocumentsChooser << quantity << "deux" << refused;
    QTest::newRow("search hit") << Place::SearchHit << quantity << "deux" << refused;
    QTest::newRow("follow-up") << Place::FollowUp << quantity << "deux" << refused;
    QTest::newRow("close") << Place::Close << quantity << "deux" << refused;
    QTest::newRow("PDF") << Place::Pdf << quantity << "deux" << refused;
    // Saved as 0, which is not the price shown.
    QTest::newRow("PDF, price in letters")
        << Place::Pdf << QStringLiteral("prix_unitaire_") << "dix" << QStringLiteral("Prix incorrect");
}

// Oui saves as "Enregistrer" does; a line it refuses keeps the user where
// the line can be put right.
void UnsavedEditsTest::aRefusedSaveStays()
{
    QFETCH(Place, place);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    Workspace w;
    // qPrintable's temporary buffer lives until the end of the full expression, so field can read
    // it.
    w.field<QLineEdit>(qPrintable(field))->setText(typed);
    w.app.ui().yesNoCancelAnswers.enqueue(Platform::Answer::Yes);
    w.act(place);

    QCOMPARE(w.app.ui().questions, QStringList { question });
    QCOMPARE(w.app.ui().messages, QStringList { message });
    // After a refused save, the user stays on A with the window open and no PDF made.
    QCOMPARE(w.current(), QStringLiteral("A"));
    QCOMPARE(child<PickList>(w.f(), "ComboBox5")->selectedText(), QStringLiteral("A"));
    QVERIFY(w.f().isVisible());
    QVERIFY(!QFileInfo::exists(w.pdf()));
}

// The export renders the stored lines too: Annuler stops it before anything
// is shown.
void UnsavedEditsTest::eInvoiceExportAsksFirst()
{
    Workspace w;
    // Setting est_devis to 0 makes A an invoice, which the e-invoice export needs.
    w.app.db().exec(QStringLiteral("UPDATE facture_devis SET est_devis = 0 WHERE id = :I"), { w.first });
    w.reference()->setText(typedReference);
    w.app.ui().yesNoCancelAnswers.enqueue(Platform::Answer::Cancel);
    QTest::mouseClick(child<QPushButton>(w.f(), "exportEInvoiceButton"), Qt::LeftButton);
    QCOMPARE(w.app.ui().questions, QStringList { question });
    QCOMPARE(w.app.ui().messages, QStringList());
    // No file dialog has been opened, so Annuler stopped the export before it asked where to save.
    QCOMPARE(w.app.ui().fileDialogs.size(), 0);
    QCOMPARE(w.stored(), storedReference);
}

// Builds a main that runs every slot of UnsavedEditsTest; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(UnsavedEditsTest)
#include "test_unsaved_edits.moc"
