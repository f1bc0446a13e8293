/*
 * Tests the company details form (TForm2): required fields, trimming, renaming, name conflicts,
 * legal number checks, default texts, and the choice, storage and display rules for a logo.
 * OpenCompany builds a fixture with one fully filled company. Each test opens that company, sets
 * controls found by object name, then clicks Button1 to save or Button19 to pick a logo. Answers
 * to dialogs are queued beforehand in ui().fileAnswers and ui().confirmAnswers. Results are
 * checked in three places: the stored row, the widgets and form state, and what ui() recorded as
 * messages, errors and questions.
 */
#include "AppFixture.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "output/DocumentPage.h"
#include "storage/Companies.h"
#include "storage/Text.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A company with every detail stored, opened in the workspace.
struct OpenCompany {
    // The fixture is owned by the struct, so its folder and windows last as long as this
    // OpenCompany.
    AppFixture app;
    // This is the id of the Acme row, set by the constructor.
    int id = 0;

    // companiesBefore: rows added first, so that the id is not the first one.
    explicit OpenCompany(int companiesBefore = 0)
    {
        // The earlier rows are named "Avant 0", "Avant 1" and so on, so none of them clashes with
        // Acme.
        for (int i = 0; i < companiesBefore; ++i)
            app.addCompany(QStringLiteral("Avant %1").arg(i));
        id = app.addCompany(QStringLiteral("Acme"));
        // Every detail is filled so that any field can be emptied in a test. tva is stored as 0,
        // so CheckBox3 loads unchecked. The address keeps its \r\n line ends.
        app.db().exec(
            QStringLiteral("UPDATE entreprise SET email = :E, adresse = :A, telephone = :T, siret = :S, "
                           "siren = :X, forme = :F, tva = :Y WHERE id = :I"),
            { QStringLiteral("contact@acme.fr"), QStringLiteral("1 rue Haute\r\n75001 Paris"),
                QStringLiteral("0102030405"), QStringLiteral("732 829 320 00074"),
                QStringLiteral("732 829 320"), QStringLiteral("SARL"), 0, id });
    }
    // This returns the details window the fixture currently has open.
    TForm2 &w() { return app.form2(); }
    QString name()
    {
        return app.db().scalar(QStringLiteral("SELECT nom FROM entreprise WHERE id = :I"), { id }).toString();
    }

    // Every column that the details save writes, in one text.
    QString storedRow()
    {
        ResultSet row = app.db().select(QStringLiteral("SELECT * FROM entreprise WHERE id = :I"), { id });
        // The result of next() is not checked. If the id matches no row, every column reads as
        // empty.
        row.next();
        QStringList values;
        for (const char *column :
            { "nom", "email", "adresse", "telephone", "siret", "siren", "forme", "mode_tva", "tva", "logo" })
            values << row.text(QLatin1String(column));
        return values.join(QLatin1Char('|'));
    }
    // storedLogo() returns the stored logo name, which is relative to logos/, not a full path.
    QString storedLogo()
    {
        return app.db()
            .scalar(QStringLiteral("SELECT logo FROM entreprise WHERE id = :I"), { id })
            .toString();
    }
    // logoPath() builds the full path of a logo file under the application folder's logos/
    // directory.
    QString logoPath(const QString &file) { return app.dir() + QStringLiteral("logos/") + file; }

    // chooseLogo() queues the path that the next file dialog returns, then clicks Button19. An
    // empty QString is what cancelledDialogChangesNothing uses for a cancelled dialog.
    void chooseLogo(const QString &path)
    {
        app.ui().fileAnswers.enqueue(path);
        QTest::mouseClick(child<QPushButton>(w(), "Button19"), Qt::LeftButton);
    }
};

