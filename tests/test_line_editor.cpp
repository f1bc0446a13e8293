/*
 * Drives the document window's line editor tab through the Editor fixture, which writes one
 * company, its documents and their lines straight into the database, opens the company on that tab
 * and reads back both the row widgets and the stored columns. Each row is a frame named ligne_<id>
 * in lineArea, its fields named by a prefix plus the same id, so every lookup starts from a line
 * id. Saving, adding, deleting and switching documents rebuild the rows from the database, so
 * after them a row shows what was stored, not what was typed. Other tests compare the geometry
 * scaled by screen resolution, and the live totals against the page rendered from the saved lines.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "domain/Amounts.h"
#include "main/gui/Controls.h"
#include "output/DocumentPage.h"
#include "storage/Conversions.h"
#include "workspace/LineEditorTab.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <QRegularExpression>

#include <algorithm>

namespace {
// One company whose documents the editor tab shows.
struct Editor {
    AppFixture app;
    int company = 0;

    Editor() { company = app.addCompany(QStringLiteral("Acme")); }

    TForm2 &f() { return app.form2(); }

    // Every document gets number 1 and the same date; its id is found by name, so names must
    // differ within a test.
    int addDocument(const QString &nom, bool devis = false)
    {
        app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, date_, numero) "
                                     "VALUES (:N, :D, :E, '2023-04-05', 1)"),
            { nom, devis ? 1 : 0, company });
        return app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
    }

    // QVariant arguments let a test store NULL for quantity, price or order; max(id) is the line
    // just inserted.
    int addLine(int document, const QString &reference, const QVariant &quantite, const QVariant &prix,
        const QVariant &ordre, const QString &description = QString())
    {
        app.db().exec(
            QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                           "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
            { document, reference, description, quantite, prix, ordre });
        return app.db().scalarInt(QStringLiteral("SELECT max(id) FROM ligne_facture_devis"));
    }

    // Opens the company on the editor tab; its activation loads the first
    // document in name order.
    void open()
    {
        app.open(QStringLiteral("Acme"));
        child<QTabWidget>(f(), "PageControl1")->setCurrentWidget(child<QWidget>(f(), "TabSheet6"));
        // Drops what opening recorded, so each test compares only its own messages and questions.
        app.ui().reset();
    }

    // Makes a document current as the editor's chooser does, without the list.
    void show(int document)
    {
        f().state.id_facture_devis = document;
        // The rebuild reads state.id_facture_devis, which is why the id is set first.
        child<LineEditorTab>(f(), "TabSheet6")->refresh();
    }

    QFrame *row(int line)
    {
        // Only direct children of lineArea count, and null comes back when the line has no row,
        // which tests use to check that a row is gone.
        return child<QWidget>(f(), "lineArea")
            ->findChild<QFrame *>(QStringLiteral("ligne_%1").arg(line), Qt::FindDirectChildrenOnly);
    }

    template <typename T> T *field(const char *prefix, int line)
    {
        // Null when the row is absent, so field lookups on a vanished line give null instead of
        // failing.
        QFrame *container = row(line);
        if (!container)
            return nullptr;
        return container->findChild<T *>(QLatin1String(prefix) + QString::number(line));
    }

    Memo *reference(int line) { return field<Memo>("reference_", line); }
    Memo *description(int line) { return field<Memo>("description_", line); }
    QSpinBox *quantite(int line) { return field<QSpinBox>("quantite_", line); }
    QLineEdit *prix(int line) { return field<QLineEdit>("prix_unitaire_", line); }
    QSpinBox *ordre(int line) { return field<QSpinBox>("ordre_", line); }
    QLineEdit *quantiteDecimale(int line) { return field<QLineEdit>("quantite_decimale_", line); }
    QComboBox *taux(int line) { return field<QComboBox>("taux_tva_", line); }
    QComboBox *unite(int line) { return field<QComboBox>("unite_", line); }
    QLabel *montant(int line) { return field<QLabel>("montant_", line); }

    // The line ids of the rows, top to bottom.
    QList<int> rows()
    {
        QList<QFrame *> frames;
        // Children keep creation order, not screen order, so the frames are sorted by their y
        // position.
        for (QObject *child : child<QWidget>(f(), "lineArea")->children()) {
            if (child->objectName().startsWith(QLatin1String("ligne_")))
                frames.append(static_cast<QFrame *>(child));
        }
        std::sort(frames.begin(), frames.end(), [](QFrame *a, QFrame *b) { return a->y() < b->y(); });
        QList<int> ids;
        // Each frame's tag property holds its line id.
        for (QFrame *frame : frames)
            ids.append(frame->property("tag").toInt());
        return ids;
    }

    QVariant stored(int line, const char *column)
    {
        // The column name is pasted into the SQL; an invalid QVariant comes back when the line no
        // longer exists.
        return app.db().scalar(
            QStringLiteral("SELECT %1 FROM ligne_facture_devis WHERE id = :I").arg(QLatin1String(column)),
            { line });
    }

    int lineCount(int document)
    {
        return app.db().scalarInt(
            QStringLiteral("SELECT count(*) FROM ligne_facture_devis WHERE facture_devis = :F"),
            { document });
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void save() { click(child<QPushButton>(f(), "Button13")); }

    // Right-clicks a row's container and picks "Supprimer".
    void deleteRow(int line)
    {
        // Emitting the signal, as a right-click would, makes this row the one that the menu's
        // action deletes.
        emit row(line)->customContextMenuRequested(QPoint(2, 2));
        // The popup is closed and its action triggered directly, as a click on "Supprimer" would.
        child<QMenu>(f(), "PopupMenu1")->hide();
        child<QAction>(f(), "Supprimer1")->trigger();
    }
};

// Writes into a count field as the user types, without the field's checks.
void typeCount(QSpinBox *spin, const QString &text)
{
    // The inner line edit takes any text; setValue would clamp first, here the raw text reaches
    // the save.
    spin->findChild<QLineEdit *>()->setText(text);
}
} // namespace

class LineEditorTest : public QObject {
    Q_OBJECT
private slots:
    void rowsShowTheStoredLinesInOrder();
    void aDocumentWithoutLinesShowsOnlyTheHeader();
    void countsAreClampedAndSavedAsShown_data();
    void countsAreClampedAndSavedAsShown();
    void pricesAreSavedInCents_data();
    void pricesAreSavedInCents();
    void aLineAddedSinceTheRebuildIsNotSavedButTheOthersAre();
    void addingALineSavesFirstAndListsTheNewLineFirst();
    void deletingALineDropsUnsavedEdits();
    void choosingADocumentShowsItsLinesAndType();
    void deletingTheDocument();
    void rowGeometryFollowsTheScreenResolution_data();
    void rowGeometryFollowsTheScreenResolution();
    void decimalQuantities_data();
    void decimalQuantities();
    void theHiddenCountFollowsTheQuantityTyped_data();
    void theHiddenCountFollowsTheQuantityTyped();
    void rateAndUnitAreSavedAsCodes();
    void liveTotalsAreThoseOfThePage_data();
    void liveTotalsAreThoseOfThePage();
    void anUnreadableLineShowsNoFigure_data();
    void anUnreadableLineShowsNoFigure();
};

void LineEditorTest::rowsShowTheStoredLinesInOrder()
{
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    // Lines are inserted out of order, so the shown order must come from ordre and not from
    // insertion.
    const int third = e.addLine(doc, QStringLiteral("C"), 3, 5, 2);
    // CR LF inside a reference and a description must come back unchanged.
    const int first
        = e.addLine(doc, QStringLiteral("A\r\nsuite"), 1, 1999, 1, QStringLiteral("Desc A\r\nligne 2"));
    const int equalA = e.addLine(doc, QStringLiteral("D"), 4, 1200, 5);
    const int equalB = e.addLine(doc, QStringLiteral("E"), 5, 1250, 5);
    // NULL quantity, price and order: the row must still be built.
    const int noOrder = e.addLine(doc, QStringLiteral("B"), QVariant(), QVariant(), QVariant());
    e.open();
    e.show(doc);

    // Lines without an order first; equal orders keep the database's order.
    QCOMPARE(e.rows(), (QList<int> { noOrder, first, third, equalA, equalB }));

    QCOMPARE(e.reference(first)->text(), QStringLiteral("A\r\nsuite"));
    QCOMPARE(e.description(first)->text(), QStringLiteral("Desc A\r\nligne 2"));
    QCOMPARE(e.quantite(first)->value(), 1);
    // Cents shown with a comma and no trailing zero: 1999 gives 19,99, 5 gives 0,05, 1200 gives 12
    // and 1250 gives 12,5.
    QCOMPARE(e.prix(first)->text(), QStringLiteral("19,99"));
    QCOMPARE(e.ordre(first)->value(), 1);
    QCOMPARE(e.prix(third)->text(), QStringLiteral("0,05"));
    QCOMPARE(e.prix(equalA)->text(), QStringLiteral("12"));
    QCOMPARE(e.prix(equalB)->text(), QStringLiteral("12,5"));
    QCOMPARE(e.reference(noOrder)->text(), QStringLiteral("B"));
    QCOMPARE(e.description(noOrder)->text(), QString());
    // A NULL quantity and a NULL order show the spin boxes' least value 1, and a NULL price shows
    // 0.
    QCOMPARE(e.quantite(noOrder)->value(), 1);
    QCOMPARE(e.prix(noOrder)->text(), QStringLiteral("0"));
    QCOMPARE(e.ordre(noOrder)->value(), 1);

    QFrame *container = e.row(first);
    QCOMPARE(container->property("tag").toInt(), first);
    // Right-clicks on the frame open the custom menu used by deleteRow.
    QCOMPARE(container->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(container->isVisible());
    Memo *memo = e.reference(first);
    // A reference never wraps, so long text scrolls both ways instead.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(memo->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    QVERIFY(memo->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    // A description wraps: a long one shows whole, line after line.
    QCOMPARE(e.description(first)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(e.description(first)->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    // Counts range from 1 to 1000000.
    QCOMPARE(e.quantite(first)->minimum(), 1);
    QCOMPARE(e.ordre(first)->maximum(), 1000000);

    // The rows fit in the line area, which scrolls.
    QCOMPARE(child<QWidget>(e.f(), "lineArea")->height(), 50 + 5 * 75);
    // At least the 881-pixel row width; wider when the viewport has more room.
    QVERIFY(child<QWidget>(e.f(), "lineArea")->width() >= 881);
    QCOMPARE(child<QScrollArea>(e.f(), "ScrollBox1")->widget(), child<QWidget>(e.f(), "lineArea"));

    // Saving untouched rows keeps every value.
    e.save();
    // Nothing in the untouched rows is refused.
    QCOMPARE(e.app.ui().messages, QStringList());
    QCOMPARE(e.stored(first, "reference").toString(), QStringLiteral("A\r\nsuite"));
    QCOMPARE(e.stored(first, "description").toString(), QStringLiteral("Desc A\r\nligne 2"));
    QCOMPARE(e.stored(first, "prix_unitaire").toInt(), 1999);
    QCOMPARE(e.stored(equalB, "prix_unitaire").toInt(), 1250);
    QCOMPARE(e.stored(third, "ordre").toInt(), 2);
    // The line without an order now holds 1, after the older line of order 1.
    QCOMPARE(e.stored(noOrder, "ordre").toInt(), 1);
    // Once saved, the rebuild shows the former NULL line after the older line of order 1.
    QCOMPARE(e.rows(), (QList<int> { first, noOrder, third, equalA, equalB }));
}

void LineEditorTest::aDocumentWithoutLinesShowsOnlyTheHeader()
{
    Editor e;
    const int full = e.addDocument(QStringLiteral("A"));
    const int empty = e.addDocument(QStringLiteral("B"));
    const int line = e.addLine(full, QStringLiteral("x"), 1, 100, 1);
    e.open();
    e.show(full);
    QCOMPARE(e.rows(), QList<int> { line });

    e.show(empty);
    QCOMPARE(e.rows(), QList<int>());
    QVERIFY(!e.row(line));
    // The column header Panel3 stays inside lineArea even with no line under it.
    QVERIFY(e.f().findChild<QFrame *>(QStringLiteral("Panel3")));
    QCOMPARE(child<QFrame>(e.f(), "Panel3")->parentWidget(), child<QWidget>(e.f(), "lineArea"));
    // Only the header's 50 pixels remain.
    QCOMPARE(child<QWidget>(e.f(), "lineArea")->height(), 50);

    // A second rebuild of the same document gives one row per line, never two.
    e.show(full);
    e.show(full);
    QCOMPARE(e.rows(), QList<int> { line });
    // Counting the quantity fields by name proves the earlier row was removed, not just hidden.
    QCOMPARE(child<QWidget>(e.f(), "lineArea")
                 ->findChildren<QSpinBox *>(QStringLiteral("quantite_%1").arg(line))
                 .size(),
        1);
}

void LineEditorTest::countsAreClampedAndSavedAsShown_data()
{
    // The same value is stored as both the quantity and the order, so one row checks both spin
    // boxes.
    QTest::addColumn<QVariant>("storedValue");
    QTest::addColumn<QString>("typed"); // empty: left as shown
    QTest::addColumn<int>("expected");

    QTest::newRow("zero shows 1") << QVariant(0) << QString() << 1;
    // 2000000 is clamped to the range's top, 1000000.
    QTest::newRow("above the range shows 1000000") << QVariant(2000000) << QString() << 1000000;
    QTest::newRow("nothing shows 1") << QVariant() << QString() << 1;
    QTest::newRow("in range") << QVariant(42) << QString() << 42;
    QTest::newRow("typed above the range") << QVariant(3) << QStringLiteral("2000000") << 1000000;
    // A blank typed count is saved as 1, the least value.
    QTest::newRow("typed blank reads 1") << QVariant(3) << QStringLiteral(" ") << 1;
    QTest::newRow("typed in range") << QVariant(3) << QStringLiteral("17") << 17;
}

void LineEditorTest::countsAreClampedAndSavedAsShown()
{
    QFETCH(QVariant, storedValue);
    QFETCH(QString, typed);
    QFETCH(int, expected);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int line = e.addLine(doc, QStringLiteral("x"), storedValue, 100, storedValue);
    e.open();
    e.show(doc);
    // An empty typed value means no typing: the shown values are checked before the save.
    if (typed.isEmpty()) {
        QCOMPARE(e.quantite(line)->value(), expected);
        QCOMPARE(e.ordre(line)->value(), expected);
    } else {
        typeCount(e.quantite(line), typed);
        typeCount(e.ordre(line), typed);
    }

    // The stored value equals the clamped one, with no message.
    e.save();
    QCOMPARE(e.app.ui().messages, QStringList());
    QCOMPARE(e.stored(line, "quantite").toInt(), expected);
    QCOMPARE(e.stored(line, "ordre").toInt(), expected);
    // After the rebuild, the field shows what was stored.
    QCOMPARE(e.quantite(line)->value(), expected);
}

void LineEditorTest::pricesAreSavedInCents_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("storedCents");
    QTest::addColumn<bool>("lineSaved");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("point") << QStringLiteral("19.99") << 1999 << true << QStringList();
    QTest::newRow("comma") << QStringLiteral("19,99") << 1999 << true << QStringList();
    // The third decimal is cut, not rounded: 19,999 gives 1999 cents.
    QTest::newRow("three decimals cut") << QStringLiteral("19,999") << 1999 << true << QStringList();
    QTest::newRow("whole") << QStringLiteral("12") << 1200 << true << QStringList();
    // An empty or unreadable price gives "Prix incorrect" but the line is still saved, with a
    // price of 0.
    QTest::newRow("empty") << QString() << 0 << true << QStringList { QStringLiteral("Prix incorrect") };
    QTest::newRow("not a number") << QStringLiteral("abc") << 0 << true
                                  << QStringList { QStringLiteral("Prix incorrect") };
    // With no whole part, the whole line is refused: its price stays the original 500 cents and
    // its other edits are not stored.
    QTest::newRow("empty whole part") << QStringLiteral(
        ",5") << 500 << false << QStringList { QStringLiteral("Les champs ne sont pas bien remplis !") };
}

void LineEditorTest::pricesAreSavedInCents()
{
    QFETCH(QString, typed);
    QFETCH(int, storedCents);
    QFETCH(bool, lineSaved);
    QFETCH(QStringList, messages);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    // Lines on both sides of the edited one show that the others are saved whatever happens to it.
    const int before = e.addLine(doc, QStringLiteral("avant"), 1, 100, 1);
    const int edited = e.addLine(doc, QStringLiteral("ref"), 2, 500, 2);
    const int after = e.addLine(doc, QStringLiteral("après"), 3, 300, 3);
    e.open();
    e.show(doc);
    e.reference(before)->setText(QStringLiteral("avant modifié"));
    e.reference(edited)->setText(QStringLiteral("ref modifiée"));
    e.quantite(edited)->setValue(9);
    e.prix(edited)->setText(typed);
    e.reference(after)->setText(QStringLiteral("après modifié"));

    e.save();
    // The exact messages, in order, and no others.
    QCOMPARE(e.app.ui().messages, messages);
    QCOMPARE(e.stored(edited, "prix_unitaire").toInt(), storedCents);
    QCOMPARE(e.stored(edited, "reference").toString(),
        lineSaved ? QStringLiteral("ref modifiée") : QStringLiteral("ref"));
    QCOMPARE(e.stored(edited, "quantite").toInt(), lineSaved ? 9 : 2);
    // The rebuild shows what the database holds.
    QCOMPARE(e.reference(edited)->text(), e.stored(edited, "reference").toString());
    QCOMPARE(e.quantite(edited)->value(), e.stored(edited, "quantite").toInt());
    // entryCentsText formats the stored cents as the price field shows them.
    QCOMPARE(e.prix(edited)->text(), entryCentsText(storedCents));

    // The other lines are saved whatever happens to this one.
    QCOMPARE(e.stored(before, "reference").toString(), QStringLiteral("avant modifié"));
    QCOMPARE(e.stored(after, "reference").toString(), QStringLiteral("après modifié"));
    QCOMPARE(e.app.ui().errors, QStringList());
}

void LineEditorTest::aLineAddedSinceTheRebuildIsNotSavedButTheOthersAre()
{
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int shown = e.addLine(doc, QStringLiteral("vu"), 1, 100, 2);
    e.open();
    e.show(doc);
    // Added in the database after the rebuild, so no row shows it yet.
    const int unseen = e.addLine(doc, QStringLiteral("pas vu"), 4, 400, 1);
    e.reference(shown)->setText(QStringLiteral("vu modifié"));

    e.save();
    // The save reports the unfilled fields, yet it still stores the edit of the shown line and
    // leaves the unseen one as inserted.
    QCOMPARE(e.app.ui().messages, QStringList { QStringLiteral("Les champs ne sont pas bien remplis !") });
    QCOMPARE(e.stored(shown, "reference").toString(), QStringLiteral("vu modifié"));
    QCOMPARE(e.stored(unseen, "reference").toString(), QStringLiteral("pas vu"));
    QCOMPARE(e.stored(unseen, "quantite").toInt(), 4);
    // The rebuild now lists the unseen line first, its order 1 before order 2.
    QCOMPARE(e.rows(), (QList<int> { unseen, shown }));
}

void LineEditorTest::addingALineSavesFirstAndListsTheNewLineFirst()
{
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int one = e.addLine(doc, QStringLiteral("un"), 1, 100, 1);
    const int two = e.addLine(doc, QStringLiteral("deux"), 2, 200, 2);
    e.open();
    e.show(doc);
    e.reference(two)->setText(QStringLiteral("deux modifié"));

    // Button12 saves the pending edits, then adds one line.
    e.click(child<QPushButton>(e.f(), "Button12"));
    QCOMPARE(e.app.ui().messages, QStringList());
    QCOMPARE(e.stored(two, "reference").toString(), QStringLiteral("deux modifié"));
    QCOMPARE(e.lineCount(doc), 3);
    const int added = e.app.db().scalarInt(QStringLiteral("SELECT max(id) FROM ligne_facture_devis"));
    // The new line has no order, which lists it first.
    QVERIFY(e.stored(added, "ordre").isNull());
    QCOMPARE(e.rows(), (QList<int> { added, one, two }));
    QCOMPARE(e.reference(added)->text(), QString());
    QCOMPARE(e.description(added)->text(), QString());
    QCOMPARE(e.quantite(added)->value(), 1);
    // An empty new line shows quantity 1, price 0 and order 1.
    QCOMPARE(e.prix(added)->text(), QStringLiteral("0"));
    QCOMPARE(e.ordre(added)->value(), 1);
    QCOMPARE(e.reference(two)->text(), QStringLiteral("deux modifié"));

    e.save();
    QCOMPARE(e.app.ui().messages, QStringList());
    // Saving stores the defaults the row showed: order 1, quantity 1, price 0 and an empty
    // reference.
    QCOMPARE(e.stored(added, "ordre").toInt(), 1);
    QCOMPARE(e.stored(added, "quantite").toInt(), 1);
    QCOMPARE(e.stored(added, "prix_unitaire").toInt(), 0);
    QCOMPARE(e.stored(added, "reference").toString(), QString());
}

void LineEditorTest::deletingALineDropsUnsavedEdits()
{
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int gone = e.addLine(doc, QStringLiteral("supprimée"), 1, 100, 1);
    const int kept = e.addLine(doc, QStringLiteral("gardée"), 2, 200, 2);
    e.open();
    e.show(doc);
    // Edit left unsaved: the delete's rebuild must throw it away.
    e.reference(kept)->setText(QStringLiteral("modifiée sans enregistrer"));

    e.deleteRow(gone);
    QCOMPARE(e.app.ui().messages, QStringList { QStringLiteral("Ligne supprimée !") });
    QCOMPARE(e.lineCount(doc), 1);
    // Gone from the database, so the read gives an invalid QVariant.
    QVERIFY(!e.stored(gone, "id").isValid());
    QCOMPARE(e.rows(), QList<int> { kept });
    // The kept row shows the stored reference, not the unsaved edit.
    QCOMPARE(e.reference(kept)->text(), QStringLiteral("gardée"));
    QCOMPARE(e.stored(kept, "reference").toString(), QStringLiteral("gardée"));
    // The rebuild forgets the row the menu was opened on: the menu's action
    // again deletes nothing.
    child<QAction>(e.f(), "Supprimer1")->trigger();
    QCOMPARE(e.app.ui().messages, QStringList { QStringLiteral("Ligne supprimée !") });
    QCOMPARE(e.lineCount(doc), 1);
}

void LineEditorTest::choosingADocumentShowsItsLinesAndType()
{
    Editor e;
    const int quote = e.addDocument(QStringLiteral("A devis"), true);
    const int invoice = e.addDocument(QStringLiteral("B facture"));
    const int quoteLine = e.addLine(quote, QStringLiteral("q"), 1, 100, 1);
    const int invoiceLine = e.addLine(invoice, QStringLiteral("f"), 1, 100, 1);
    e.open();
    // ComboBox5 lists the company's two documents.
    PickList *chooser = child<PickList>(e.f(), "ComboBox5");
    QCOMPARE(chooser->count(), 2);

    // Edits left unsaved are forgotten when the user says so.
    e.reference(quoteLine)->setText(QStringLiteral("perdu"));
    // Answering No to the save question discards the unsaved edit.
    e.app.ui().yesNoCancelAnswers.enqueue(Platform::Answer::No);
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("B facture")));
    // setCurrentIndex does not emit activated, so the signal is emitted as a user's choice would.
    emit chooser->activated(chooser->currentIndex());
    QCOMPARE(e.app.ui().questions, QStringList { QStringLiteral("Enregistrer les modifications ?") });
    QCOMPARE(e.f().state.id_facture_devis, invoice);
    QCOMPARE(e.rows(), QList<int> { invoiceLine });
    // An invoice shows FACTURE and hides Button14; a quote shows DEVIS with Button14.
    QCOMPARE(child<QLabel>(e.f(), "Label42")->text(), QStringLiteral("FACTURE"));
    QVERIFY(child<QPushButton>(e.f(), "Button14")->isHidden());

    chooser->setCurrentIndex(chooser->findText(QStringLiteral("A devis")));
    emit chooser->activated(chooser->currentIndex());
    QCOMPARE(e.f().state.id_facture_devis, quote);
    QCOMPARE(e.rows(), QList<int> { quoteLine });
    // The discarded edit is gone: the quote's reference is the stored "q".
    QCOMPARE(e.reference(quoteLine)->text(), QStringLiteral("q"));
    QCOMPARE(child<QLabel>(e.f(), "Label42")->text(), QStringLiteral("DEVIS"));
    QVERIFY(!child<QPushButton>(e.f(), "Button14")->isHidden());

    // Typing never changes the choice.
    chooser->setFocus();
    // Typing a letter leaves the selection where it was.
    QTest::keyClicks(chooser, QStringLiteral("B"));
    QCOMPARE(chooser->selectedText(), QStringLiteral("A devis"));
    QCOMPARE(e.app.ui().messages, QStringList());
}

void LineEditorTest::deletingTheDocument()
{
    Editor e;
    const int first = e.addDocument(QStringLiteral("A"));
    const int second = e.addDocument(QStringLiteral("B"), true);
    const int secondLine = e.addLine(second, QStringLiteral("b"), 1, 100, 1);
    e.open();
    // Opening loads the first document in name order, "A".
    QCOMPARE(e.f().state.id_facture_devis, first);

    // Any answer but Yes leaves everything.
    e.app.ui().confirmAnswers.enqueue(false);
    e.click(child<QPushButton>(e.f(), "Button15"));
    QCOMPARE(e.app.ui().questions,
        QStringList { QStringLiteral("Voulez-vous vraiment supprimer cette facture/devis ?") });
    QCOMPARE(e.app.ui().messages, QStringList());
    QCOMPARE(e.app.db().scalarInt(QStringLiteral("SELECT count(*) FROM facture_devis")), 2);

    e.app.ui().reset();
    // Started from another tab, so the return to the editor tab can be seen.
    child<QTabWidget>(e.f(), "PageControl1")->setCurrentWidget(child<QWidget>(e.f(), "TabSheet1"));
    e.app.ui().confirmAnswers.enqueue(true);
    e.click(child<QPushButton>(e.f(), "Button15"));
    QCOMPARE(e.app.ui().messages, QStringList { QStringLiteral("Supprimé !") });
    QCOMPARE(
        e.app.db().scalarInt(QStringLiteral("SELECT count(*) FROM facture_devis WHERE id = :I"), { first }),
        0);
    QCOMPARE(child<PickList>(e.f(), "ComboBox5")->count(), 1);
    QCOMPARE(child<PickList>(e.f(), "ComboBox5")->selectedText(), QStringLiteral("B"));
    QCOMPARE(e.f().state.id_facture_devis, second);
    QCOMPARE(e.rows(), QList<int> { secondLine });
    // After the deletion, the editor tab shows the remaining document, with Panel2 visible.
    QCOMPARE(child<QTabWidget>(e.f(), "PageControl1")->currentWidget(), child<QWidget>(e.f(), "TabSheet6"));
    QVERIFY(!child<QFrame>(e.f(), "Panel2")->isHidden());

    // The last document gone, the editor has nothing left to show.
    e.app.ui().reset();
    e.app.ui().confirmAnswers.enqueue(true);
    e.click(child<QPushButton>(e.f(), "Button15"));
    QCOMPARE(e.app.ui().messages, QStringList { QStringLiteral("Supprimé !") });
    QCOMPARE(e.app.db().scalarInt(QStringLiteral("SELECT count(*) FROM facture_devis")), 0);
    QCOMPARE(child<PickList>(e.f(), "ComboBox5")->count(), 0);
    // An empty chooser selects nothing, index -1, and the panel and scroll area are hidden.
    QCOMPARE(child<PickList>(e.f(), "ComboBox5")->currentIndex(), -1);
    QVERIFY(child<QFrame>(e.f(), "Panel2")->isHidden());
    QVERIFY(child<QScrollArea>(e.f(), "ScrollBox1")->isHidden());
    QCOMPARE(child<QTabWidget>(e.f(), "PageControl1")->currentWidget(), child<QWidget>(e.f(), "TabSheet6"));
}

void LineEditorTest::rowGeometryFollowsTheScreenResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("firstTop");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("rowWidth");
    QTest::addColumn<QRect>("referenceMemo");
    QTest::addColumn<QRect>("descriptionMemo");
    QTest::addColumn<QPoint>("quantity");
    QTest::addColumn<QPoint>("price");
    QTest::addColumn<QPoint>("order");

    // Each size is its 96 dpi value times dpi / 96: at 120 dpi, 75 × 1.25 = 93.75 gives 94 and 881
    // × 1.25 = 1101.25 gives 1101.
    QTest::newRow("96 dpi") << 96 << 50 << 75 << 881 << QRect(32, 5, 175, 70) << QRect(216, 5, 175, 70)
                            << QPoint(424, 20) << QPoint(593, 20) << QPoint(760, 20);
    QTest::newRow("120 dpi") << 120 << 62 << 94 << 1101 << QRect(40, 6, 219, 88) << QRect(270, 6, 219, 88)
                             << QPoint(530, 25) << QPoint(741, 25) << QPoint(950, 25);
    // Halves go to the even number: 62.5 and 87.5 above, 112.5, 1321.5 and 262.5 here.
    QTest::newRow("144 dpi") << 144 << 75 << 112 << 1322 << QRect(48, 8, 262, 105) << QRect(324, 8, 262, 105)
                             << QPoint(636, 30) << QPoint(890, 30) << QPoint(1140, 30);
}

void LineEditorTest::rowGeometryFollowsTheScreenResolution()
{
    QFETCH(int, dpi);
    QFETCH(int, firstTop);
    QFETCH(int, rowHeight);
    QFETCH(int, rowWidth);
    QFETCH(QRect, referenceMemo);
    QFETCH(QRect, descriptionMemo);
    QFETCH(QPoint, quantity);
    QFETCH(QPoint, price);
    QFETCH(QPoint, order);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int one = e.addLine(doc, QStringLiteral("un"), 1, 100, 1);
    const int two = e.addLine(doc, QStringLiteral("deux"), 1, 100, 2);
    e.open();
    // Set before the rebuild, which sizes the rows from it.
    e.f().state.resolution_ecran = dpi;
    e.show(doc);

    // The description takes what the scrolled area has beyond the row's
    // drawn width, and the fields after it move right by as much.
    const int extra = std::max(0, child<QScrollArea>(e.f(), "ScrollBox1")->viewport()->width() - rowWidth);
    const QPoint moved(extra, 0);
    // Rows stack from the header's bottom, each a full row high.
    QCOMPARE(e.row(one)->geometry(), QRect(0, firstTop, rowWidth + extra, rowHeight));
    QCOMPARE(e.row(two)->geometry(), QRect(0, firstTop + rowHeight, rowWidth + extra, rowHeight));
    QCOMPARE(e.reference(one)->geometry(), referenceMemo);
    QCOMPARE(e.description(one)->geometry(), descriptionMemo.adjusted(0, 0, extra, 0));
    // Fields to the right of the description move right by the extra width.
    QCOMPARE(e.quantite(one)->pos(), quantity + moved);
    QCOMPARE(e.prix(one)->pos(), price + moved);
    QCOMPARE(e.ordre(one)->pos(), order + moved);
    // The one quantity shown stands where the count, hidden, stands.
    QVERIFY(e.quantite(one)->isHidden());
    QVERIFY(!e.quantiteDecimale(one)->isHidden());
    QCOMPARE(e.quantiteDecimale(one)->pos(), quantity + moved);
    // Every field stays within the row's width, and every row inside the line area.
    for (QWidget *w : e.row(one)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(w->geometry().right() < rowWidth + extra, qPrintable(w->objectName()));
    QCOMPARE(child<QWidget>(e.f(), "lineArea")->size(), QSize(rowWidth + extra, firstTop + 2 * rowHeight));
    // The column header lines up with the fields.
    QCOMPARE(child<QFrame>(e.f(), "Panel3")->geometry(), QRect(0, 0, rowWidth + extra, firstTop));
    // The reference label does not move, since the reference lies left of the description; the
    // order label moves by the extra width.
    QCOMPARE(child<QLabel>(e.f(), "Label38")->x(), referenceMemo.x());
    QCOMPARE(child<QLabel>(e.f(), "Ordre_lab")->x(), order.x() + extra);

    // A wider window widens the description, and only it, at once.
    QWidget &window = e.f();
    // Shown in normal state before the resize adds 300 pixels to the window.
    window.showNormal();
    window.resize(window.width() + 300, window.height());
    // Delivers the resize events, so the viewport and the rows have their new sizes before they
    // are measured.
    QCoreApplication::processEvents();
    const int wider = std::max(0, child<QScrollArea>(e.f(), "ScrollBox1")->viewport()->width() - rowWidth);
    QVERIFY2(wider > extra, qPrintable(QStringLiteral("%1 %2").arg(wider).arg(extra)));
    QCOMPARE(e.description(one)->geometry(), descriptionMemo.adjusted(0, 0, wider, 0));
    QCOMPARE(e.reference(one)->geometry(), referenceMemo);
    // The price moves right by the new extra width, while the reference keeps its place.
    QCOMPARE(e.prix(one)->pos(), price + QPoint(wider, 0));
    QCOMPARE(e.row(two)->width(), rowWidth + wider);
}

void LineEditorTest::decimalQuantities_data()
{
    QTest::addColumn<QString>("typed"); // in the decimal field; empty: the whole count is typed
    QTest::addColumn<int>("count"); // typed in the whole count when typed is empty
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<qint64>("milli");
    QTest::addColumn<int>("whole");
    QTest::addColumn<QString>("shown");

    const QString none;
    // The whole count rounds the quantity: 2,5 gives 3, 12,75 gives 13 and 0,001 gives 0;
    // quantite_milliemes holds thousandths.
    QTest::newRow("2,5 hours") << "2,5" << 0 << none << qint64(2500) << 3 << "2,5";
    QTest::newRow("12,75 m2, blanks") << " 12,75 " << 0 << none << qint64(12750) << 13 << "12,75";
    QTest::newRow("a thousandth") << "0,001" << 0 << none << qint64(1) << 0 << "0,001";
    QTest::newRow("point as separator") << "1.5" << 0 << none << qint64(1500) << 2 << "1,5";
    QTest::newRow("trailing zeros") << "4,500" << 0 << none << qint64(4500) << 5 << "4,5";
    // Typing only in the hidden count stores that count times 1000: 6 gives 6000.
    QTest::newRow("whole count typed") << "" << 6 << none << qint64(6000) << 6 << "6";
    const QString refused
        = QStringLiteral("La quantité « %1 » n'est pas un nombre d'au plus trois décimales !");
    // A refused quantity leaves the stored 2 and 2000 of the line as inserted.
    QTest::newRow("four decimals") << "2,5001" << 0 << refused.arg(QStringLiteral("2,5001")) << qint64(2000)
                                   << 2 << "2,5001";
    QTest::newRow("letters") << "deux" << 0 << refused.arg(QStringLiteral("deux")) << qint64(2000) << 2
                             << "deux";
    QTest::newRow("two commas") << "2,5,1" << 0 << refused.arg(QStringLiteral("2,5,1")) << qint64(2000) << 2
                                << "2,5,1";
    QTest::newRow("empty") << " " << 0 << refused.arg(QString()) << qint64(2000) << 2 << " ";
    // The count's range, which the decimal quantity keeps.
    const QString outOfRange
        = QStringLiteral("La quantité « %1 » doit être comprise entre 0,001 et 1000000 !");
    // Zero and negative quantities fall below 0,001, the least allowed.
    QTest::newRow("zero") << "0" << 0 << outOfRange.arg(QStringLiteral("0")) << qint64(2000) << 2 << "0";
    QTest::newRow("negative") << "-1,5" << 0 << outOfRange.arg(QStringLiteral("-1,5")) << qint64(2000) << 2
                              << "-1,5";
    QTest::newRow("above the range") << "1000000,001" << 0 << outOfRange.arg(QStringLiteral("1000000,001"))
                                     << qint64(2000) << 2 << "";
    // 1000000 itself is accepted: 1000000000 thousandths.
    QTest::newRow("top of the range") << "1000000" << 0 << none << qint64(1000000000) << 1000000 << "1000000";
}

void LineEditorTest::decimalQuantities()
{
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QString, message);
    QFETCH(qint64, milli);
    QFETCH(int, whole);
    QFETCH(QString, shown);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    // Quantity 2, so the decimal field starts at "2" and a refused line keeps 2000 thousandths.
    const int line = e.addLine(doc, QStringLiteral("Pose"), 2, 3333, 1);
    const int other = e.addLine(doc, QStringLiteral("Autre"), 1, 100, 2);
    e.open();
    e.show(doc);
    QCOMPARE(e.quantiteDecimale(line)->text(), QStringLiteral("2"));

    if (typed.isEmpty())
        typeCount(e.quantite(line), QString::number(count));
    else
        e.quantiteDecimale(line)->setText(typed);
    // A change on the other line shows that it is saved even when this line is refused.
    e.ordre(other)->setValue(7);
    e.save();

    QCOMPARE(e.app.ui().messages, message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(e.stored(line, "quantite_milliemes").toLongLong(), milli);
    QCOMPARE(e.stored(line, "quantite").toInt(), whole);
    // A refused line keeps what was typed; the other lines are saved.
    QCOMPARE(e.stored(other, "ordre").toInt(), 7);
    // The field is checked only when the save was accepted.
    if (message.isEmpty())
        QCOMPARE(e.quantiteDecimale(line)->text(), shown);
}

void LineEditorTest::theHiddenCountFollowsTheQuantityTyped_data()
{
    QTest::addColumn<QString>("typed"); // over the shown "2"
    QTest::addColumn<int>("count");
    QTest::newRow("decimals, rounded") << "2,5" << 3;
    // 0,4 would round to 0, below the count's least value 1.
    QTest::newRow("below one, the count's least") << "0,4" << 1;
    QTest::newRow("unreadable, the count kept") << "deux" << 2;
    // Typed key by key: the count keeps the last quantity it could hold.
    QTest::newRow("beyond the count's range") << "1000000,5" << 1000000;
}

void LineEditorTest::theHiddenCountFollowsTheQuantityTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, count);
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int line = e.addLine(doc, QStringLiteral("Pose"), 2, 3333, 1);
    e.open();
    e.show(doc);
    QLineEdit *quantity = e.quantiteDecimale(line);
    // Selecting first makes the typing replace the shown "2".
    quantity->selectAll();
    QTest::keyClicks(quantity, typed);
    QCOMPARE(quantity->text(), typed);
    QCOMPARE(e.quantite(line)->value(), count);
    QVERIFY(e.quantite(line)->isHidden());
}

void LineEditorTest::rateAndUnitAreSavedAsCodes()
{
    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    const int line = e.addLine(doc, QStringLiteral("Pose"), 1, 99, 1);
    e.open();
    e.show(doc);
    QCOMPARE(e.taux(line)->currentText(), QStringLiteral("20 %"));
    QCOMPARE(e.unite(line)->currentText(), QStringLiteral("pièce"));
    // Five rates and nine units; a new line defaults to 20 % and pièce.
    QCOMPARE(e.taux(line)->count(), 5);
    QCOMPARE(e.unite(line)->count(), 9);

    e.taux(line)->setCurrentIndex(e.taux(line)->findText(QStringLiteral("5,5 %")));
    e.unite(line)->setCurrentIndex(e.unite(line)->findText(QStringLiteral("m²")));
    e.save();
    // 5,5 % is stored as 550 and m² as MTK.
    QCOMPARE(e.stored(line, "taux_tva").toInt(), 550);
    QCOMPARE(e.stored(line, "unite").toString(), QStringLiteral("MTK"));
    QCOMPARE(e.taux(line)->currentText(), QStringLiteral("5,5 %"));
    QCOMPARE(e.unite(line)->currentText(), QStringLiteral("m²"));

    // A code of another program's is kept as it is.
    e.app.db().exec(
        QStringLiteral("UPDATE ligne_facture_devis SET unite = 'XYZ', taux_tva = 850 WHERE id = :I"),
        { line });
    // Rebuilt with codes that the lists do not offer; saving untouched keeps them.
    e.show(doc);
    e.save();
    QCOMPARE(e.stored(line, "unite").toString(), QStringLiteral("XYZ"));
    QCOMPARE(e.stored(line, "taux_tva").toInt(), 850);
}

void LineEditorTest::liveTotalsAreThoseOfThePage_data()
{
    QTest::addColumn<int>("tva");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("gross");

    // 20 %: 49,975 rounds to 49,98, plus 0,33; its VAT 10,062 rounds to
    // 10,06. 5,5 %: 22,05, VAT 1,21275 rounds to 1,21.
    QTest::newRow("VAT") << 1 << QStringLiteral("TVA : 11,27 € (20 % : 10,06 € ; 5,5 % : 1,21 €)")
                         << QStringLiteral("Total TTC : 83,63 €");
    // With tva 0, there is no VAT and TTC equals HT.
    QTest::newRow("no VAT") << 0 << QStringLiteral("TVA : 0,00 €") << QStringLiteral("Total TTC : 72,36 €");
}

// The figures follow the typing, before any save, and are those the page
// then prints from the saved lines.
void LineEditorTest::liveTotalsAreThoseOfThePage()
{
    QFETCH(int, tva);
    QFETCH(QString, vat);
    QFETCH(QString, gross);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    e.app.db().exec(QStringLiteral("UPDATE facture_devis SET tva = :T WHERE id = :I"), { tva, doc });
    const int hours = e.addLine(doc, QStringLiteral("Pose"), 1, 100, 1);
    const int parts = e.addLine(doc, QStringLiteral("Pièces"), 1, 100, 2);
    const int screw = e.addLine(doc, QStringLiteral("Vis"), 1, 100, 3);
    e.open();
    e.show(doc);
    // Before typing, three lines of 1,00 € total 3,00 €.
    QCOMPARE(child<QLabel>(e.f(), "LabelTotalHT")->text(), QStringLiteral("Total HT : 3,00 €"));

    // The hours are set through the decimal quantity and the parts through the hidden count, so
    // both inputs feed the totals.
    e.quantiteDecimale(hours)->setText(QStringLiteral("2,5"));
    e.prix(hours)->setText(QStringLiteral("19,99"));
    typeCount(e.quantite(parts), QStringLiteral("3"));
    e.prix(parts)->setText(QStringLiteral("7,35"));
    // Each item's data holds the rate code; 550 stands for 5,5 %.
    e.taux(parts)->setCurrentIndex(e.taux(parts)->findData(550));
    e.prix(screw)->setText(QStringLiteral("0,33"));

    const QStringList amounts
        = { e.montant(hours)->text(), e.montant(parts)->text(), e.montant(screw)->text() };
    QCOMPARE(amounts,
        QStringList({ QStringLiteral("Montant HT : 49,98 €"), QStringLiteral("Montant HT : 22,05 €"),
            QStringLiteral("Montant HT : 0,33 €") }));
    const QStringList totals = { child<QLabel>(e.f(), "LabelTotalHT")->text(),
        child<QLabel>(e.f(), "LabelTotalTVA")->text(), child<QLabel>(e.f(), "LabelTotalTTC")->text() };
    QCOMPARE(totals, QStringList({ QStringLiteral("Total HT : 72,36 €"), vat, gross }));

    e.save();
    QCOMPARE(e.app.ui().messages, QStringList());
    // The save does not change the figures already shown.
    QCOMPARE(
        QStringList({ child<QLabel>(e.f(), "LabelTotalHT")->text(),
            child<QLabel>(e.f(), "LabelTotalTVA")->text(), child<QLabel>(e.f(), "LabelTotalTTC")->text() }),
        totals);
    // The page is rendered from the saved record; the non-breaking space and euro entity are
    // replaced so its amounts read as the screen's.
    const QString page = QString::fromUtf8(
        renderDocumentPage(readInvoiceRecord(e.app.db(), doc), companyHeading(e.f().state)))
                             .replace(QStringLiteral("&nbsp;&euro;"), QStringLiteral(" €"));
    // The line amounts close each row of the lines' table.
    QStringList printedAmounts;
    auto rows
        = QRegularExpression(QStringLiteral("<td class=\"nombre\">([-0-9,]+ €)</td></tr>")).globalMatch(page);
    // The first three amounts at the end of a table row are the lines' amounts, in order.
    while (rows.hasNext() && printedAmounts.size() < 3)
        printedAmounts << QStringLiteral("Montant HT : ") + rows.next().captured(1);
    QCOMPARE(printedAmounts, amounts);
    // Each total of the page, its caption then its figure on the next line.
    int printed = 0;
    auto figures = QRegularExpression(QStringLiteral("<th>([^<]+)</th><td>([-0-9,]+ €)")).globalMatch(page);
    while (figures.hasNext()) {
        const QRegularExpressionMatch figure = figures.next();
        const QString caption = figure.captured(1);
        const QString amount = figure.captured(2);
        ++printed;
        if (caption == QStringLiteral("Total HT"))
            QCOMPARE(totals.at(0), caption + QStringLiteral(" : ") + amount);
        else if (caption == QStringLiteral("Total TVA"))
            QVERIFY2(totals.at(1).startsWith(QStringLiteral("TVA : ") + amount), qPrintable(totals.at(1)));
        else if (caption == QStringLiteral("Total TTC"))
            QCOMPARE(totals.at(2), caption + QStringLiteral(" : ") + amount);
        else
            --printed;
    }
    // All three totals appear in the page; other captions are not counted.
    QCOMPARE(printed, 3);
    // Each rate's VAT that the screen lists is a row of the page's VAT
    // summary, its rate then its VAT.
    auto perRate = QRegularExpression(QStringLiteral("([0-9,]+) % : ([0-9,]+ €)")).globalMatch(totals.at(1));
    while (perRate.hasNext()) {
        const QRegularExpressionMatch rate = perRate.next();
        QVERIFY2(page.contains(
                     QStringLiteral("<td>%1&nbsp;%</td><td>%2</td>").arg(rate.captured(1), rate.captured(2))),
            qPrintable(rate.captured(0)));
    }
}

void LineEditorTest::anUnreadableLineShowsNoFigure_data()
{
    QTest::addColumn<bool>("price"); // else the decimal quantity
    QTest::addColumn<QString>("typed");

    QTest::newRow("quantity in letters") << false << QStringLiteral("deux");
    QTest::newRow("quantity of four decimals") << false << QStringLiteral("2,5001");
    QTest::newRow("quantity out of range") << false << QStringLiteral("0");
    QTest::newRow("price in letters") << true << QStringLiteral("abc");
    QTest::newRow("price without whole part") << true << QStringLiteral(",5");
    QTest::newRow("price beyond 32 bits of cents") << true << QStringLiteral("99999999999");
}

void LineEditorTest::anUnreadableLineShowsNoFigure()
{
    QFETCH(bool, price);
    QFETCH(QString, typed);

    Editor e;
    const int doc = e.addDocument(QStringLiteral("F1"));
    // 2 × 10,00 € gives 20,00 €; the other line gives 0,50 €.
    const int bad = e.addLine(doc, QStringLiteral("Pose"), 2, 1000, 1);
    const int good = e.addLine(doc, QStringLiteral("Vis"), 1, 50, 2);
    e.open();
    e.show(doc);
    QLineEdit *field = price ? e.prix(bad) : e.quantiteDecimale(bad);
    const QString before = field->text();

    field->setText(typed);
    // Only the unreadable line loses its figure; the other line's amount still shows.
    QCOMPARE(e.montant(bad)->text(), QStringLiteral("Montant HT : illisible"));
    QCOMPARE(e.montant(good)->text(), QStringLiteral("Montant HT : 0,50 €"));
    for (QLabel *total : { child<QLabel>(e.f(), "LabelTotalHT"), child<QLabel>(e.f(), "LabelTotalTVA"),
             child<QLabel>(e.f(), "LabelTotalTTC") }) {
        // No total is shown as a figure while any line is unreadable.
        QVERIFY2(total->text().contains(QStringLiteral("non calculé")), qPrintable(total->text()));
        QVERIFY2(!total->text().contains(QStringLiteral("€")), qPrintable(total->text()));
    }

    field->setText(before);
    QCOMPARE(e.montant(bad)->text(), QStringLiteral("Montant HT : 20,00 €"));
    // Typing the old text back restores every figure: TTC 20,50 € is 20,00 + 0,50 with no VAT
    // added to this document.
    QCOMPARE(child<QLabel>(e.f(), "LabelTotalTTC")->text(), QStringLiteral("Total TTC : 20,50 €"));
}

QTEST_MAIN(LineEditorTest)
#include "test_line_editor.moc"
