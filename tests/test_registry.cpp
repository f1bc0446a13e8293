/*
 * Exercises the company manager window by building a fresh AppFixture in each test and driving its
 * edits, buttons and pick lists as a user would. Answers to confirmations and choice lists are
 * queued on the fixture's scripted UI before a click. The messages, questions, choices and errors
 * that UI records are compared afterwards. Companies are added either through the add group, via
 * add(), or straight into the database with addCompany(); in the second case
 * rafraichitEntreprises() must run before the pick lists show them. Stored results are checked
 * against the entreprise table as read back by names().
 */
#include "AppFixture.h"
#include "TestFiles.h"

#include "main/gui/Controls.h"
#include "output/FolderUtils.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The company manager window, driven through its controls.
class RegistryTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsOnlyTheAddGroup();
    void addingTrimsAndRefusesExactDuplicates();
    void addingRefusesAnEmptyName_data();
    void addingRefusesAnEmptyName();
    void renameChecksInOrder_data();
    void renameChecksInOrder();
    void deleteAnsweredNoChangesNothing();
    void deletingTheOnlyCompanyHidesTheGroups();
    void listsFollowTheFrenchOrder();
    void pickListsTakeNoTypedText();
    void openShowsTheWorkspaceTitledWithTheName();
    void companiesAreActedOnByTheirIds();
    void restoreBringsBackABackupWithNoCompanyOpen();

private:
    // Types the name into the add edit and clicks the add button, so trimming, the empty check and
    // the duplicate check all run as they would for a user.
    static void add(AppFixture &app, const QString &typed)
    {
        app.form1().Edit1->setText(typed);
        QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    }
    // Lists stored company names in id order, which is insertion order, so expected lists read in
    // the order the test added the companies.
    static QStringList names(AppFixture &app)
    {
        QStringList result;
        ResultSet rows = app.db().select(QStringLiteral("SELECT nom FROM entreprise ORDER BY id"));
        while (rows.next())
            result << rows.text(QStringLiteral("nom"));
        return result;
    }
};

void RegistryTest::firstStartShowsOnlyTheAddGroup()
{
    AppFixture app;
    TForm1 &f = app.form1();
    QCOMPARE(f.windowTitle(), QStringLiteral("Korvane - Gestion des entreprises"));
    // The folder label shows the fixture's application folder.
    QCOMPARE(f.Label2->text(), app.dir());
    // Before any company exists only the add group shows; the open, rename and delete groups each
    // need a company to pick.
    QVERIFY(f.GroupBox1->isVisible());
    QVERIFY(!f.GroupBox2->isVisible());
    QVERIFY(!f.GroupBox3->isVisible());
    QVERIFY(!f.GroupBox4->isVisible());

    // Adding the first company reveals the other three groups and selects the new company in each
    // of their pick lists.
    add(app, QStringLiteral("Acme"));
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Entreprise ajoutée !") });
    QVERIFY(f.GroupBox2->isVisible() && f.GroupBox3->isVisible() && f.GroupBox4->isVisible());
    for (PickList *list : { f.ComboBox1, f.ComboBox2, f.ComboBox3 })
        QCOMPARE(list->selectedText(), QStringLiteral("Acme"));
    // A company added through the window gets this VAT mention by default.
    QCOMPARE(app.db().scalar(QStringLiteral("SELECT mode_tva FROM entreprise")).toString(),
        QStringLiteral("TVA non applicable, art. 293-B du CGI"));
}

void RegistryTest::addingTrimsAndRefusesExactDuplicates()
{
    AppFixture app;
    // Blanks around the name are trimmed, so the second add of the same name is refused. The check
    // is exact, so the upper-case spelling counts as a different company. A name holding an
    // apostrophe is stored and matched like any other. Five adds thus give three rows and five
    // messages.
    add(app, QStringLiteral("  Acme  "));
    add(app, QStringLiteral("Acme"));
    add(app, QStringLiteral("ACME"));
    add(app, QStringLiteral("L'Atelier"));
    add(app, QStringLiteral("L'Atelier"));
    QCOMPARE(names(app),
        (QStringList { QStringLiteral("Acme"), QStringLiteral("ACME"), QStringLiteral("L'Atelier") }));
    QCOMPARE(app.ui().messages,
        (QStringList { QStringLiteral("Entreprise ajoutée !"),
            QStringLiteral("Une entreprise du même nom éxiste déjà !"),
            QStringLiteral("Entreprise ajoutée !"), QStringLiteral("Entreprise ajoutée !"),
            QStringLiteral("Une entreprise du même nom éxiste déjà !") }));
    // A refused add leaves the typed text in the edit.
    QCOMPARE(app.form1().Edit1->text(), QStringLiteral("L'Atelier"));
}

