/*
 * Builds the workspace window for one company, with a header showing the company name above eight
 * tab pages that all share the session and the window's `state`. The constructor creates the tabs,
 * then connectTabs routes each tab's signals to the other tabs' slots, so tabs never call one
 * another directly. openModal shows the window and runs FormActivate. FormActivate reads the
 * company from the database, copies it into `state` and refreshes every tab. closeEvent asks the
 * line editor whether unsaved lines may be left, and only then stops the converter that
 * FormActivate started.
 */
#include "workspace/TForm2.h"

#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/WarmConverter.h"
#include "storage/Companies.h"
#include "workspace/ArticlesTab.h"
#include "workspace/ClientsTab.h"
#include "workspace/CountersTab.h"
#include "workspace/DatabaseTab.h"
#include "workspace/DetailsTab.h"
#include "workspace/DocumentsTab.h"
#include "workspace/FollowUpTab.h"
#include "workspace/LineEditorTab.h"
#include "workspace/WorkspaceShortcuts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

// The header declares `state` and `warmConverter` before the tab pointers, so both exist before
// any tab below is given a reference to them.
TForm2::TForm2(Session &session, QWidget *parent)
    : QWidget(parent)
    , warmConverter(std::make_unique<WarmConverter>())
    , m_session(session)
{
    setObjectName(QStringLiteral("Form2"));
    // Qt::Window makes this a top-level window even when it has a parent, and ApplicationModal
    // blocks the other windows while it is shown.
    setWindowFlag(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    resize(984, 984);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_header = named(new QFrame(this), "Panel1");
    m_header->setFixedHeight(113);
    m_header->setFrameShape(QFrame::StyledPanel);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(65, 21, 16, 8);
    m_companyLabel = named(new QLabel(m_header), "Label1");
    // Plain text shows a company name containing "<" or "&" literally instead of reading it as
    // markup.
    m_companyLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = m_companyLabel->font();
    titleFont.setPixelSize(48);
    titleFont.setBold(true);
    m_companyLabel->setFont(titleFont);
    header->addWidget(m_companyLabel);
    header->addStretch(1);
    layout->addWidget(m_header);

    m_tabs = named(new QTabWidget(this), "PageControl1");
    // The stretch factor of 1 gives all spare height to the tabs, because the header has a fixed
    // height.
    layout->addWidget(m_tabs, 1);
    m_details = new DetailsTab(session, state, m_tabs);
    m_clients = new ClientsTab(session, state, m_tabs);
    m_articles = new ArticlesTab(session, state, m_tabs);
    m_documents = new DocumentsTab(session, state, m_tabs);
    m_database = new DatabaseTab(session, state, m_tabs);
    // The line editor receives the converter by reference here, and the follow-up tab receives a
    // pointer to the same converter on the next line.
    m_lineEditor = new LineEditorTab(session, state, *warmConverter, m_tabs);
    m_counters = new CountersTab(session, state, m_tabs);
    m_followUp = new FollowUpTab(session, state, m_tabs);
    m_followUp->setWarmConverter(warmConverter.get());
    // The order of addTab sets the tab indexes that Ctrl+Tab steps through, and this order differs
    // from the order in which the tabs are built (Articles is third here).
    m_tabs->addTab(m_details, QStringLiteral("Infos entreprise"));
    m_tabs->addTab(m_clients, QStringLiteral("Clients"));
    m_tabs->addTab(m_articles, QStringLiteral("Articles"));
    m_tabs->addTab(m_documents, QStringLiteral("Factures - Devis"));
    m_tabs->addTab(m_database, QStringLiteral("Base de données"));
    m_tabs->addTab(m_lineEditor, QStringLiteral("Editer une facture ou un devis"));
    m_tabs->addTab(m_counters, QStringLiteral("Derniers numéros"));
    m_tabs->addTab(m_followUp, QStringLiteral("Suivi"));
    // Both calls need every tab to exist: connectTabs dereferences each tab pointer, and the
    // shortcuts find controls by name and set a tooltip on each tab added.
    connectTabs();
    installWorkspaceShortcuts(this, m_tabs);

    // The documents are what the user comes for. The window is reused from
    // one opening to the next, so later openings show the tab left.
    m_tabs->setCurrentWidget(m_documents);
    allowLongTexts(this);
}

// The destructor is defined here, where WarmConverter is a complete type, so that the unique_ptr
// can delete it; the header only forward-declares the class.
TForm2::~TForm2() = default;

void TForm2::connectTabs()
{
    // All eight tabs are listed, so each one's reloadRequested runs a full FormActivate and each
    // one's showRequested brings that tab to the front.
    WorkspaceTab *const tabs[]
        = { m_details, m_clients, m_documents, m_database, m_lineEditor, m_counters, m_followUp, m_articles };
    for (WorkspaceTab *tab : tabs) {
        connect(tab, &WorkspaceTab::reloadRequested, this, &TForm2::FormActivate);
        // `tab` is captured by value, so each lambda switches to its own tab.
        connect(tab, &WorkspaceTab::showRequested, this, [this, tab] { m_tabs->setCurrentWidget(tab); });
    }
    // One shared check lets both tabs refuse to move away while the line editor holds unsaved
    // lines; a true answer lets them go on.
    const auto mayLeaveLines = [this] { return m_lineEditor->enregistreOuOublieLignes(); };
    m_documents->mayLeaveLines = mayLeaveLines;
    m_followUp->mayLeaveLines = mayLeaveLines;

    connect(m_counters, &CountersTab::countersRead, this, [this] {
        m_clients->proposeNumber();
        m_documents->proposeNumber();
    });
    connect(m_database, &DatabaseTab::logoFilesReplaced, m_details, &DetailsTab::clearLogo);

    connect(m_clients, &ClientsTab::clientsPresent, m_documents, &DocumentsTab::showClientsPresent);
    connect(m_clients, &ClientsTab::clientsListed, m_documents, &DocumentsTab::setClients);
    // The document lists show identifiants: rebuild them on the same document.
    connect(m_clients, &ClientsTab::clientChanged, this, [this] {
        m_documents->refresh(true, m_documents->chosenId());
        m_counters->refresh();
    });
    // When the document shown belongs to the deleted client, fall back on the
    // company's first document; otherwise keep the current one.
    connect(m_clients, &ClientsTab::clientDeleted, this, [this](qint64 id) {
        // The document to keep is asked for before either refresh, while the documents tab still
        // shows what it showed.
        const qint64 document = m_documents->documentKeptWithout(id);
        m_clients->refresh(true);
        m_documents->refresh(true, document);
    });

    connect(m_documents, &DocumentsTab::documentsListed, m_lineEditor, &LineEditorTab::setDocuments);
    connect(m_documents, &DocumentsTab::documentsPresent, m_lineEditor, &LineEditorTab::showDocumentsPresent);
    connect(m_documents, &DocumentsTab::documentKindShown, m_lineEditor, &LineEditorTab::showDocumentKind);
    connect(m_documents, &DocumentsTab::documentChosen, m_lineEditor, &LineEditorTab::showDocument);
    connect(m_documents, &DocumentsTab::countersChanged, m_counters, &CountersTab::refresh);

    connect(m_lineEditor, &LineEditorTab::documentsChanged, this,
        [this](qint64 shownId) { m_documents->refresh(true, shownId); });
    connect(m_lineEditor, &LineEditorTab::countersChanged, m_counters, &CountersTab::refresh);

    // Opening a document from the follow-up passes false where the other refreshes pass true, and
    // then brings the line editor forward to show that document.
    connect(m_followUp, &FollowUpTab::documentOpened, this, [this](qint64 id) {
        m_documents->refresh(false, id);
        m_tabs->setCurrentWidget(m_lineEditor);
    });
    connect(m_articles, &ArticlesTab::catalogueListed, m_lineEditor, &LineEditorTab::setCatalogue);
    connect(m_followUp, &FollowUpTab::paymentRecorded, m_documents, &DocumentsTab::showPaidAmount);
    // The follow-up reads every document: it is filled when it is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // Only a switch to the follow-up tab refreshes it, so other tab changes do not reread
        // every document.
        if (m_tabs->currentWidget() == m_followUp)
            guarded([this] { m_followUp->refresh(); });
    });
}

