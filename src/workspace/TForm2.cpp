#include "workspace/TForm2.h"

#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/DataSetLayout.h"
#include "output/WarmConverter.h"
#include "storage/Companies.h"
#include "workspace/ClientMentions.h"
#include "workspace/DocumentMentions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TForm2::TForm2(Session &session, QWidget *parent)
    : QWidget(parent)
    , warmConverter(std::make_unique<WarmConverter>())
    , m_session(session)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowFlag(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    resize(984, 984);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFixedHeight(113);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *header = new QHBoxLayout(Panel1);
    header->setContentsMargins(65, 21, 16, 8);
    Label1 = named(new QLabel(Panel1), "Label1");
    Label1->setTextFormat(Qt::PlainText);
    QFont titleFont = Label1->font();
    titleFont.setPixelSize(48);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    header->addWidget(Label1);
    header->addStretch(1);
    layout->addWidget(Panel1);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);
    auto addTab = [this](const char *name, const QString &caption) {
        auto *page = named(new QWidget(PageControl1), name);
        PageControl1->addTab(page, caption);
        return page;
    };
    TabSheet1 = addTab("TabSheet1", QStringLiteral("Infos entreprise"));
    TabSheet2 = addTab("TabSheet2", QStringLiteral("Clients"));
    TabSheet3 = addTab("TabSheet3", QStringLiteral("Factures - Devis"));
    TabSheet5 = addTab("TabSheet5", QStringLiteral("Base de données"));
    TabSheet6 = addTab("TabSheet6", QStringLiteral("Editer une facture ou un devis"));
    TabSheet8 = addTab("TabSheet8", QStringLiteral("Derniers numéros"));
    TabSheetSuivi = addTab("TabSheetSuivi", QStringLiteral("Suivi"));

    buildDetailsTab();
    buildClientsTab();
    buildDocumentsTab();
    buildDatabaseTab();
    buildLineEditorTab();
    buildCountersTab();
    buildFollowUpTab();

    // The documents are what the user comes for. The window is reused from
    // one opening to the next, so later openings show the tab left.
    PageControl1->setCurrentWidget(TabSheet3);
    allowLongTexts(this);
}

TForm2::~TForm2() = default;

Database &TForm2::connection()
{
    return m_session.db();
}

// The activation is run here and by the direct reloads only, never from focus
// or activation events: closing a message box or a dialog over the window must
// not reload it (and lose the user's unsaved edits).
void TForm2::openModal()
{
    showMaximized();
    FormActivate();
}

// Whichever way the window is closed (its close button, the end of the
// session), the question comes from here: nothing else has to run for it.
void TForm2::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = enregistreOuOublieLignes(); });
    if (mayClose) {
        warmConverter->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm2::FormActivate()
{
    warmConverter->start(m_session.dir());
    DateTimePicker1->setDate(QDate::currentDate());
    const Company company = readCompany(connection(), m_session.companyId());
    const QString &nom_entreprise = company.nom;
    setPlainWindowTitle(this, QStringLiteral("Korvane - ") + nom_entreprise);
    Label1->setText(nom_entreprise);

    state.id_entreprise = company.id;
    state.nom_entreprise = company.nom;
    state.resolution_ecran = logicalDpiX();
    state.email_entreprise = company.email;
    state.forme_entreprise = company.forme;
    state.telephone_entreprise = company.telephone;
    state.adresse_entreprise = company.adresse;
    state.SIRET = company.siret;
    state.SIREN = company.siren;
    state.tva_entreprise = company.tva == 1;
    state.mode_tva_entreprise = company.mode_tva;
    state.logo = company.logo;

    Edit3->setText(state.email_entreprise);
    Edit1->setText(nom_entreprise);
    Memo1->setText(state.adresse_entreprise);
    Edit2->setText(state.telephone_entreprise);
    Edit4->setText(state.SIRET);
    Edit5->setText(state.SIREN);
    Edit6->setText(state.forme_entreprise);
    Edit17->setText(state.mode_tva_entreprise);
    CheckBox3->setChecked(state.tva_entreprise);
    state.delai_paiement_entreprise = company.delai_paiement;
    afficheMentionsEntreprise(company);

    rafraichitClients(true);
    rafraichitFactureDevis(true, 0);
    showStoredLogo();
    rafraichit_derniers_numeros();
    rafraichit_lignes();
    rafraichit_champs_ajout_facture();
    // The follow-up reads every document: it is filled when it is shown.
    if (PageControl1->currentWidget() == TabSheetSuivi)
        rafraichitSuivi();
}