void RegistryTest::addingRefusesAnEmptyName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    // Like a null string, text made only of whitespace, including tab, carriage return and line
    // feed, counts as empty once trimmed.
    QTest::newRow("tab and line break") << QStringLiteral("\t\r\n");
}

void RegistryTest::addingRefusesAnEmptyName()
{
    QFETCH(QString, typed);
    AppFixture app;
    add(app, typed);
    QCOMPARE(
        app.ui().messages, QStringList { QStringLiteral("Le nom d'une entreprise ne doit pas être vide !") });
    QVERIFY(names(app).isEmpty());
}

void RegistryTest::renameChecksInOrder_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored");
    const QString acme = QStringLiteral("Acme");
    const QString zoo = QStringLiteral("Zoo");
    // A trailing blank is trimmed, so the new name equals the stored one and the rename is
    // refused.
    QTest::newRow("equal after trimming")
        << QStringLiteral("Acme ") << QStringLiteral("L'ancien nom est égal au nouveau nom !")
        << QStringList { acme, zoo };
    QTest::newRow("empty") << QString() << QStringLiteral("Le nouveau nom ne doit pas être vide !")
                           << QStringList { acme, zoo };
    // The new name is trimmed before the lookup, so a leading blank still clashes with the other
    // stored company.
    QTest::newRow("taken") << QStringLiteral(" Zoo")
                           << QStringLiteral("Une entreprise du même nom éxiste déjà !")
                           << QStringList { acme, zoo };
    // The case differs, so the rename goes through and replaces the first row's name.
    QTest::newRow("other case is free") << QStringLiteral("ACME") << QStringLiteral("Entreprise renommée !")
                                        << QStringList { QStringLiteral("ACME"), zoo };
    QTest::newRow("quote in name") << QStringLiteral("L'Atelier") << QStringLiteral("Entreprise renommée !")
                                   << QStringList { QStringLiteral("L'Atelier"), zoo };
}

void RegistryTest::renameChecksInOrder()
{
    QFETCH(QString, newName);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    AppFixture app;
    // The rows are written straight into the database; rafraichitEntreprises() reloads the pick
    // lists so the rename list can select one.
    app.addCompany(QStringLiteral("Acme"));
    app.addCompany(QStringLiteral("Zoo"));
    app.form1().rafraichitEntreprises();
    QVERIFY(app.form1().ComboBox2->selectFirstEqual(QStringLiteral("Acme")));
    app.form1().Edit2->setText(newName);
    QTest::mouseClick(app.form1().Button3, Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { message });
    QCOMPARE(names(app), stored);
    // The rename edit keeps what was typed, whether the rename succeeded or not.
    QCOMPARE(app.form1().Edit2->text(), newName);
}

void RegistryTest::deleteAnsweredNoChangesNothing()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    app.form1().rafraichitEntreprises();
    // The queued false answers the confirmation with no, so only the question is recorded.
    app.ui().confirmAnswers.enqueue(false);
    QTest::mouseClick(app.form1().Button4, Qt::LeftButton);
    QCOMPARE(app.ui().questions,
        QStringList { QStringLiteral("Voulez-vous vraiment supprimer cette entreprise ?") });
    QVERIFY(app.ui().messages.isEmpty());
    QCOMPARE(names(app), QStringList { QStringLiteral("Acme") });
}

