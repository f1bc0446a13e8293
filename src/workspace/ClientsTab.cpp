/*
 * Builds the clients tab: one group adds a client, and another finds, chooses, edits and deletes
 * one, with the fields common to both supplied by ClientMentions. refresh counts the company's
 * clients, hides the modify group when there are none, reloads the chooser and sends out the list
 * when asked, then loads the chosen client into the edit fields. The add, save, search and delete
 * handlers read the widgets and call the client actions. Afterwards they either ask the workspace
 * for a reload through signals or refresh the tab themselves.
 */
#include "workspace/ClientsTab.h"

#include "domain/ClientActions.h"
#include "domain/Numbering.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Clients.h"
#include "storage/Text.h"
#include "workspace/ClientMentions.h"
#include "workspace/SearchHits.h"
#include "workspace/ShownOutcome.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

ClientsTab::ClientsTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet2", parent)
{
    auto *layout = new QHBoxLayout(this);

    m_addGroup = named(new QGroupBox(QStringLiteral("Ajout d'un client"), this), "GroupBox2");
    auto *addForm = new QFormLayout(m_addGroup);
    m_addCodeEdit = named(new QLineEdit(m_addGroup), "Edit8");
    auto *Label15 = named(new QLabel(QStringLiteral("Identifiant du client :"), m_addGroup), "Label15");
    addForm->addRow(Label15, m_addCodeEdit);
    m_addNameEdit = named(new QLineEdit(m_addGroup), "Edit7");
    auto *label9 = named(new QLabel(QStringLiteral("Nom du client :"), m_addGroup), "label9");
    addForm->addRow(label9, m_addNameEdit);
    m_addAddressMemo = named(new Memo(m_addGroup), "Memo2");
    m_addAddressMemo->setMaximumHeight(100);
    auto *Label13 = named(new QLabel(QStringLiteral("Adresse du client :"), m_addGroup), "Label13");
    addForm->addRow(Label13, m_addAddressMemo);
    m_addNumberSpin = named(new QSpinBox(m_addGroup), "SpinEdit4");
    // Both number spins accept 1 to 1000000, so a stored number outside that range is shown
    // clamped.
    m_addNumberSpin->setRange(1, 1000000);
    m_addNumberSpin->setValue(1);
    auto *Label14 = named(new QLabel(QStringLiteral("Numéro du client : "), m_addGroup), "Label14");
    addForm->addRow(Label14, m_addNumberSpin);
    // The fields the group saves, then its button.
    m_addMentions = std::make_unique<ClientMentions>(addForm, m_addGroup, QStringLiteral("Ajout"));
    m_addButton = named(new QPushButton(QStringLiteral("Ajouter"), m_addGroup), "Button3");
    addForm->addRow(QString(), m_addButton);
    // Tab moves from the name to the address, the number and the button, and only then to the
    // identifier.
    setTabChain({ m_addNameEdit, m_addAddressMemo, m_addNumberSpin, m_addButton, m_addCodeEdit });

    m_modifyGroup = named(new QGroupBox(QStringLiteral("Modification d'un client"), this), "GroupBox4");
    auto *modify = new QVBoxLayout(m_modifyGroup);
    m_searchGroup = named(new QGroupBox(QStringLiteral("Recherche d'un client"), m_modifyGroup), "GroupBox8");
    auto *search = new QGridLayout(m_searchGroup);
    auto *Label27 = named(new QLabel(QStringLiteral("Mots :"), m_searchGroup), "Label27");
    m_searchEdit = named(new QLineEdit(m_searchGroup), "Edit13");
    m_searchButton = named(new QPushButton(QStringLiteral("OK"), m_searchGroup), "Button6");
    m_hitList = named(new QListWidget(m_searchGroup), "ListBox1");
    m_hitList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hitList->setUniformItemSizes(true);
    m_hitList->setMaximumHeight(120);
    forgetHitsOnChange(m_hitList);
    search->addWidget(Label27, 0, 0);
    search->addWidget(m_searchEdit, 0, 1);
    search->addWidget(m_searchButton, 0, 2);
    search->addWidget(m_hitList, 1, 0, 1, 3);
    modify->addWidget(m_searchGroup);

    auto *chooser = new QHBoxLayout;
    auto *Label16 = named(new QLabel(QStringLiteral("Choix du client :"), m_modifyGroup), "Label16");
    m_clientChooser = named(new PickList(m_modifyGroup), "ComboBox1");
    chooser->addWidget(Label16);
    chooser->addWidget(m_clientChooser, 1);
    modify->addLayout(chooser);

    m_editGroup = named(new QGroupBox(QStringLiteral("Modification du client"), m_modifyGroup), "GroupBox5");
    auto *edit = new QFormLayout(m_editGroup);
    m_codeEdit = named(new QLineEdit(m_editGroup), "Edit9");
    auto *Label17 = named(new QLabel(QStringLiteral("Identifiant du client :"), m_editGroup), "Label17");
    edit->addRow(Label17, m_codeEdit);
    m_nameEdit = named(new QLineEdit(m_editGroup), "Edit10");
    auto *Label18 = named(new QLabel(QStringLiteral("Nom du client :"), m_editGroup), "Label18");
    edit->addRow(Label18, m_nameEdit);
    m_addressMemo = named(new Memo(m_editGroup), "Memo3");
    m_addressMemo->setMaximumHeight(100);
    auto *Label19 = named(new QLabel(QStringLiteral("Adresse du client :"), m_editGroup), "Label19");
    edit->addRow(Label19, m_addressMemo);
    m_numberSpin = named(new QSpinBox(m_editGroup), "SpinEdit5");
    m_numberSpin->setRange(1, 1000000);
    m_numberSpin->setValue(1);
    auto *Label20 = named(new QLabel(QStringLiteral("Numéro du client :"), m_editGroup), "Label20");
    edit->addRow(Label20, m_numberSpin);
    m_editMentions = std::make_unique<ClientMentions>(edit, m_editGroup, QStringLiteral("Modif"));
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_editGroup), "Button4");
    edit->addRow(QString(), m_saveButton);
    modify->addWidget(m_editGroup);
    m_deleteButton = named(new QPushButton(QStringLiteral("Supprimer le client"), m_modifyGroup), "Button9");
    modify->addWidget(m_deleteButton, 0, Qt::AlignRight);

    layout->addWidget(m_addGroup, 0, Qt::AlignTop);
    layout->addWidget(m_modifyGroup, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(m_addButton, this, [this] { Button3Click(); });
    onClick(m_saveButton, this, [this] { Button4Click(); });
    onClick(m_searchButton, this, [this] { Button6Click(); });
    onClick(m_deleteButton, this, [this] { Button9Click(); });
    // Any change of the selection made by the user, by mouse or keys; the
    // program blocks the signal while it refills the list.
    connect(m_hitList, &QListWidget::itemSelectionChanged, this,
        [this] { guarded([this] { ListBox1Click(); }); });
    // activated fires only when the user makes a choice, not when the program changes the index,
    // so setRows and selectId do not trigger a reload from here.
    connect(m_clientChooser, &QComboBox::activated, this, [this] { guarded([this] { ComboBox1Change(); }); });
}