// makePicture() creates the folder and writes a PNG of the given size. If the write fails, qFatal
// ends the whole run.
QString makePicture(const QString &folder, const QString &file, int width, int height)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + file;
    QImage picture(width, height, QImage::Format_RGB32);
    // The colour comes from the size, so pictures of different sizes differ in content. For
    // example, 300×200 gives (44, 200, 90).
    picture.fill(QColor(width % 256, height % 256, 90));
    if (!picture.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class DetailsTest : public QObject {
    Q_OBJECT
private slots:
    void invoiceMentionsAreCheckedThenSaved_data();
    void invoiceMentionsAreCheckedThenSaved();
    void companyWithoutTextsIsOfferedTheUsualOnes();
    void emptyFieldIsRefusedAndTheStoredValueComesBack_data();
    void emptyFieldIsRefusedAndTheStoredValueComesBack();
    void saveTrimsAndRenamesEverywhere();
    void nameOfAnotherCompanyIsRefused_data();
    void nameOfAnotherCompanyIsRefused();

    void logoIsFittedInto250Pixels_data();
    void logoIsFittedInto250Pixels();
    void logoNameTakesTheFileExtension_data();
    void logoNameTakesTheFileExtension();
    void laterLogoWithAnotherExtensionLeavesTheFirstFile();
    void unreadablePictureChangesNothing();
    void ownLogoChosenAgainStaysIntact();
    void cancelledDialogChangesNothing();
    void missingLogosFolderIsCreated();
    void failedCopyIsReportedAndKeepsTheStoredLogo();
    void logoOutsideTheRuleIsNeitherShownNorPrinted_data();
    void logoOutsideTheRuleIsNeitherShownNorPrinted();
};

// Each row names one required control; Edit17 holds mode_tva.
void DetailsTest::emptyFieldIsRefusedAndTheStoredValueComesBack_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : { "Edit1", "Memo1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit17" })
        QTest::newRow(field) << QString::fromLatin1(field);
}

// One required field at a time is blanked. The save must then be refused and the whole form
// reloaded from storage.
void DetailsTest::emptyFieldIsRefusedAndTheStoredValueComesBack()
{
    QFETCH(QString, field);
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    const QString before = c.storedRow();

    QWidget *emptied = control<QWidget>(&c.w(), field.toLatin1().constData());
    QString stored;
    // Memo1 gets whitespace that includes a line break, and the line edits get spaces and a tab.
    // Whitespace alone has to count as empty.
    if (auto *memo = qobject_cast<Memo *>(emptied)) {
        stored = memo->text();
        memo->setText(QStringLiteral(" \r\n\t "));
    } else {
        auto *edit = qobject_cast<QLineEdit *>(emptied);
        stored = edit->text();
        edit->setText(QStringLiteral("  \t"));
    }
    // Edit6 and CheckBox3 are also changed. Their values coming back shows that the refusal
    // reloads every field, not only the emptied one.
    if (field != QStringLiteral("Edit6"))
        child<QLineEdit>(c.w(), "Edit6")->setText(QStringLiteral("SAS"));
    child<QCheckBox>(c.w(), "CheckBox3")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(c.w(), "Button1"), Qt::LeftButton);

    QCOMPARE(c.app.ui().messages, QStringList { QStringLiteral("Tous les champs sont obligatoires !") });
    QCOMPARE(c.storedRow(), before);
    const QString shown = qobject_cast<Memo *>(emptied) ? qobject_cast<Memo *>(emptied)->text()
                                                        : qobject_cast<QLineEdit *>(emptied)->text();
    QCOMPARE(shown, stored);
    // "SARL" and an unchecked box are the stored values from OpenCompany.
    QCOMPARE(child<QLineEdit>(c.w(), "Edit6")->text(), QStringLiteral("SARL"));
    QVERIFY(!child<QCheckBox>(c.w(), "CheckBox3")->isChecked());
    QCOMPARE(c.app.form2().state.nom_entreprise, QStringLiteral("Acme"));
    QCOMPARE(c.w().windowTitle(), QStringLiteral("Korvane - Acme"));
}

