#include "workspace/TForm2.h"

#include "domain/ClientActions.h"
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

void TForm2::buildClientsTab()
{
    auto *layout = new QHBoxLayout(TabSheet2);

    GroupBox2 = named(new QGroupBox(QStringLiteral("Ajout d'un client"), TabSheet2), "GroupBox2");
    auto *addForm = new QFormLayout(GroupBox2);
    Edit8 = named(new QLineEdit(GroupBox2), "Edit8");
    Label15 = named(new QLabel(QStringLiteral("Identifiant du client :"), GroupBox2), "Label15");
    addForm->addRow(Label15, Edit8);
    Edit7 = named(new QLineEdit(GroupBox2), "Edit7");
    label9 = named(new QLabel(QStringLiteral("Nom du client :"), GroupBox2), "label9");
    addForm->addRow(label9, Edit7);
    Memo2 = named(new Memo(GroupBox2), "Memo2");
    Memo2->setMaximumHeight(100);
    Label13 = named(new QLabel(QStringLiteral("Adresse du client :"), GroupBox2), "Label13");
    addForm->addRow(Label13, Memo2);
    SpinEdit4 = named(new QSpinBox(GroupBox2), "SpinEdit4");
    SpinEdit4->setRange(1, 1000000);
    SpinEdit4->setValue(1);
    Label14 = named(new QLabel(QStringLiteral("Numéro du client : "), GroupBox2), "Label14");
    addForm->addRow(Label14, SpinEdit4);
    Button3 = named(new QPushButton(QStringLiteral("Ajouter"), GroupBox2), "Button3");
    addForm->addRow(QString(), Button3);
    setTabChain({ Edit7, Memo2, SpinEdit4, Button3, Edit8 });
    clientAddMentions = std::make_unique<ClientMentions>(addForm, GroupBox2, QStringLiteral("Ajout"));

    GroupBox4 = named(new QGroupBox(QStringLiteral("Modification d'un client"), TabSheet2), "GroupBox4");
    auto *modify = new QVBoxLayout(GroupBox4);
    GroupBox8 = named(new QGroupBox(QStringLiteral("Recherche d'un client"), GroupBox4), "GroupBox8");
    auto *search = new QGridLayout(GroupBox8);
    Label27 = named(new QLabel(QStringLiteral("Mots :"), GroupBox8), "Label27");
    Edit13 = named(new QLineEdit(GroupBox8), "Edit13");
    Button6 = named(new QPushButton(QStringLiteral("OK"), GroupBox8), "Button6");
    ListBox1 = named(new QListWidget(GroupBox8), "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setMaximumHeight(120);
    forgetHitsOnChange(ListBox1);
    search->addWidget(Label27, 0, 0);
    search->addWidget(Edit13, 0, 1);
    search->addWidget(Button6, 0, 2);
    search->addWidget(ListBox1, 1, 0, 1, 3);
    modify->addWidget(GroupBox8);

    auto *chooser = new QHBoxLayout;
    Label16 = named(new QLabel(QStringLiteral("Choix du client :"), GroupBox4), "Label16");
    ComboBox1 = named(new PickList(GroupBox4), "ComboBox1");
    chooser->addWidget(Label16);
    chooser->addWidget(ComboBox1, 1);
    modify->addLayout(chooser);

    GroupBox5 = named(new QGroupBox(QStringLiteral("Modification du client"), GroupBox4), "GroupBox5");
    auto *edit = new QFormLayout(GroupBox5);
    Edit9 = named(new QLineEdit(GroupBox5), "Edit9");
    Label17 = named(new QLabel(QStringLiteral("Identifiant du client :"), GroupBox5), "Label17");
    edit->addRow(Label17, Edit9);
    Edit10 = named(new QLineEdit(GroupBox5), "Edit10");
    Label18 = named(new QLabel(QStringLiteral("Nom du client :"), GroupBox5), "Label18");
    edit->addRow(Label18, Edit10);
    Memo3 = named(new Memo(GroupBox5), "Memo3");
    Memo3->setMaximumHeight(100);
    Label19 = named(new QLabel(QStringLiteral("Adresse du client :"), GroupBox5), "Label19");
    edit->addRow(Label19, Memo3);
    SpinEdit5 = named(new QSpinBox(GroupBox5), "SpinEdit5");
    SpinEdit5->setRange(1, 1000000);
    SpinEdit5->setValue(1);
    Label20 = named(new QLabel(QStringLiteral("Numéro du client :"), GroupBox5), "Label20");
    edit->addRow(Label20, SpinEdit5);
    Button4 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox5), "Button4");
    edit->addRow(QString(), Button4);
    clientEditMentions = std::make_unique<ClientMentions>(edit, GroupBox5, QStringLiteral("Modif"));
    modify->addWidget(GroupBox5);
    Button9 = named(new QPushButton(QStringLiteral("Supprimer le client"), GroupBox4), "Button9");
    modify->addWidget(Button9, 0, Qt::AlignRight);

    layout->addWidget(GroupBox2, 0, Qt::AlignTop);
    layout->addWidget(GroupBox4, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(Button3, this, [this] { Button3Click(); });
    onClick(Button4, this, [this] { Button4Click(); });
    onClick(Button6, this, [this] { Button6Click(); });
    onClick(Button9, this, [this] { Button9Click(); });
    // Any change of the selection made by the user, by mouse or keys; the
    // program blocks the signal while it refills the list.
    connect(
        ListBox1, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { ListBox1Click(); }); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { guarded([this] { ComboBox1Change(); }); });
}