void RegistryTest::deletingTheOnlyCompanyHidesTheGroups()
{
    AppFixture app;
    // A client row pointing at the company is added to show what deletion leaves behind.
    const int id = app.addCompany(QStringLiteral("Acme"));
    app.db().exec(QStringLiteral("INSERT INTO client (identifiant, entreprise) VALUES ('C1', :E)"), { id });
    app.form1().rafraichitEntreprises();
    app.ui().confirmAnswers.enqueue(true);
    QTest::mouseClick(app.form1().Button4, Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Entreprise supprimée !") });
    QVERIFY(names(app).isEmpty());
    // With no company left, the open, rename and delete groups hide again.
    QVERIFY(!app.form1().GroupBox2->isVisible());
    QVERIFY(!app.form1().GroupBox3->isVisible());
    QVERIFY(!app.form1().GroupBox4->isVisible());
    // Only the company row goes; its clients stay behind.
    QCOMPARE(app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM client")), 1);
}

void RegistryTest::listsFollowTheFrenchOrder()
{
    AppFixture app;
    // The names are added out of order, with accents and mixed case. Each list sorts them ignoring
    // case and accents, placing É with E and è with e, and selects its first entry.
    for (const char *name : { "Zoo", "zèbre", "Élodie", "abc", "Acme" })
        app.addCompany(QString::fromUtf8(name));
    app.form1().rafraichitEntreprises();
    const QStringList expected { QStringLiteral("abc"), QStringLiteral("Acme"), QStringLiteral("Élodie"),
        QStringLiteral("zèbre"), QStringLiteral("Zoo") };
    for (PickList *list : { app.form1().ComboBox1, app.form1().ComboBox2, app.form1().ComboBox3 }) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, expected);
        QCOMPARE(list->currentIndex(), 0);
    }
}

void RegistryTest::pickListsTakeNoTypedText()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    app.addCompany(QStringLiteral("Zoo"));
    app.form1().rafraichitEntreprises();
    for (PickList *list : { app.form1().ComboBox1, app.form1().ComboBox2, app.form1().ComboBox3 }) {
        // Typed keys neither edit nor search the list, so the selection stays on the first
        // company.
        QTest::keyClicks(list, QStringLiteral("Zo"));
        QCOMPARE(list->selectedText(), QStringLiteral("Acme"));
    }
}

void RegistryTest::openShowsTheWorkspaceTitledWithTheName()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    app.addCompany(QStringLiteral("L'Atelier"));
    // The start-up builds the manager only; the workspace comes with "Ouvrir".
    const auto workspaces = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.cbegin(), windows.cend(),
            [](const QWidget *w) { return w->objectName() == QLatin1String("Form2"); });
    };
    QCOMPARE(workspaces(), 0);
    // Opening by name builds the workspace, modal to the whole application and titled with the
    // company name.
    app.open(QStringLiteral("L'Atelier"));
    QCOMPARE(workspaces(), 1);
    QCOMPARE(app.form2().state.nom_entreprise, QStringLiteral("L'Atelier"));
    QVERIFY(app.form2().isVisible());
    QCOMPARE(app.form2().windowModality(), Qt::ApplicationModal);
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Korvane - L'Atelier"));
    app.form2().close();
    // Opening another company after closing the first still leaves exactly one workspace.
    app.open(QStringLiteral("Acme"));
    QCOMPARE(workspaces(), 1);
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Korvane - Acme"));
    QVERIFY(app.ui().errors.isEmpty());
}