void DetailsTest::saveTrimsAndRenamesEverywhere()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    TForm2 &w = c.w();
    child<QLineEdit>(w, "Edit1")->setText(QStringLiteral("  Acme Industries\t"));
    // Outer spaces, tabs and line breaks are trimmed, but the \r\n between address lines must be
    // kept.
    child<Memo>(w, "Memo1")->setText(QStringLiteral("\r\n  12 rue des Lilas\r\nBP 4\r\n75000 Paris  \r\n"));
    child<QLineEdit>(w, "Edit2")->setText(QStringLiteral(" 0607080910 "));
    child<QLineEdit>(w, "Edit3")->setText(QStringLiteral(" compta@acme.fr"));
    child<QLineEdit>(w, "Edit4")->setText(QStringLiteral("SIRET 1 "));
    child<QLineEdit>(w, "Edit5")->setText(QStringLiteral("\tSIREN 2"));
    child<QLineEdit>(w, "Edit6")->setText(QStringLiteral(" SAS "));
    child<QLineEdit>(w, "Edit17")->setText(QStringLiteral(" TVA 20 % "));
    child<QCheckBox>(w, "CheckBox3")->setChecked(true);
    // Neither number has a valid form: both warnings are overridden.
    c.app.ui().confirmAnswers << true << true;
    QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);

    QCOMPARE(c.app.ui().questions,
        (QStringList { QStringLiteral("Le SIREN doit compter 9 chiffres.\r\nEnregistrer quand même ?"),
            QStringLiteral("Le SIRET doit compter 14 chiffres.\r\nEnregistrer quand même ?") }));
    QCOMPARE(c.app.ui().messages,
        QStringList { QStringLiteral("Les informations de l'entreprise a été enregistrées !") });
    // The columns are nom, email, adresse, telephone, siret, siren, forme, mode_tva, tva, logo.
    // Edit2 feeds telephone, Edit3 email, Edit4 siret, Edit5 siren, Edit6 forme and Edit17
    // mode_tva. tva is 1 from the checked box, and the logo is still empty.
    QCOMPARE(c.storedRow(),
        QStringLiteral("Acme Industries|compta@acme.fr|12 rue des Lilas\r\nBP 4\r\n75000 Paris|"
                       "0607080910|SIRET 1|SIREN 2|SAS|TVA 20 %|1|"));
    QCOMPARE(c.app.form2().state.nom_entreprise, QStringLiteral("Acme Industries"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvane - Acme Industries"));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Acme Industries"));
    QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Acme Industries"));
    QCOMPARE(child<Memo>(w, "Memo1")->text(), QStringLiteral("12 rue des Lilas\r\nBP 4\r\n75000 Paris"));
    QVERIFY(child<QCheckBox>(w, "CheckBox3")->isChecked());
    QCOMPARE(w.state.id_entreprise, c.id);
    QCOMPARE(w.state.mode_tva_entreprise, QStringLiteral("TVA 20 %"));
    QVERIFY(w.state.tva_entreprise);
    // The company list in the first window must carry the new name and no longer the old one.
    QCOMPARE(c.app.form1().ComboBox1->findText(QStringLiteral("Acme")), -1);
    QVERIFY(c.app.form1().ComboBox1->findText(QStringLiteral("Acme Industries")) >= 0);

    // The flag saved is the box at the time of the click.
    child<QCheckBox>(w, "CheckBox3")->setChecked(false);
    c.app.ui().confirmAnswers << true << true;
    QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);
    // Unchecking before the second save has to store 0, and the box must stay unchecked after the
    // reload.
    QCOMPARE(c.app.db().scalarInt(QStringLiteral("SELECT tva FROM entreprise WHERE id = :I"), { c.id }), 0);
    QVERIFY(!child<QCheckBox>(w, "CheckBox3")->isChecked());
}

void DetailsTest::nameOfAnotherCompanyIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // " Bravo " trims to the other company's name, so it conflicts. Saving under its own name
    // "Acme" does not.
    QTest::newRow("another company's") << QStringLiteral(" Bravo ") << true;
    QTest::newRow("its own") << QStringLiteral("Acme") << false;
}

void DetailsTest::nameOfAnotherCompanyIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    OpenCompany c;
    const int other = c.app.addCompany(QStringLiteral("Bravo"));
    c.app.open(QStringLiteral("Acme"));
    const QString before = c.storedRow();
    child<QLineEdit>(c.w(), "Edit1")->setText(typed);
    child<QLineEdit>(c.w(), "Edit3")->setText(QStringLiteral("nouveau@acme.fr"));
    QTest::mouseClick(child<QPushButton>(c.w(), "Button1"), Qt::LeftButton);

    // Whether or not the save is refused, Bravo keeps its single row and its id.
    const int bravoRows = c.app.db().scalarInt(
        QStringLiteral("select COUNT (*)  from entreprise WHERE nom = :N"), { QStringLiteral("Bravo") });
    QCOMPARE(bravoRows, 1);
    QCOMPARE(c.app.db().scalarInt(
                 QStringLiteral("SELECT id FROM entreprise WHERE nom = :N"), { QStringLiteral("Bravo") }),
        other);
    if (refused) {
        QCOMPARE(
            c.app.ui().messages, QStringList { QStringLiteral("Une entreprise du même nom éxiste déjà !") });
        QCOMPARE(c.storedRow(), before);
        // Refusing reloads the whole form, so the email typed alongside the name is lost as well.
        QCOMPARE(child<QLineEdit>(c.w(), "Edit1")->text(), QStringLiteral("Acme"));
        QCOMPARE(child<QLineEdit>(c.w(), "Edit3")->text(), QStringLiteral("contact@acme.fr"));
        QCOMPARE(c.app.form2().state.nom_entreprise, QStringLiteral("Acme"));
        QCOMPARE(c.w().state.id_entreprise, c.id);
    } else {
        QCOMPARE(c.app.ui().messages,
            QStringList { QStringLiteral("Les informations de l'entreprise a été enregistrées !") });
        // The stored name is the typed one with outer whitespace trimmed.
        QCOMPARE(c.name(), trimmed(typed));
        QCOMPARE(child<QLineEdit>(c.w(), "Edit3")->text(), QStringLiteral("nouveau@acme.fr"));
    }
}

