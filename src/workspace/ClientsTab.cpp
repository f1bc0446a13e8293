#include "workspace/TForm2.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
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
    QWidget::setTabOrder(Edit7, Memo2);
    QWidget::setTabOrder(Memo2, SpinEdit4);
    QWidget::setTabOrder(SpinEdit4, Button3);
    QWidget::setTabOrder(Button3, Edit8);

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
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox1Click(); }); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { guarded([this] { ComboBox1Change(); }); });
    ComboBox1->onKeyPress = [this](QChar &key) { ComboBox1KeyPress(key); };
}

void TForm2::rafraichitClients(bool) {}

QString TForm2::getIdentifiantClient(int)
{
    return {};
}

int TForm2::getIdClient(const QString &)
{
    return 0;
}

void TForm2::Button3Click() {}
void TForm2::Button4Click() {}
void TForm2::Button6Click() {}
void TForm2::ListBox1Click() {}
void TForm2::ComboBox1Change() {}
void TForm2::Button9Click() {}

void TForm2::ComboBox1KeyPress(QChar &key)
{
    key = QChar();
}

void TForm2::ComboBox2KeyPress(QChar &key)
{
    key = QChar();
}
