#include "workspace/TForm2.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm2::buildDetailsTab()
{
    auto *layout = new QHBoxLayout(TabSheet1);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Infos de l'entreprise"), TabSheet1), "GroupBox1");
    auto *form = new QFormLayout(GroupBox1);
    auto row = [this, form](auto *field, const char *fieldName, QLabel *&label, const char *labelName,
                            const QString &caption) {
        named(field, fieldName);
        label = named(new QLabel(caption, GroupBox1), labelName);
        label->setBuddy(field);
        form->addRow(label, field);
        return field;
    };
    Edit1 = row(new QLineEdit(GroupBox1), "Edit1", Label2, "Label2", QStringLiteral("Nom de l'entreprise"));
    Memo1 = row(new Memo(GroupBox1), "Memo1", Label3, "Label3", QStringLiteral("Adresse de l'entreprise"));
    Edit2 = row(new QLineEdit(GroupBox1), "Edit2", Label4, "Label4", QStringLiteral("Téléphone de l'entreprise"));
    Edit3 = row(new QLineEdit(GroupBox1), "Edit3", Label5, "Label5", QStringLiteral("E-mail de l'entreprise"));
    Edit4 = row(new QLineEdit(GroupBox1), "Edit4", Label6, "Label6", QStringLiteral("SIRET"));
    Edit5 = row(new QLineEdit(GroupBox1), "Edit5", Label7, "Label7", QStringLiteral("SIREN"));
    Edit6 = row(new QLineEdit(GroupBox1), "Edit6", Label8, "Label8", QStringLiteral("Forme de l'entreprise"));
    Edit17 = row(new QLineEdit(GroupBox1), "Edit17", Label36, "Label36", QStringLiteral("Mode TVA"));
    CheckBox3 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox1), "CheckBox3");
    form->addRow(QString(), CheckBox3);
    Button1 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox1), "Button1");
    form->addRow(QString(), Button1);
    Memo1->setMaximumHeight(100);

    QWidget::setTabOrder(Edit1, Memo1);
    QWidget::setTabOrder(Memo1, Edit2);
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, Edit4);
    QWidget::setTabOrder(Edit4, Edit5);
    QWidget::setTabOrder(Edit5, Edit6);
    QWidget::setTabOrder(Edit6, Button1);
    QWidget::setTabOrder(Button1, Edit17);
    QWidget::setTabOrder(Edit17, CheckBox3);

    GroupBox11 = named(new QGroupBox(QStringLiteral("Logo"), TabSheet1), "GroupBox11");
    GroupBox11->setMinimumSize(290, 330);
    Image1 = named(new QLabel(GroupBox11), "Image1");
    Image1->setGeometry(16, 24, 105, 105);
    Image1->setScaledContents(true);
    Image1->hide();
    Button19 = named(new QPushButton(QStringLiteral("Parcourir ..."), GroupBox11), "Button19");
    Button19->setGeometry(184, 290, 90, 25);

    layout->addWidget(GroupBox1, 0, Qt::AlignTop);
    layout->addWidget(GroupBox11, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(Button1, this, [this] { Button1Click(); });
    onClick(Button19, this, [this] { Button19Click(); });
}

void TForm2::Button1Click() {}

void TForm2::Button19Click() {}

bool TForm2::affiche_logo(const QString &)
{
    Image1->hide();
    return false;
}
