/*
 * Builds and drives the company manager window. The constructor lays out four groups (add, open,
 * rename, delete) plus About and Restore buttons. On the first showing, FormActivate() prepares
 * the application folder, recovers an interrupted import, opens the database and fills the lists.
 * The add, rename and delete handlers check their input, change the companies through storage
 * calls, then call rafraichitEntreprises() so the three lists and the shown groups match.
 * Restoring a backup replaces the database and runs FormActivate() again.
 */
#include "registry/TForm1.h"

#include "main/AppFolder.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/Version.h"
#include "main/gui/BusyWindow.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/DataSetArchive.h"
#include "output/DataSetLayout.h"
#include "output/FilePaths.h"
#include "output/ImportRecovery.h"
#include "output/PdfStore.h"
#include "storage/Companies.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The VAT mention given to every company created here.
const QString defaultVatMode = QStringLiteral("TVA non applicable, art. 293-B du CGI");
} // namespace

TForm1::TForm1(Session &session, const QString &executableFile, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_executableFile(executableFile)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Korvane - Gestion des entreprises"));
    resize(859, 714);
    buildControls();
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(16);

    // Label2 shows the data folder, set by FormActivate. It is plain text so the path is never
    // read as markup.
    Label2 = named(new QLabel(this), "Label2");
    Label2->setTextFormat(Qt::PlainText);
    layout->addWidget(Label2);

    // Every group gets a grid whose second column takes the spare width, and each group is capped
    // at 460 pixels wide.
    auto makeGroup = [this, layout](const char *name, const QString &caption) {
        auto *group = named(new QGroupBox(caption, this), name);
        group->setMaximumWidth(460);
        layout->addWidget(group);
        auto *grid = new QGridLayout(group);
        grid->setColumnStretch(1, 1);
        return std::pair { group, grid };
    };

    auto [g1, grid1] = makeGroup("GroupBox1", QStringLiteral("Ajout d'une entreprise"));
    GroupBox1 = g1;
    Label1 = named(new QLabel(QStringLiteral("Nom de l'entreprise"), g1), "Label1");
    Edit1 = named(new QLineEdit(g1), "Edit1");
    Button1 = named(new QPushButton(QStringLiteral("Ajouter"), g1), "Button1");
    // Edit1 spans both columns under its label, with the button beside it in column 2.
    grid1->addWidget(Label1, 0, 0, 1, 2);
    grid1->addWidget(Edit1, 1, 0, 1, 2);
    grid1->addWidget(Button1, 1, 2);

    auto [g2, grid2] = makeGroup("GroupBox2", QStringLiteral("Ouverture d'une entreprise"));
    GroupBox2 = g2;
    Label3 = named(new QLabel(QStringLiteral("Nom de l'entreprise"), g2), "Label3");
    ComboBox1 = named(new PickList(g2), "ComboBox1");
    Button2 = named(new QPushButton(QStringLiteral("Ouvrir"), g2), "Button2");
    grid2->addWidget(Label3, 0, 0);
    grid2->addWidget(ComboBox1, 0, 1);
    grid2->addWidget(Button2, 0, 2);

    auto [g3, grid3] = makeGroup("GroupBox3", QStringLiteral("Renomage d'une entrprise"));
    GroupBox3 = g3;
    Label4 = named(new QLabel(QStringLiteral("Ancien nom de l'entreprise"), g3), "Label4");
    ComboBox2 = named(new PickList(g3), "ComboBox2");
    Label5 = named(new QLabel(QStringLiteral("Nouveau nom de l'entreprise"), g3), "Label5");
    Edit2 = named(new QLineEdit(g3), "Edit2");
    Button3 = named(new QPushButton(QStringLiteral("Renommer"), g3), "Button3");
    grid3->addWidget(Label4, 0, 0);
    grid3->addWidget(ComboBox2, 0, 1);
    grid3->addWidget(Label5, 1, 0);
    grid3->addWidget(Edit2, 1, 1);
    grid3->addWidget(Button3, 2, 2);

    auto [g4, grid4] = makeGroup("GroupBox4", QStringLiteral("Suppression d'une entreprise"));
    GroupBox4 = g4;
    Label6 = named(new QLabel(QStringLiteral("Entreprise"), g4), "Label6");
    ComboBox3 = named(new PickList(g4), "ComboBox3");
    Button4 = named(new QPushButton(QStringLiteral("Supprimer"), g4), "Button4");
    grid4->addWidget(Label6, 0, 0);
    grid4->addWidget(ComboBox3, 0, 1);
    grid4->addWidget(Button4, 0, 2);

    // The stretch pushes the About and Restore buttons to the bottom of the window.
    layout->addStretch(1);

    Button5 = named(new QPushButton(QStringLiteral("À propos"), this), "Button5");
    layout->addWidget(Button5, 0, Qt::AlignLeft);
    ButtonRestaurer
        = named(new QPushButton(QStringLiteral("Restaurer une sauvegarde…"), this), "ButtonRestaurer");
    layout->addWidget(ButtonRestaurer, 0, Qt::AlignLeft);

    // Until a refresh finds a company, only the add group is of use.
    GroupBox2->hide();
    GroupBox3->hide();
    GroupBox4->hide();

    onClick(Button1, this, [this] { Button1Click(); });
    onClick(Button2, this, [this] { Button2Click(); });
    onClick(Button3, this, [this] { Button3Click(); });
    onClick(Button4, this, [this] { Button4Click(); });
    onClick(Button5, this, [this] { Button5Click(); });
    onClick(ButtonRestaurer, this, [this] { ButtonRestaurerClick(); });
    allowLongTexts(this);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs at every showing; the flag limits FormActivate to the first one. The restore
    // handler calls FormActivate directly.
    if (!m_shownOnce) {
        m_shownOnce = true;
        guarded([this] { FormActivate(); });
    }
}