void ClientsTab::refresh(bool updateCombobox)
{
    Database &db = connection();
    const int n = countClients(db, m_state.id_entreprise);
    // With no client the chooser is emptied and listeners are told; the edit fields keep their old
    // text, hidden with the group.
    if (n <= 0) {
        m_clientChooser->setEntries({});
        emit clientsPresent(false);
        m_modifyGroup->hide();
        return;
    }
    m_modifyGroup->show();
    emit clientsPresent(true);

    // false keeps the chooser's rows and only reloads the chosen client's fields, which is what
    // the handlers that just change the choice use.
    if (updateCombobox) {
        const QList<NamedRow> clients = clientList(db, m_state.id_entreprise);
        m_clientChooser->setRows(clients);
        emit clientsListed(clients);
    }

    // Loads the client that the chooser currently has selected.
    const Client client = readClient(db, m_clientChooser->selectedId());
    m_codeEdit->setText(client.identifiant);
    m_nameEdit->setText(client.nom);
    m_addressMemo->setText(client.adresse);
    // Without a row the number reads 0, which the spin edit brings up to 1.
    m_numberSpin->setValue(client.numero);
    m_editMentions->show(client);
}

ClientsTab::~ClientsTab() = default;

void ClientsTab::proposeNumber()
{
    // Proposes the number that followingNumber derives from the last client number recorded in the
    // workspace state.
    m_addNumberSpin->setValue(followingNumber(m_state.dernier_numero_client));
}