void TForm2::rafraichitClients(bool updateCombobox)
{
    Database &db = connection();
    const int n = countClients(db, state.id_entreprise);
    if (n <= 0) {
        for (PickList *chooser : { ComboBox1, ComboBox2, ComboBox4 })
            chooser->setEntries({});
        GroupBox4->hide();
        GroupBox6->hide();
        return;
    }
    GroupBox4->show();
    GroupBox6->show();

    if (updateCombobox) {
        const QList<NamedRow> clients = clientList(db, state.id_entreprise);
        for (PickList *chooser : { ComboBox1, ComboBox2, ComboBox4 })
            chooser->setRows(clients);
    }

    const Client client = readClient(db, ComboBox1->selectedId());
    Edit9->setText(client.identifiant);
    Edit10->setText(client.nom);
    Memo3->setText(client.adresse);
    // Without a row the number reads 0, which the spin edit brings up to 1.
    SpinEdit5->setValue(client.numero);
    clientEditMentions->show(client);
}

void TForm2::Button3Click()
{
    const QString identifiant = trimmed(Edit8->text());
    const QString nom = trimmed(Edit7->text());
    const QString adresse = trimmed(Memo2->text());
    const int numero = SpinEdit4->value();

    Client client;
    client.identifiant = identifiant;
    client.nom = nom;
    client.adresse = adresse;
    client.numero = numero;
    client.entreprise = state.id_entreprise;
    clientAddMentions->readInto(client);
    if (!carriedOut(addClient(connection(), client, askUser())))
        return;

    // The full reload also proposes the next client number and shows the
    // groups that need at least one client.
    FormActivate();
    videGroupeAjoutClient();
    PageControl1->setCurrentWidget(TabSheet2);
    platform().message(QStringLiteral("Client ajouté !"));
}

void TForm2::videGroupeAjoutClient()
{
    // Nothing of the client just added may slip into the next one.
    Edit8->clear();
    Edit7->clear();
    Memo2->setText(QString());
    clientAddMentions->clear();
}

void TForm2::Button4Click()
{
    const QString identifiant = trimmed(Edit9->text());
    const QString nom = trimmed(Edit10->text());
    const QString adresse = trimmed(Memo3->text());
    const int numero = SpinEdit5->value();

    Database &db = connection();
    Client client;
    client.id = ComboBox1->selectedId();
    client.identifiant = identifiant;
    client.nom = nom;
    client.adresse = adresse;
    client.numero = numero;
    client.entreprise = state.id_entreprise;
    clientEditMentions->readInto(client);
    if (!carriedOut(modifyClient(db, client, askUser())))
        return;

    rafraichitClients(true);
    if (!ComboBox1->selectId(client.id) && ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    rafraichitClients(false);

    // The document lists show identifiants: rebuild them on the same document.
    rafraichitFactureDevis(true, ComboBox3->selectedId());
    rafraichit_derniers_numeros();
    platform().message(QStringLiteral("Enregistré !"));
}

void TForm2::Button6Click()
{
    // Blanks become wildcards, so the words must follow each other in the
    // typed order within one column; wildcards typed by the user stay active.
    QString words = Edit13->text();
    words.replace(QLatin1Char(' '), QLatin1Char('%'));
    const QString pattern = QLatin1Char('%') + words + QLatin1Char('%');

    const QList<NamedRow> hits = searchClients(connection(), pattern);

    // Refilling the list is not a choice of the user.
    const QSignalBlocker blocker(ListBox1);
    showHits(ListBox1, hits);
}

void TForm2::ListBox1Click()
{
    // A client of another company is not in the chooser, which then keeps
    // the client chosen before.
    ComboBox1->selectId(selectedHitId(ListBox1));
    rafraichitClients(false);
}

void TForm2::ComboBox1Change()
{
    rafraichitClients(false);
}

void TForm2::Button9Click()
{
    const qint64 id = ComboBox1->selectedId();
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer ce client ?")))
        return;

    deleteClient(connection(), id);

    // When the document shown belongs to the deleted client, fall back on the
    // company's first document; otherwise keep the current one.
    const qint64 document = ComboBox4->selectedId() == id ? 0 : ComboBox3->selectedId();
    rafraichitClients(true);
    rafraichitFactureDevis(true, document);
    platform().message(QStringLiteral("Supprimé !"));
}