void TForm1::FormActivate()
{
    // The folder is settled and given to the session before anything reads from it.
    const QString dir = prepareApplicationFolder(m_executableFile);
    m_session.setDir(dir);
    // Recovery comes before the connection is opened, so the connection opens whatever database
    // file the recovery leaves in the folder.
    recoverInterruptedImport(dir);
    Label2->setText(dir);
    m_session.db().setPath(dir + databaseName);
    try {
        m_session.db().open();
        // A base.db from elsewhere, or an import, may come with PDFs of
        // documents its rows no longer hold.
        reserveStoredPdfIds(m_session.db(), dir + pdfFolder);
        rafraichitEntreprises();
    } catch (const DatabaseError &error) {
        // A failed open only shows its message; the window stays as it was.
        platform().message(QStringLiteral("Exception raised with message") + error.message());
    }
}

void TForm1::rafraichitEntreprises()
{
    // With no company, the open, rename and delete groups are hidden and the lists keep their old
    // rows.
    const int n = countCompanies(m_session.db());
    if (n == 0) {
        GroupBox2->hide();
        GroupBox3->hide();
        GroupBox4->hide();
        return;
    }
    GroupBox2->show();
    GroupBox3->show();
    GroupBox4->show();
    // The same rows fill all three lists.
    const QList<NamedRow> companies = companyList(m_session.db());
    ComboBox1->setRows(companies);
    ComboBox2->setRows(companies);
    ComboBox3->setRows(companies);
}

void TForm1::Button1Click()
{
    // The same processed name is checked and stored, so what is tested for emptiness and
    // duplicates is exactly what insertCompany receives.
    const QString name = trimmed(Edit1->text());
    if (name.isEmpty()) {
        platform().message(QStringLiteral("Le nom d'une entreprise ne doit pas être vide !"));
        return;
    }
    if (companyNameTaken(m_session.db(), name)) {
        platform().message(QStringLiteral("Une entreprise du même nom éxiste déjà !"));
        return;
    }
    // The refresh comes before the message, so the new company is already in the lists when the
    // user reads it.
    insertCompany(m_session.db(), name, defaultVatMode);
    rafraichitEntreprises();
    platform().message(QStringLiteral("Entreprise ajoutée !"));
}

