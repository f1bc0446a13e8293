/*
 * Tests of the company workspace window: each test builds its own AppFixture, writes company
 * details and number counters straight into the database with the two helpers, opens the window by
 * company name, then compares its named widgets and its state fields with what was stored. The
 * fixture's ui() records messages and errors and hands queued answers to dialogs, so tests can
 * also check that nothing was reported. Data must be written before app.open, as opening is what
 * loads it, and the window is closed before the next open.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Compared word for word with Edit17 of a company that has no details written, so a change to the
// default text must be made here too.
const QString defaultVatMode = QStringLiteral("TVA non applicable, art. 293-B du CGI");

// Fills every detail column in one statement; the address carries a CRLF line break, and tva is
// written as given so callers can store values other than 0 and 1.
void setDetails(AppFixture &app, int id, const QString &email, int tva)
{
    app.db().exec(
        QStringLiteral("UPDATE entreprise SET email = :E, adresse = :A, telephone = :T, siret = :S, "
                       "siren = :X, forme = :F, tva = :Y WHERE id = :I"),
        { email, QStringLiteral("1 rue Haute\r\n75001 Paris"), QStringLiteral("0102030405"),
            QStringLiteral("123 456 789 00012"), QStringLiteral("123 456 789"), QStringLiteral("SARL"), tva,
            id });
}

// Each call inserts a new derniers_numeros row, so it is called at most once per company.
void setCounters(AppFixture &app, int id, int client, int invoice, int quote)
{
    app.db().exec(
        QStringLiteral("INSERT INTO derniers_numeros (dernier_client, derniere_facture, dernier_devis, "
                       "entreprise) VALUES (:C, :F, :D, :E)"),
        { client, invoice, quote, id });
}
} // namespace

// Every slot makes its own AppFixture, so no database, window or queued answer carries over from
// one test to the next.
class WorkspaceTest : public QObject {
    Q_OBJECT
private slots:
    void justCreatedCompanyShowsNameAndDefaultVatMode();
    void vatFlagChecksTheBoxOnlyWhenOne_data();
    void vatFlagChecksTheBoxOnlyWhenOne();
    void openingAnotherCompanyShowsItEverywhereAndKeepsTheTab();
    void storedLogoIsFittedAndAMissingFileLeavesTheAreaEmpty();
    void nameWithoutRowGivesAnEmptyWorkspace();
    void closingDialogsOverTheWindowDoesNotReload();
};

void WorkspaceTest::justCreatedCompanyShowsNameAndDefaultVatMode()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    app.open(QStringLiteral("Acme"));
    TForm2 &w = app.form2();

    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvane - Acme"));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Acme"));
    // A first open lands on TabSheet3; the tab test below relies on another tab being kept
    // instead.
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet3"));
    QCOMPARE(w.state.id_entreprise, id);
    QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Acme"));
    QCOMPARE(child<QLineEdit>(w, "Edit17")->text(), defaultVatMode);
    for (QLineEdit *empty : { child<QLineEdit>(w, "Edit2"), child<QLineEdit>(w, "Edit3"),
             child<QLineEdit>(w, "Edit4"), child<QLineEdit>(w, "Edit5"), child<QLineEdit>(w, "Edit6") })
        QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
    QCOMPARE(child<Memo>(w, "Memo1")->text(), QString());
    QVERIFY(!child<QCheckBox>(w, "CheckBox3")->isChecked());
    // No logo stored, so the picture area stays hidden rather than empty but shown.
    QVERIFY(child<QLabel>(w, "Image1")->isHidden());
    QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.ui().errors, QStringList());
}

// 2 is there to show that a nonzero flag is not enough: only exactly 1 checks CheckBox3 and sets
// state.tva_entreprise.
void WorkspaceTest::vatFlagChecksTheBoxOnlyWhenOne_data()
{
    QTest::addColumn<int>("tva");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("2") << 2 << false;
}

void WorkspaceTest::vatFlagChecksTheBoxOnlyWhenOne()
{
    QFETCH(int, tva);
    QFETCH(bool, checked);
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    setDetails(app, id, QStringLiteral("a@acme.fr"), tva);
    app.open(QStringLiteral("Acme"));
    QCOMPARE(child<QCheckBox>(app.form2(), "CheckBox3")->isChecked(), checked);
    QCOMPARE(app.form2().state.tva_entreprise, checked);
}

// The two companies get different emails, VAT flags and counters (11 to 13 against 21 to 23), so
// any value left over from Alpha would show up as a mismatch.
void WorkspaceTest::openingAnotherCompanyShowsItEverywhereAndKeepsTheTab()
{
    AppFixture app;
    const int a = app.addCompany(QStringLiteral("Alpha"));
    const int b = app.addCompany(QStringLiteral("Beta"));
    setDetails(app, a, QStringLiteral("contact@alpha.fr"), 1);
    setDetails(app, b, QStringLiteral("contact@beta.fr"), 0);
    setCounters(app, a, 11, 12, 13);
    setCounters(app, b, 21, 22, 23);
    TForm2 &w = app.form2();

    app.open(QStringLiteral("Alpha"));
    QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("contact@alpha.fr"));
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 11);
    // TabSheet8 differs from the default TabSheet3, so finding it current after reopening proves
    // the tab was kept and not reset.
    child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "TabSheet8"));
    w.close();

    app.open(QStringLiteral("Beta"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvane - Beta"));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Beta"));
    QCOMPARE(w.state.id_entreprise, b);
    QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Beta"));
    QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("contact@beta.fr"));
    QCOMPARE(w.state.email_entreprise, QStringLiteral("contact@beta.fr"));
    QVERIFY(!child<QCheckBox>(w, "CheckBox3")->isChecked());
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 21);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit2")->value(), 22);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit3")->value(), 23);
    QCOMPARE(w.state.dernier_numero_devis, 23);
    QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentWidget(), child<QWidget>(w, "TabSheet8"));
}

void WorkspaceTest::storedLogoIsFittedAndAMissingFileLeavesTheAreaEmpty()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    const QString name = QString::number(id) + QStringLiteral(".png");
    // A 4:1 picture fitted to a width of 250 gives 100 × 250 / 400 = 62.5, shown 62 pixels tall.
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(app.dir() + QStringLiteral("logos/") + name, "PNG"));
    app.db().exec(QStringLiteral("UPDATE entreprise SET logo = :L WHERE id = :I"), { name, id });
    TForm2 &w = app.form2();

    app.open(QStringLiteral("Acme"));
    QVERIFY(!child<QLabel>(w, "Image1")->isHidden());
    QCOMPARE(child<QLabel>(w, "Image1")->size(), QSize(250, 62));
    QCOMPARE(w.state.logo, name);
    w.close();

    // The row still names the file; the open must only hide the area, with no message and no
    // error.
    QVERIFY(QFile::remove(app.dir() + QStringLiteral("logos/") + name));
    app.open(QStringLiteral("Acme"));
    QVERIFY(child<QLabel>(w, "Image1")->isHidden());
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.ui().errors, QStringList());
}

void WorkspaceTest::nameWithoutRowGivesAnEmptyWorkspace()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    setDetails(app, id, QStringLiteral("a@acme.fr"), 1);
    // Nonzero details and counters are stored first, so the empty fields and zero spin boxes after
    // the reopen prove they were cleared, not merely never filled.
    setCounters(app, id, 5, 6, 7);
    TForm2 &w = app.form2();
    app.open(QStringLiteral("Acme"));
    w.close();

    // As after an import whose file holds no company of that name.
    app.session().reopenCompany(0);
    // Opened directly rather than through app.open, since no company name leads to the empty
    // state.
    w.openModal();
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvane - "));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QString());
    QCOMPARE(w.state.id_entreprise, 0);
    QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "Edit17")->text(), QString());
    QCOMPARE(child<Memo>(w, "Memo1")->text(), QString());
    QVERIFY(!child<QCheckBox>(w, "CheckBox3")->isChecked());
    QVERIFY(child<QLabel>(w, "Image1")->isHidden());
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 0);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit2")->value(), 0);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit3")->value(), 0);
    QCOMPARE(app.ui().errors, QStringList());
}

// The activation would put the stored values back into the fields it fills:
// unsaved edits in them survive only if it does not rerun.
void WorkspaceTest::closingDialogsOverTheWindowDoesNotReload()
{
    AppFixture app;
    const int id = app.addCompany(QStringLiteral("Acme"));
    setDetails(app, id, QStringLiteral("a@acme.fr"), 0);
    TForm2 &w = app.form2();
    app.open(QStringLiteral("Acme"));
    // The window must really be shown so the dialogs opened over it and the activation event below
    // act on a visible window.
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Unsaved edits of three kinds of field: text, number and date; the date is set far from
    // today's default, so a reload would visibly change it.
    child<QLineEdit>(w, "Edit3")->setText(QStringLiteral("brouillon@acme.fr"));
    child<QSpinBox>(w, "SpinEdit2")->setValue(42);
    const QDate past(2001, 2, 3);
    child<QDateEdit>(w, "DateTimePicker1")->setDate(past);

    {
        // A message box and then a modal dialog, each opened over the window and closed, as a user
        // would see while working in it.
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("Korvane"), QStringLiteral("Info"), QMessageBox::Ok, &w);
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.accept();
    }
    {
        QDialog dialog(&w);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.reject();
    }
    // The activation is both requested and sent by hand, then events are processed, so any
    // activation handler has run before the checks below.
    w.activateWindow();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QApplication::processEvents();

    // A handler whose only outcome is a box: the picture dialog is cancelled
    // and an unreadable picture is reported.
    QFile bad(app.dir() + QStringLiteral("notes.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    // The answers are used in click order: the empty name stands for the cancelled dialog, the
    // second name for the unreadable file, hence exactly one error.
    app.ui().fileAnswers.enqueue(QString());
    app.ui().fileAnswers.enqueue(bad.fileName());
    QTest::mouseClick(child<QPushButton>(w, "Button19"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "Button19"), Qt::LeftButton);
    QCOMPARE(app.ui().errors.size(), 1);

    QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QStringLiteral("brouillon@acme.fr"));
    QCOMPARE(child<QSpinBox>(w, "SpinEdit2")->value(), 42);
    QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), past);
}

QTEST_MAIN(WorkspaceTest)
#include "test_workspace.moc"