void DetailsTest::logoIsFittedInto250Pixels_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    // The longer side becomes 250 and the other is scaled, with .5 rounded to even. 100×250/400 =
    // 62.5 gives 62. 200×250/300 ≈ 166.7 gives 167. A small 10×30 picture is enlarged: 10×250/30 ≈
    // 83.3 gives 83.
    QTest::newRow("wide, half to even") << QSize(400, 100) << QSize(250, 62);
    QTest::newRow("high, half to even") << QSize(100, 400) << QSize(62, 250);
    QTest::newRow("square") << QSize(300, 300) << QSize(250, 250);
    QTest::newRow("wide, rounded up") << QSize(300, 200) << QSize(250, 167);
    QTest::newRow("small, enlarged") << QSize(10, 30) << QSize(83, 250);
}

void DetailsTest::logoIsFittedInto250Pixels()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    // The label is resized from its top-left corner, which must not move.
    const QPoint corner = child<QLabel>(c.w(), "Image1")->pos();
    c.chooseLogo(makePicture(pictures.path(), QStringLiteral("logo.png"), picture.width(), picture.height()));

    QCOMPARE(c.app.ui().errors, QStringList());
    QVERIFY(!child<QLabel>(c.w(), "Image1")->isHidden());
    QCOMPARE(child<QLabel>(c.w(), "Image1")->size(), shown);
    QCOMPARE(child<QLabel>(c.w(), "Image1")->pos(), corner);
    // The label scales its contents while the pixmap keeps the picture's own size.
    QVERIFY(child<QLabel>(c.w(), "Image1")->hasScaledContents());
    QCOMPARE(child<QLabel>(c.w(), "Image1")->pixmap().size(), picture);
}

void DetailsTest::logoNameTakesTheFileExtension_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("extension");
    // The extension is taken from the file name after its last dot, with its case kept. A dot that
    // appears only in the folder name gives no extension at all.
    QTest::newRow("upper case kept") << QStringLiteral("images") << QStringLiteral("logo.PNG")
                                     << QStringLiteral(".PNG");
    QTest::newRow("last dot") << QStringLiteral("images") << QStringLiteral("logo.v2.Png")
                              << QStringLiteral(".Png");
    QTest::newRow("dot in folder only") << QStringLiteral("v1.2") << QStringLiteral("logo") << QString();
}

void DetailsTest::logoNameTakesTheFileExtension()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, extension);
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    const QString source = makePicture(pictures.path() + QLatin1Char('/') + folder, file, 40, 20);
    c.chooseLogo(source);

    // The stored name is the company id followed by the extension. For example, id 1 with
    // "logo.PNG" gives "1.PNG".
    const QString expected = QString::number(c.id) + extension;
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(c.storedLogo(), expected);
    QCOMPARE(c.w().state.logo, expected);
    // The logo under logos/ must be a byte-for-byte copy of the chosen file.
    QCOMPARE(readFile(c.logoPath(expected)), readFile(source));
    QCOMPARE(c.app.ui().messages, QStringList());
}