// The activation is run here and by the direct reloads only, never from focus
// or activation events: closing a message box or a dialog over the window must
// not reload it (and lose the user's unsaved edits).
void TForm2::openModal()
{
    // The modality set in the constructor takes effect here, and FormActivate runs only after the
    // window is shown.
    showMaximized();
    FormActivate();
}

// Whichever way the window is closed (its close button, the end of the
// session), the question comes from here: nothing else has to run for it.
void TForm2::closeEvent(QCloseEvent *event)
{
    // The value starts false, so the close is refused unless the line editor answers true.
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = m_lineEditor->enregistreOuOublieLignes(); });
    if (mayClose) {
        // The converter is stopped only when the close is accepted, and FormActivate starts it
        // again at the next opening.
        warmConverter->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm2::FormActivate()
{
    // The converter is started at every activation, including the reloads that tabs request.
    warmConverter->start(m_session.dir());
    m_documents->resetAddDate();
    const Company company = readCompany(m_session.db(), m_session.companyId());
    const QString &nom_entreprise = company.nom;
    setPlainWindowTitle(this, QStringLiteral("Korvane - ") + nom_entreprise);
    m_companyLabel->setText(nom_entreprise);

    // Every field of `state` is set before the first tab refresh below.
    state.id_entreprise = company.id;
    state.nom_entreprise = company.nom;
    state.resolution_ecran = logicalDpiX();
    state.email_entreprise = company.email;
    state.forme_entreprise = company.forme;
    state.telephone_entreprise = company.telephone;
    state.adresse_entreprise = company.adresse;
    state.SIRET = company.siret;
    state.SIREN = company.siren;
    // The tax flag is an integer in the company record, and only 1 counts as true, so 0 and 2 both
    // give false.
    state.tva_entreprise = company.tva == 1;
    state.mode_tva_entreprise = company.mode_tva;
    state.logo = company.logo;
    state.delai_paiement_entreprise = company.delai_paiement;
    m_details->load(company);

    m_clients->refresh(true);
    // Passing 0 makes the documents tab choose afresh instead of keeping the document shown before
    // the reload.
    m_documents->refresh(true, 0);
    m_details->showStoredLogo();
    m_counters->refresh();
    m_lineEditor->refresh();
    m_articles->refresh();
    m_documents->resetAddFields();
    // As in connectTabs, the follow-up is filled only while it is shown; otherwise it is filled
    // the next time it becomes current.
    if (m_tabs->currentWidget() == m_followUp)
        m_followUp->refresh();
}