void ClientsTab::Button3Click()
{
    const QString identifiant = trimmed(m_addCodeEdit->text());
    const QString nom = trimmed(m_addNameEdit->text());
    const QString adresse = trimmed(m_addAddressMemo->text());
    const int numero = m_addNumberSpin->value();

    Client client;
    client.identifiant = identifiant;
    client.nom = nom;
    client.adresse = adresse;
    client.numero = numero;
    client.entreprise = m_state.id_entreprise;
    m_addMentions->readInto(client);
    // On a refusal nothing is cleared, so the typed values can be corrected.
    if (!carriedOut(addClient(connection(), client, askUser())))
        return;

    // The full reload also proposes the next client number and shows the
    // groups that need at least one client.
    emit reloadRequested();
    // The number spin is not cleared here, so the number that the reload proposed stays.
    videGroupeAjoutClient();
    emit showRequested();
    platform().message(QStringLiteral("Client ajouté !"));
}

void ClientsTab::videGroupeAjoutClient()
{
    // Nothing of the client just added may slip into the next one.
    m_addCodeEdit->clear();
    m_addNameEdit->clear();
    m_addAddressMemo->setText(QString());
    m_addMentions->clear();
}

void ClientsTab::Button4Click()
{
    const QString identifiant = trimmed(m_codeEdit->text());
    const QString nom = trimmed(m_nameEdit->text());
    const QString adresse = trimmed(m_addressMemo->text());
    const int numero = m_numberSpin->value();

    Database &db = connection();
    Client client;
    client.id = m_clientChooser->selectedId();
    client.identifiant = identifiant;
    client.nom = nom;
    client.adresse = adresse;
    client.numero = numero;
    client.entreprise = m_state.id_entreprise;
    m_editMentions->readInto(client);
    if (!carriedOut(modifyClient(db, client, askUser())))
        return;

    // Reloads the rows, whose order or names the save may have changed, then selects the saved
    // client again; if it is gone the first client is chosen, and refresh(false) loads whichever
    // client is chosen.
    refresh(true);
    if (!m_clientChooser->selectId(client.id) && m_clientChooser->count() > 0)
        m_clientChooser->setCurrentIndex(0);
    refresh(false);

    emit clientChanged();
    platform().message(QStringLiteral("Enregistré !"));
}

void ClientsTab::Button6Click()
{
    // Blanks become wildcards, so the words must follow each other in the
    // typed order within one column; wildcards typed by the user stay active.
    QString words = m_searchEdit->text();
    words.replace(QLatin1Char(' '), QLatin1Char('%'));
    // Typing "dupont paris" gives the pattern "%dupont%paris%", which matches "dupont, 3 rue de
    // paris" but not "paris, dupont".
    const QString pattern = QLatin1Char('%') + words + QLatin1Char('%');

    // searchClients is given only the pattern, not the company.
    const QList<NamedRow> hits = searchClients(connection(), pattern);

    // Refilling the list is not a choice of the user.
    const QSignalBlocker blocker(m_hitList);
    showHits(m_hitList, hits);
}

void ClientsTab::ListBox1Click()
{
    // A client of another company is not in the chooser, which then keeps
    // the client chosen before.
    m_clientChooser->selectId(selectedHitId(m_hitList));
    refresh(false);
}

void ClientsTab::ComboBox1Change()
{
    // Only the fields follow the new choice; the chooser's rows stay as they are.
    refresh(false);
}

void ClientsTab::Button9Click()
{
    // The id is read from the chooser before the question is asked.
    const qint64 id = m_clientChooser->selectedId();
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer ce client ?")))
        return;

    deleteClient(connection(), id);
    // The tab does not refresh itself here; clientDeleted carries the id to the receivers of that
    // signal.
    emit clientDeleted(id);
    platform().message(QStringLiteral("Supprimé !"));
}