void DetailsTest::laterLogoWithAnotherExtensionLeavesTheFirstFile()
{
    // Six companies are added first, so Acme's id is not the first one given.
    OpenCompany c(6);
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    const QString png = makePicture(pictures.path(), QStringLiteral("logo.PNG"), 50, 50);
    const QString jpg = pictures.path() + QStringLiteral("/photo.jpg");
    // The same picture is saved again as a JPEG, so the second choice has a different extension.
    QVERIFY(QImage(png).save(jpg, "JPG"));
    const QString n = QString::number(c.id);

    c.chooseLogo(png);
    QCOMPARE(c.storedLogo(), n + QStringLiteral(".PNG"));
    c.chooseLogo(jpg);
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(c.storedLogo(), n + QStringLiteral(".jpg"));
    QCOMPARE(c.w().state.logo, n + QStringLiteral(".jpg"));
    QCOMPARE(readFile(c.logoPath(n + QStringLiteral(".jpg"))), readFile(jpg));
    // Choosing the .jpg updates the stored name, but the earlier .PNG file under the same id stays
    // in logos/.
    QCOMPARE(readFile(c.logoPath(n + QStringLiteral(".PNG"))), readFile(png));

    // The next opening shows the new logo.
    c.w().close();
    c.app.open(QStringLiteral("Acme"));
    QVERIFY(!child<QLabel>(c.w(), "Image1")->isHidden());
    // The 50×50 logo is square, so it is shown at 250×250.
    QCOMPARE(child<QLabel>(c.w(), "Image1")->size(), QSize(250, 250));
}

void DetailsTest::unreadablePictureChangesNothing()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    c.chooseLogo(makePicture(pictures.path(), QStringLiteral("logo.png"), 30, 20));
    const QString stored = c.storedLogo();
    const QByteArray storedBytes = readFile(c.logoPath(stored));
    const QStringList files = QDir(c.app.dir() + QStringLiteral("logos")).entryList(QDir::Files);

    const QString bad = pictures.path() + QStringLiteral("/scan.png");
    QFile badFile(bad);
    QVERIFY(badFile.open(QIODevice::WriteOnly));
    badFile.write("this is no picture at all");
    badFile.close();
    // The expected error is QImageReader's own text for this file. A period is added only when the
    // last character's code is above '.'; a text ending in '.', or in a lower code such as ',' or
    // a space, is left as it is.
    QImageReader reader(bad);
    QVERIFY(reader.read().isNull());
    QString expected = reader.errorString();
    if (expected.back().unicode() > u'.')
        expected += QLatin1Char('.');

    c.chooseLogo(bad);
    QCOMPARE(c.app.ui().errors, QStringList { expected });
    // The stored name, its file and the list of files in logos/ must all be unchanged after the
    // refusal.
    QCOMPARE(c.storedLogo(), stored);
    QCOMPARE(c.w().state.logo, stored);
    QCOMPARE(readFile(c.logoPath(stored)), storedBytes);
    QCOMPARE(QDir(c.app.dir() + QStringLiteral("logos")).entryList(QDir::Files), files);
    // After the unreadable choice, the logo label is expected to be hidden.
    QVERIFY(child<QLabel>(c.w(), "Image1")->isHidden());
}

void DetailsTest::ownLogoChosenAgainStaysIntact()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    const QString source = makePicture(pictures.path(), QStringLiteral("logo.png"), 64, 32);
    c.chooseLogo(source);
    const QString stored = c.storedLogo();
    QCOMPARE(stored, QString::number(c.id) + QStringLiteral(".png"));

    // Through another spelling of the same path.
    c.chooseLogo(c.app.dir() + QStringLiteral("logos/../logos/") + stored);
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(c.storedLogo(), stored);
    QCOMPARE(readFile(c.logoPath(stored)), readFile(source));
    QVERIFY(!child<QLabel>(c.w(), "Image1")->isHidden());
    // 64×32 becomes 250×125.
    QCOMPARE(child<QLabel>(c.w(), "Image1")->size(), QSize(250, 125));
}

void DetailsTest::cancelledDialogChangesNothing()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    c.chooseLogo(makePicture(pictures.path(), QStringLiteral("logo.png"), 100, 400));
    const QString stored = c.storedLogo();

    // An empty answer stands for a cancelled dialog. Nothing is stored or reported, and the
    // earlier 100×400 logo stays shown at 62×250.
    c.chooseLogo(QString());
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(c.app.ui().messages, QStringList());
    QCOMPARE(c.storedLogo(), stored);
    QVERIFY(!child<QLabel>(c.w(), "Image1")->isHidden());
    QCOMPARE(child<QLabel>(c.w(), "Image1")->size(), QSize(62, 250));

    // The dialog offers the formats the display reads.
    const QString filter = c.app.ui().fileDialogs.last().filter;
    for (const char *pattern : { "*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif" })
        QVERIFY2(filter.contains(QLatin1String(pattern)), qPrintable(filter));
}

