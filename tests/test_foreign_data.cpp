/*
 * Builds a database the app never wrote itself, then opens it and checks how the app copes. The
 * file holds NULLs where numbers are expected, words in numeric columns, control characters, a
 * 100000-character string, emoji and right-to-left text. fillForeignDatabase is handed to
 * AppFixture as the routine that fills the database. oddValuesOpenAndShow then opens the company
 * through the fixture and checks the fallback shown in each control and the single message raised.
 * integersReadWithinRange checks integerValue on its own, row by row, for the integer conversions
 * that feed those controls.
 */
#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// A base.db written by another program, holding values Korvane never writes.
class ForeignDataTest : public QObject {
    Q_OBJECT
private slots:
    void oddValuesOpenAndShow();
    void integersReadWithinRange_data();
    void integersReadWithinRange();
};

namespace {
// A 100000-character value, used both as a company field and as a line reference, to show that
// long text reaches the widgets whole.
const QString longName = QString(100000, QLatin1Char('N'));
const QString emojiClient = QStringLiteral("😀 client");
const QString rtlName = QStringLiteral("شركة الأمل");

void fillForeignDatabase(const QString &dir)
{
    Database db;
    db.setPath(dir + QStringLiteral("base.db"));
    db.open();
    // mode_tva and email are NULL, tva holds the word 'oui' and logo holds only blanks. :A
    // receives the address with control characters, tab and CRLF, and :F receives longName, which
    // the test later expects back in Edit6.
    db.exec(QStringLiteral("INSERT INTO entreprise (id, nom, mode_tva, tva, email, adresse, forme, logo) "
                           "VALUES (1, 'Bizarre', NULL, 'oui', NULL, :A, :F, '  ')"),
        { QStringLiteral("rue\u0001\u0002 du\tbout\r\nville"), longName });
    // numero is 'abc' and adresse is NULL. The emoji identifier is expected in ComboBox1 and the
    // Arabic name in Edit10.
    db.exec(QStringLiteral("INSERT INTO client (id, identifiant, nom, adresse, numero, entreprise) "
                           "VALUES (1, :I, :N, NULL, 'abc', 1)"),
        { emojiClient, rtlName });
    // The slash date is the one value the test expects to be reported. Words and NULLs in the
    // numeric columns, and the client given as 'abc', must load silently.
    db.exec(QStringLiteral(
        "INSERT INTO facture_devis (id, nom, date_, numero, deja_paye, tva, est_devis, client, entreprise) "
        "VALUES (1, 'Facture étrangère', '05/04/2023', 'x', 'beaucoup', NULL, NULL, 'abc', 1)"));
    // The quantity is the word 'deux' and the price uses a decimal comma, '12,5'. The test expects
    // 1 and "0" for them, so the comma form is not parsed as 12.5.
    db.exec(
        QStringLiteral(
            "INSERT INTO ligne_facture_devis (id, facture_devis, reference, quantite, prix_unitaire, ordre) "
            "VALUES (1, 1, :R, 'deux', '12,5', NULL)"),
        { longName });
    // 99999999999 does not fit in 32 bits. The test expects spinners at 1000000 rather than a
    // wrapped or negative value.
    db.exec(QStringLiteral(
        "INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, dernier_devis) "
        "VALUES (1, 'abc', 99999999999, NULL)"));
}
} // namespace

void ForeignDataTest::oddValuesOpenAndShow()
{
    AppFixture app(fillForeignDatabase);
    // Creating the fixture must report nothing. Problems surface only once the company is opened.
    QVERIFY(app.ui().messages.isEmpty());
    app.open(QStringLiteral("Bizarre"));
    TForm2 &w = app.form2();

    // One clear report, for the only value that cannot be converted.
    QVERIFY(app.ui().errors.isEmpty());
    // Exactly one message is expected, and it must name both the document and the raw date text,
    // so the user can find the row.
    QCOMPARE(app.ui().messages.size(), 1);
    QVERIFY(app.ui().messages.first().contains(QStringLiteral("Facture étrangère")));
    QVERIFY(app.ui().messages.first().contains(QStringLiteral("05/04/2023")));

    // Every tab is loaded, including what the activation does after the documents.
    QCOMPARE(child<QLineEdit>(w, "Edit6")->text(), longName);
    QVERIFY(!child<QCheckBox>(w, "CheckBox3")->isChecked());
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), emojiClient);
    QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), rtlName);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit5")->value(), 1);
    QCOMPARE(child<QLineEdit>(w, "Edit15")->text(), QStringLiteral("Facture étrangère"));
    // The unreadable date falls back to today's date, so this check depends on the day the test
    // runs.
    QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate::currentDate());
    QCOMPARE(child<QLineEdit>(w, "Edit19")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(w, "Label41")->text(), QStringLiteral("FACTURE"));
    QCOMPARE(w.state.id_facture_devis, 1);
    // Line widgets are looked up by column name plus row id, here row 1. The QVERIFY guards the
    // dereference below.
    auto *quantity = child<QWidget>(w, "lineArea")->findChild<QSpinBox *>(QStringLiteral("quantite_1"));
    QVERIFY(quantity);
    QCOMPARE(quantity->value(), 1);
    QCOMPARE(child<QWidget>(w, "lineArea")->findChild<QLineEdit *>(QStringLiteral("prix_unitaire_1"))->text(),
        QStringLiteral("0"));
    QCOMPARE(child<QSpinBox>(w, "SpinEdit1")->value(), 0);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit2")->value(), 1000000);
    QCOMPARE(child<QSpinBox>(w, "SpinEdit6")->value(), 1000000);
    QCOMPARE(child<QLineEdit>(w, "Edit18")->text(), QStringLiteral("0"));
}

void ForeignDataTest::integersReadWithinRange_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("read");
    // Each row pairs a stored SQLite value with the int expected back. Out-of-range values
    // saturate at the int limits instead of wrapping, and a real with no fraction gives its
    // integer.
    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("number as text") << QVariant(QStringLiteral("42")) << 42;
    QTest::newRow("above 32 bits") << QVariant(qlonglong(99999999999)) << std::numeric_limits<int>::max();
    QTest::newRow("below 32 bits") << QVariant(qlonglong(-99999999999)) << std::numeric_limits<int>::min();
    QTest::newRow("real") << QVariant(12.0) << 12;
}

void ForeignDataTest::integersReadWithinRange()
{
    QFETCH(QVariant, stored);
    QFETCH(int, read);
    QCOMPARE(integerValue(stored), read);
}

QTEST_MAIN(ForeignDataTest)
#include "test_foreign_data.moc"