void RegistryTest::restoreBringsBackABackupWithNoCompanyOpen()
{
    AppFixture app;
    app.addCompany(QStringLiteral("Acme"));
    app.form1().rafraichitEntreprises();
    QTemporaryDir other;
    {
        Database db;
        db.setPath(other.filePath(QStringLiteral("base.db")));
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Bêta')"));
    }
    writeFile(other.filePath(QStringLiteral("PDF/1.pdf")), "%PDF-1.4 un");
    const QString backup = app.dir() + QStringLiteral("sauvegardes/sauvegarde-2026-01-02-030405.zip");
    QVERIFY(QDir().mkpath(app.dir() + QStringLiteral("sauvegardes")));
    ZipFolder(other.path(), backup);

    // Cancelling the list changes nothing.
    QTest::mouseClick(app.form1().ButtonRestaurer, Qt::LeftButton);
    // With no choice answer queued the list is cancelled. It offered one entry, the backup's file
    // name followed by its size in octets, and the stored data is unchanged.
    QCOMPARE(app.ui().choices.size(), 1);
    QCOMPARE(app.ui().choices[0].size(), 1);
    QVERIFY2(app.ui().choices[0][0].startsWith(QStringLiteral("sauvegarde-2026-01-02-030405.zip — ")),
        qPrintable(app.ui().choices[0][0]));
    QVERIFY2(app.ui().choices[0][0].endsWith(QStringLiteral(" octets")), qPrintable(app.ui().choices[0][0]));
    QCOMPARE(names(app), QStringList { QStringLiteral("Acme") });

    // reset() clears what the first attempt recorded; answering 0 then picks the only backup.
    app.ui().reset();
    app.ui().choiceAnswers.enqueue(0);
    QTest::mouseClick(app.form1().ButtonRestaurer, Qt::LeftButton);
    QCOMPARE(app.ui().errors, QStringList());
    // There is one message of two lines: the import notice, then where the replaced data was saved
    // inside the backups folder.
    QCOMPARE(app.ui().messages.size(), 1);
    const QStringList shown = app.ui().messages[0].split(QLatin1Char('\n'));
    QCOMPARE(shown[0], QStringLiteral("Base de données importée !"));
    QVERIFY2(shown.value(1).startsWith(QStringLiteral("Les données remplacées sont sauvegardées dans « ")
                 + app.dir() + QStringLiteral("sauvegardes/sauvegarde-")),
        qPrintable(app.ui().messages[0]));
    // The busy indicator was shown at least once, and every show was matched by a hide.
    QCOMPARE(app.ui().busyDepth, 0);
    QVERIFY(!app.ui().busyCounts.isEmpty());
    // The database and the PDF folder now match the backup. The backups folder holds two files:
    // the restored archive and the backup of the replaced data.
    QCOMPARE(names(app), QStringList { QStringLiteral("Bêta") });
    QCOMPARE(filesUnder(app.dir() + QStringLiteral("PDF")), QStringList { QStringLiteral("1.pdf") });
    QCOMPARE(QDir(app.dir() + QStringLiteral("sauvegardes")).entryList(QDir::Files).size(), 2);
}

// A name that does not read back as it was written (a non-character pasted
// into it) still opens, renames and deletes its own company, never another.
void RegistryTest::companiesAreActedOnByTheirIds()
{
    AppFixture app;
    const int other = app.addCompany(QStringLiteral("Autre"));
    // U+FFFE is a non-character, so this name may not read back as written and the company can
    // only be found by its id.
    app.db().exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES (:N)"),
        { QStringLiteral("Bizarre ") + QChar(0xFFFE) });
    // The odd company was inserted last, so it has the largest id.
    const qint64 odd = app.db().scalarId(QStringLiteral("SELECT max(id) FROM entreprise"));
    app.form1().rafraichitEntreprises();
    PickList *open = app.form1().ComboBox1;
    // Its name sorts after the other one, so it is the last entry of each list.
    open->setCurrentIndex(open->count() - 1);
    QVERIFY(open->selectedText().startsWith(QStringLiteral("Bizarre")));
    // Lays out the window so the open button has its geometry before the click lands on its
    // centre.
    app.form1().layout()->activate();
    QTest::mouseClick(app.form1().Button2, Qt::LeftButton);
    // The workspace received the odd company's id rather than some row found by name.
    QCOMPARE(app.form2().state.id_entreprise, odd);
    app.form2().close();

    PickList *rename = app.form1().ComboBox2;
    rename->setCurrentIndex(rename->count() - 1);
    app.form1().Edit2->setText(QStringLiteral("Renommée"));
    QTest::mouseClick(app.form1().Button3, Qt::LeftButton);
    // The rename changed the row with that id.
    QCOMPARE(app.db().scalar(QStringLiteral("SELECT nom FROM entreprise WHERE id = :I"), { odd }).toString(),
        QStringLiteral("Renommée"));

    app.ui().confirmAnswers.enqueue(true);
    PickList *remove = app.form1().ComboBox3;
    // After the rename the name reads back as typed, so the delete list can select it by text.
    QVERIFY(remove->selectFirstEqual(QStringLiteral("Renommée")));
    QTest::mouseClick(app.form1().Button4, Qt::LeftButton);
    // Only the renamed row is deleted; the other company stays.
    QCOMPARE(app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM entreprise WHERE id = :I"), { odd }), 0);
    QCOMPARE(
        app.db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM entreprise WHERE id = :I"), { other }), 1);
}

QTEST_MAIN(RegistryTest)
#include "test_registry.moc"