void DetailsTest::missingLogosFolderIsCreated()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    // With logos/ removed, choosing a logo has to create the folder again.
    QVERIFY(QDir(c.app.dir() + QStringLiteral("logos")).removeRecursively());
    QTemporaryDir pictures;
    const QString source = makePicture(pictures.path(), QStringLiteral("logo.gif.png"), 20, 20);
    c.chooseLogo(source);
    QCOMPARE(c.app.ui().errors, QStringList());
    // "logo.gif.png" is stored with ".png", taken from the last dot.
    QCOMPARE(readFile(c.logoPath(QString::number(c.id) + QStringLiteral(".png"))), readFile(source));
}

void DetailsTest::failedCopyIsReportedAndKeepsTheStoredLogo()
{
    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    QTemporaryDir pictures;
    c.chooseLogo(makePicture(pictures.path(), QStringLiteral("old.png"), 300, 200));
    const QString stored = c.storedLogo();

    // A file in the way of the folder makes every copy fail.
    QVERIFY(QDir(c.app.dir() + QStringLiteral("logos")).removeRecursively());
    // An empty file named logos stands where the folder should be.
    QFile blocker(c.app.dir() + QStringLiteral("logos"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    c.chooseLogo(makePicture(pictures.path(), QStringLiteral("new.jpg"), 30, 30));
    QCOMPARE(c.app.ui().errors.size(), 1);
    // The one error reported must name the logos path. The stored name and the form state keep the
    // old logo.
    QVERIFY2(c.app.ui().errors.constFirst().contains(QStringLiteral("logos")),
        qPrintable(c.app.ui().errors.constFirst()));
    QCOMPARE(c.storedLogo(), stored);
    QCOMPARE(c.w().state.logo, stored);
}

void DetailsTest::invoiceMentionsAreCheckedThenSaved_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // No confirmAnswers are queued for these rows.
    QTest::addColumn<QStringList>("questions"); // each answered No
    // The saved branch below runs only when the message equals the saved text. Every other row,
    // including those with an empty message that expect just the question, expects nothing
    // written.
    QTest::addColumn<QString>("message"); // empty: saved

    const QString saved = QStringLiteral("Les informations de l'entreprise a été enregistrées !");
    // Spaces inside the VAT number are accepted. Only the outer ones are trimmed when it is
    // stored.
    QTest::newRow("valid") << "EditTvaIntra"
                           << " FR 44 732829320 " << QStringList() << saved;
    QTest::newRow("VAT number, wrong key")
        << "EditTvaIntra"
        << "FR45732829320" << QStringList()
        << "Le numéro de TVA FR45732829320 n'est pas valable : sa clé ne correspond pas au SIREN.";
    // This IBAN differs from the valid one set below only in its last digit. The message shows it
    // without spaces.
    QTest::newRow("IBAN, wrong check digits")
        << "EditIban"
        << "FR76 3000 6000 0112 3456 7890 188" << QStringList()
        << "L'IBAN FR7630006000011234567890188 n'est pas valable : ses chiffres de contrôle sont faux.";
    QTest::newRow("BIC, wrong length")
        << "EditBic"
        << "BNPA" << QStringList()
        << "Le BIC doit compter 8 ou 11 lettres et chiffres (BNPAFRPP ou BNPAFRPPXXX).";
    // This SIREN differs from the stored "732 829 320" only in its last digit.
    QTest::newRow("SIREN, wrong key, not confirmed")
        << "Edit5"
        << "732 829 321"
        << QStringList { QStringLiteral("Le SIREN 732829321 n'est pas valable : sa clé de "
                                        "contrôle est fausse.\r\nEnregistrer quand même ?") }
        << QString();
    // The SIRET here has 13 digits instead of 14.
    QTest::newRow("SIRET, wrong length, not confirmed")
        << "Edit4"
        << "732 829 320 0007"
        << QStringList { QStringLiteral("Le SIRET doit compter 14 chiffres.\r\n"
                                        "Enregistrer quand même ?") }
        << QString();
}

void DetailsTest::invoiceMentionsAreCheckedThenSaved()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, questions);
    QFETCH(QString, message);

    OpenCompany c;
    c.app.open(QStringLiteral("Acme"));
    TForm2 &w = c.w();
    // Every mention is first given a valid value, then the row's field is overwritten with the
    // row's text. Only that field can therefore fail.
    child<QLineEdit>(w, "EditTvaIntra")->setText(QStringLiteral("FR44732829320"));
    child<QLineEdit>(w, "EditImmatriculation")->setText(QStringLiteral(" RCS Strasbourg 732 829 320 "));
    child<QLineEdit>(w, "EditIban")->setText(QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
    child<QLineEdit>(w, "EditBic")->setText(QStringLiteral("BNPAFRPP"));
    child<QSpinBox>(w, "SpinDelaiPaiement")->setValue(45);
    child<QLineEdit>(w, "EditPenalites")->setText(QStringLiteral("Pénalités : 10 %"));
    child<QLineEdit>(w, "EditEscompte")->setText(QStringLiteral("Escompte 2 % à 8 jours"));
    control<QLineEdit>(&w, field.toLatin1().constData())->setText(typed);
    // storedRow() reads the database, so capturing it after the typing still gives the state
    // before the save.
    const QString before = c.storedRow();
    QTest::mouseClick(child<QPushButton>(w, "Button1"), Qt::LeftButton);

    QCOMPARE(c.app.ui().questions, questions);
    QCOMPARE(c.app.ui().messages, message.isEmpty() ? QStringList() : QStringList { message });
    const Company stored = readCompany(c.app.db(), c.id);
    if (message != QStringLiteral("Les informations de l'entreprise a été enregistrées !")) {
        // Nothing written; what was typed stays to be corrected.
        QCOMPARE(c.storedRow(), before);
        // An empty iban and a payment delay of 30 are what the row held before the click, so
        // neither the typed IBAN nor 45 was written.
        QCOMPARE(stored.iban, QString());
        QCOMPARE(stored.delai_paiement, 30);
        // The typed text stays in its field so it can be corrected.
        QCOMPARE(control<QLineEdit>(&w, field.toLatin1().constData())->text(), typed);
        return;
    }
    QCOMPARE(stored.tva_intracommunautaire, QStringLiteral("FR 44 732829320"));
    QCOMPARE(stored.immatriculation, QStringLiteral("RCS Strasbourg 732 829 320"));
    QCOMPARE(stored.iban, QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
    QCOMPARE(stored.bic, QStringLiteral("BNPAFRPP"));
    QCOMPARE(stored.delai_paiement, 45);
    QCOMPARE(stored.penalites_retard, QStringLiteral("Pénalités : 10 %"));
    QCOMPARE(stored.escompte, QStringLiteral("Escompte 2 % à 8 jours"));
    // The reload shows what was saved.
    QCOMPARE(
        child<QLineEdit>(w, "EditImmatriculation")->text(), QStringLiteral("RCS Strasbourg 732 829 320"));
    QCOMPARE(child<QSpinBox>(w, "SpinDelaiPaiement")->value(), 45);
    QCOMPARE(w.state.delai_paiement_entreprise, 45);
}

void DetailsTest::companyWithoutTextsIsOfferedTheUsualOnes()
{
    OpenCompany c;
    // As a company from before the texts existed.
    c.app.db().exec(
        QStringLiteral("UPDATE entreprise SET penalites_retard = '', escompte = '' WHERE id = :I"), { c.id });
    c.app.open(QStringLiteral("Acme"));
    // These texts are shown in the form when the stored ones are empty. The stored columns stay
    // empty until a save, which then writes them.
    const QString penalty = QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal");
    const QString discount = QStringLiteral("Pas d'escompte pour paiement anticipé");
    QCOMPARE(child<QLineEdit>(c.w(), "EditPenalites")->text(), penalty);
    QCOMPARE(child<QLineEdit>(c.w(), "EditEscompte")->text(), discount);
    QCOMPARE(readCompany(c.app.db(), c.id).penalites_retard, QString());

    QTest::mouseClick(child<QPushButton>(c.w(), "Button1"), Qt::LeftButton);
    QCOMPARE(readCompany(c.app.db(), c.id).penalites_retard, penalty);
    QCOMPARE(readCompany(c.app.db(), c.id).escompte, discount);
}

void DetailsTest::logoOutsideTheRuleIsNeitherShownNorPrinted_data()
{
    QTest::addColumn<QString>("logo"); // the stored name; @DIR@ is the application folder
    QTest::addColumn<QString>("file"); // what is put in logos/ under `logo`: png, svg, big, link or nothing
    QTest::addColumn<bool>("used");
    // Only a plain picture file inside logos/, named by a relative name, is used. Refused are
    // names that climb out, absolute paths, devices, SVG content under any name, an 11 MB file, a
    // symbolic link and a missing file.
    QTest::newRow("picture of the folder") << "1.png"
                                           << "png" << true;
    QTest::newRow("parent part") << "../dehors.png"
                                 << "" << false;
    QTest::newRow("absolute path") << "@DIR@dehors.png"
                                   << "" << false;
    QTest::newRow("device") << "/dev/zero"
                            << "" << false;
    QTest::newRow("SVG naming an outside file") << "1.svg"
                                                << "svg" << false;
    QTest::newRow("SVG under a PNG name") << "1.png"
                                          << "svg" << false;
    QTest::newRow("11 MB file") << "1.png"
                                << "big" << false;
    QTest::newRow("link to an outside picture") << "1.png"
                                                << "link" << false;
    QTest::newRow("missing file") << "1.png"
                                  << "" << false;
}

void DetailsTest::logoOutsideTheRuleIsNeitherShownNorPrinted()
{
    QFETCH(QString, logo);
    QFETCH(QString, file);
    QFETCH(bool, used);
    OpenCompany c;
    // The outside picture sits in the application folder itself. "../dehors.png" from logos/ and
    // the @DIR@ row both point at it.
    const QString outside = makePicture(c.app.dir(), QStringLiteral("dehors.png"), 40, 30);
    logo.replace(QStringLiteral("@DIR@"), c.app.dir());
    const QString inFolder = c.logoPath(logo);
    if (file == QLatin1String("png")) {
        makePicture(c.app.dir() + QStringLiteral("logos"), logo, 40, 30);
    } else if (file == QLatin1String("svg")) {
        writeFile(inFolder,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"40\" height=\"30\"><image xlink:href=\"file://"
                + QFile::encodeName(outside) + "\" width=\"40\" height=\"30\"/></svg>");
    } else if (file == QLatin1String("big")) {
        // A real PNG followed by 11 MiB of zero bytes.
        writeFile(inFolder, readFile(outside) + QByteArray(11 * 1024 * 1024, '\0'));
    } else if (file == QLatin1String("link")) {
        QVERIFY(QFile::link(outside, inFolder));
    }
    // The name is written directly into the row, bypassing chooseLogo. The opening that follows
    // then applies the rule to it.
    c.app.db().exec(QStringLiteral("UPDATE entreprise SET logo = :L WHERE id = :I"), { logo, c.id });
    c.app.open(QStringLiteral("Acme"));

    // A refused logo raises no error. LabelLogoRefuse appears instead of the image, with its fixed
    // prefix.
    QCOMPARE(c.app.ui().errors, QStringList());
    QCOMPARE(child<QLabel>(c.w(), "Image1")->isHidden(), !used);
    QCOMPARE(child<QLabel>(c.w(), "LabelLogoRefuse")->isHidden(), used);
    if (!used)
        QVERIFY2(child<QLabel>(c.w(), "LabelLogoRefuse")
                     ->text()
                     .startsWith(QStringLiteral("Logo non affiché ni imprimé : ")),
            qPrintable(child<QLabel>(c.w(), "LabelLogoRefuse")->text()));

    // An invoice row for the company is inserted so that a page can be written for it.
    c.app.db().exec(
        QStringLiteral("INSERT INTO facture_devis (nom, est_devis, numero, date_, client, entreprise) "
                       "VALUES ('F1', 0, 1, '2024-03-15', 0, :E)"),
        { c.id });
    const qint64 document
        = c.app.db().scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'F1'"));
    // The page is written under html2pdf/, which has to exist first.
    QVERIFY(QDir().mkpath(c.app.dir() + QStringLiteral("html2pdf")));
    CompanyHeading heading;
    // The page builder receives the logo name held by the form's state. The page must contain an
    // <img> only in the accepted case.
    heading.logo = c.w().state.logo;
    heading.nom_entreprise = QStringLiteral("Acme");
    writeDocumentPage(readInvoiceRecord(c.app.db(), document), heading, c.app.dir());
    const QByteArray page = readFile(c.app.dir() + QStringLiteral("html2pdf/facture_devis.html"));
    QCOMPARE(page.contains("<img"), used);
}

QTEST_MAIN(DetailsTest)
#include "test_details.moc"