void TForm1::Button2Click()
{
    // This button is reachable only while GroupBox2 is shown, that is, when at least one company
    // exists.
    m_session.openCompany(ComboBox1->selectedId());
}

void TForm1::Button3Click()
{
    const QString oldName = ComboBox2->selectedText();
    const QString newName = trimmed(Edit2->text());
    // This check comes before emptiness and duplicates, so a name equal to the selected one gets
    // this message first.
    if (oldName == newName) {
        platform().message(QStringLiteral("L'ancien nom est égal au nouveau nom !"));
        return;
    }
    if (newName.isEmpty()) {
        platform().message(QStringLiteral("Le nouveau nom ne doit pas être vide !"));
        return;
    }
    if (companyNameTaken(m_session.db(), newName)) {
        platform().message(QStringLiteral("Une entreprise du même nom éxiste déjà !"));
        return;
    }
    // The row is found by id; the old name serves only the equality check.
    renameCompany(m_session.db(), ComboBox2->selectedId(), newName);
    rafraichitEntreprises();
    platform().message(QStringLiteral("Entreprise renommée !"));
}

void TForm1::Button4Click()
{
    // Nothing is deleted unless the user confirms.
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer cette entreprise ?")))
        return;
    deleteCompany(m_session.db(), ComboBox3->selectedId());
    rafraichitEntreprises();
    platform().message(QStringLiteral("Entreprise supprimée !"));
}

void TForm1::Button5Click()
{
    // The folder is shown with the platform's separators, such as backslashes on Windows.
    platform().message(QStringLiteral("Korvane %1\nDevis et factures des petites entreprises\n\n"
                                      "Dossier des données :\n%2")
                           .arg(QStringLiteral(KORVANE_VERSION), QDir::toNativeSeparators(m_session.dir())));
}

void TForm1::ButtonRestaurerClick()
{
    // The newest first: the one an import made by mistake has just saved.
    const QFileInfoList archives = QDir(m_session.dir() + backupFolder)
                                       .entryInfoList({ QStringLiteral("*.zip") }, QDir::Files, QDir::Time);
    // An empty or missing backup folder ends here, with its path in the message.
    if (archives.isEmpty()) {
        platform().message(QStringLiteral("Aucune sauvegarde dans le dossier %1.")
                               .arg(quoted(m_session.dir() + backupFolder)));
        return;
    }
    // Items follow the order of archives, so the chosen index picks the archive shown.
    QStringList items;
    // The first arg fills %1 and %2, leaving %L3 for the size, which is written with the locale's
    // digit grouping.
    for (const QFileInfo &archive : archives)
        items.append(QStringLiteral("%1 — %2 — %L3 octets")
                         .arg(archive.fileName(),
                             archive.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                         .arg(archive.size()));
    const std::optional<int> chosen = platform().chooseItem(
        QStringLiteral("Restaurer une sauvegarde"), QStringLiteral("Sauvegarde à restaurer :"), items);
    // Cancelling the choice changes nothing.
    if (!chosen)
        return;
    QString safety;
    {
        // The busy window lives only in this block, so it closes before FormActivate and the final
        // message.
        BusyWindow busy(QStringLiteral("Import de la base de données…"));
        // The same checks as an import from the workspace: an archive that
        // cannot be used leaves everything as it was.
        DataSetImport import(m_session.dir(), archives.at(*chosen).absoluteFilePath(), busy.progress());
        import.replace(m_session.db());
        // This is the file where the import saved the data it replaced; the user is shown it at
        // the end.
        safety = import.backupFile();
    }
    // FormActivate reopens the connection on the restored database and refills the lists.
    FormActivate();
    platform().message(
        QStringLiteral("Base de données importée !\nLes données remplacées sont sauvegardées dans %1.")
            .arg(quoted(safety)));
}
