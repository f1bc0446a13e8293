#include "workspace/TForm2.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString defaultVatModeField = QStringLiteral("TVA non applicable, art. 293-B du CGI ");

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = named(new QDateEdit(parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}
} // namespace

void TForm2::buildDocumentsTab()
{
    auto *layout = new QHBoxLayout(TabSheet3);

    GroupBox6 = named(new QGroupBox(QStringLiteral("Ajout d'une facture ou d'un devis"), TabSheet3), "GroupBox6");
    auto *add = new QFormLayout(GroupBox6);
    auto addRow = [add](QWidget *parent, QLabel *&label, const char *labelName, const QString &caption, QWidget *field) {
        label = named(new QLabel(caption, parent), labelName);
        label->setBuddy(field);
        add->addRow(label, field);
    };
    Edit11 = named(new QLineEdit(GroupBox6), "Edit11");
    addRow(GroupBox6, Label21, "Label21", QStringLiteral("Nom :"), Edit11);
    Edit12 = named(new QLineEdit(defaultVatModeField, GroupBox6), "Edit12");
    addRow(GroupBox6, Label22, "Label22", QStringLiteral("Mode TVA : "), Edit12);
    CheckBox1 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox6), "CheckBox1");
    add->addRow(QString(), CheckBox1);
    SpinEdit6 = named(new QSpinBox(GroupBox6), "SpinEdit6");
    SpinEdit6->setRange(1, 1000000);
    SpinEdit6->setValue(1);
    addRow(GroupBox6, Label23, "Label23", QStringLiteral("Numéro :"), SpinEdit6);
    DateTimePicker1 = datePicker(GroupBox6, "DateTimePicker1");
    DateTimePicker1->setDate(QDate::currentDate());
    addRow(GroupBox6, Label24, "Label24", QStringLiteral("Date :"), DateTimePicker1);
    ComboBox2 = named(new PickList(GroupBox6), "ComboBox2");
    addRow(GroupBox6, Label25, "Label25", QStringLiteral("Client :"), ComboBox2);
    Memo4 = named(new Memo(GroupBox6), "Memo4");
    Memo4->setMaximumHeight(100);
    addRow(GroupBox6, Label26, "Label26", QStringLiteral("Info complémentaires :"), Memo4);
    RadioGroup1 = named(new RadioGroup(QStringLiteral("Type :"), {QStringLiteral("Devis "), QStringLiteral("Facture")}, GroupBox6), "RadioGroup1");
    RadioGroup1->setItemIndex(1);
    add->addRow(QString(), RadioGroup1);
    Edit18 = named(new QLineEdit(GroupBox6), "Edit18");
    addRow(GroupBox6, Label43, "Label43", QStringLiteral("Déjà payé :"), Edit18);
    Button5 = named(new QPushButton(QStringLiteral("Ajouter"), GroupBox6), "Button5");
    add->addRow(QString(), Button5);

    GroupBox7 = named(new QGroupBox(QStringLiteral("Modification d'une facture ou un devis"), TabSheet3), "GroupBox7");
    auto *modify = new QVBoxLayout(GroupBox7);
    GroupBox9 = named(new QGroupBox(QStringLiteral("Recherche d'une facture ou d'un devis"), GroupBox7), "GroupBox9");
    auto *search = new QGridLayout(GroupBox9);
    Label28 = named(new QLabel(QStringLiteral("Mots :"), GroupBox9), "Label28");
    Edit14 = named(new QLineEdit(GroupBox9), "Edit14");
    Button7 = named(new QPushButton(QStringLiteral("OK"), GroupBox9), "Button7");
    ListBox2 = named(new QListWidget(GroupBox9), "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox2->setUniformItemSizes(true);
    ListBox2->setMaximumHeight(120);
    search->addWidget(Label28, 0, 0);
    search->addWidget(Edit14, 0, 1);
    search->addWidget(Button7, 0, 2);
    search->addWidget(ListBox2, 1, 0, 1, 3);
    modify->addWidget(GroupBox9);

    auto *chooser = new QHBoxLayout;
    Label29 = named(new QLabel(QStringLiteral("Choix de la facture ou du devis :"), GroupBox7), "Label29");
    ComboBox3 = named(new PickList(GroupBox7), "ComboBox3");
    chooser->addWidget(Label29);
    chooser->addWidget(ComboBox3, 1);
    modify->addLayout(chooser);

    GroupBox10 = named(new QGroupBox(QStringLiteral("Modification d'une facture ou d'un devis"), GroupBox7), "GroupBox10");
    auto *edit = new QFormLayout(GroupBox10);
    auto editRow = [edit, this](QLabel *&label, const char *labelName, const QString &caption, QWidget *field) {
        label = named(new QLabel(caption, GroupBox10), labelName);
        label->setBuddy(field);
        edit->addRow(label, field);
    };
    Label41 = named(new QLabel(GroupBox10), "Label41");
    edit->addRow(QString(), Label41);
    Edit15 = named(new QLineEdit(GroupBox10), "Edit15");
    editRow(Label30, "Label30", QStringLiteral("Nom :"), Edit15);
    Edit16 = named(new QLineEdit(defaultVatModeField, GroupBox10), "Edit16");
    editRow(Label31, "Label31", QStringLiteral("Mode TVA : "), Edit16);
    CheckBox2 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox10), "CheckBox2");
    edit->addRow(QString(), CheckBox2);
    SpinEdit7 = named(new QSpinBox(GroupBox10), "SpinEdit7");
    SpinEdit7->setRange(1, 1000000);
    SpinEdit7->setValue(1);
    editRow(Label32, "Label32", QStringLiteral("Numéro :"), SpinEdit7);
    DateTimePicker2 = datePicker(GroupBox10, "DateTimePicker2");
    editRow(Label33, "Label33", QStringLiteral("Date :"), DateTimePicker2);
    ComboBox4 = named(new PickList(GroupBox10), "ComboBox4");
    editRow(Label34, "Label34", QStringLiteral("Client :"), ComboBox4);
    Memo5 = named(new Memo(GroupBox10), "Memo5");
    Memo5->setMaximumHeight(100);
    editRow(Label35, "Label35", QStringLiteral("Info complémentaires :"), Memo5);
    Edit19 = named(new QLineEdit(GroupBox10), "Edit19");
    editRow(Label44, "Label44", QStringLiteral("Déjà payé : "), Edit19);
    Button8 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox10), "Button8");
    edit->addRow(QString(), Button8);
    modify->addWidget(GroupBox10);

    layout->addWidget(GroupBox6, 0, Qt::AlignTop);
    layout->addWidget(GroupBox7, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(Button5, this, [this] { Button5Click(); });
    onClick(Button7, this, [this] { Button7Click(); });
    onClick(Button8, this, [this] { Button8Click(); });
    connect(RadioGroup1, &RadioGroup::clicked, this, [this] { guarded([this] { RadioGroup1Click(); }); });
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox2Click(); }); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { guarded([this] { ComboBox3Change(); }); });
    ComboBox2->onKeyPress = [this](QChar &key) { ComboBox2KeyPress(key); };
    ComboBox4->onKeyPress = [this](QChar &key) { ComboBox2KeyPress(key); };
    ComboBox3->onKeyPress = [this](QChar &key) { ComboBox3KeyPress(key); };
}

void TForm2::rafraichitFactureDevis(bool, const QString &) {}
void TForm2::rafraichit_champs_ajout_facture() {}
void TForm2::RadioGroup1Click() {}
void TForm2::Button5Click() {}
void TForm2::Button7Click() {}
void TForm2::ListBox2Click() {}
void TForm2::ComboBox3Change() {}

void TForm2::ComboBox3KeyPress(QChar &key)
{
    key = QChar();
}

void TForm2::Button8Click() {}
