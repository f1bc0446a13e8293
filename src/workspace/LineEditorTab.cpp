#include "workspace/TForm2.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

void TForm2::buildLineEditorTab()
{
    auto *layout = new QVBoxLayout(TabSheet6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = named(new QFrame(TabSheet6), "Panel2");
    Panel2->setFixedHeight(104);
    Panel2->setMinimumWidth(860);
    auto place = [](QWidget *w, int left, int top, int width = -1, int height = -1) {
        if (width < 0)
            w->adjustSize();
        w->setGeometry(left, top, width < 0 ? w->width() : width, height < 0 ? w->height() : height);
        return w;
    };
    Label42 = named(new QLabel(Panel2), "Label42");
    place(Label42, 16, 8, 80, 16);
    Label37 = named(new QLabel(QStringLiteral("Facture - devis :"), Panel2), "Label37");
    place(Label37, 80, 24, 96, 21);
    ComboBox5 = named(new PickList(Panel2), "ComboBox5");
    place(ComboBox5, 176, 24, 145, 21);
    Button12 = named(new QPushButton(QStringLiteral("Ajouter une ligne"), Panel2), "Button12");
    place(Button12, 327, 24, 113, 25);
    Button15 = named(new QPushButton(QStringLiteral("Supprimer"), Panel2), "Button15");
    place(Button15, 464, 24, 75, 25);
    Button13 = named(new QPushButton(QStringLiteral("Enregistrer"), Panel2), "Button13");
    place(Button13, 552, 24, 75, 25);
    Button14 = named(new QPushButton(QStringLiteral("Transformer le devis en facture"), Panel2), "Button14");
    place(Button14, 664, 24, 177, 25);
    Button16 = named(new QPushButton(QStringLiteral("Définir le PDF de la facture/devis"), Panel2), "Button16");
    place(Button16, 16, 59, 201, 25);
    Button17 = named(new QPushButton(QStringLiteral("Ouvrir le PDF de la facture/devis"), Panel2), "Button17");
    place(Button17, 235, 58, 193, 25);
    Button18 = named(new QPushButton(QStringLiteral("Génerer le PDF de la facture/devis"), Panel2), "Button18");
    place(Button18, 451, 58, 201, 25);
    layout->addWidget(Panel2);

    ScrollBox1 = named(new QScrollArea(TabSheet6), "ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lineArea = named(new QWidget, "lineArea");
    Panel3 = named(new QFrame(lineArea), "Panel3");
    Panel3->setGeometry(0, 0, 881, 50);
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto header = [this, &place](const char *name, const QString &caption, int left) {
        auto *label = named(new QLabel(caption, Panel3), name);
        place(label, left, 16);
        return label;
    };
    Label38 = header("Label38", QStringLiteral("Référence"), 32);
    Label45 = header("Label45", QStringLiteral("Description"), 216);
    Label39 = header("Label39", QStringLiteral("Quantité"), 424);
    Label40 = header("Label40", QStringLiteral("Prix unitaire"), 593);
    Ordre_lab = header("Ordre_lab", QStringLiteral("Ordre"), 760);
    lineArea->resize(881, 50);
    ScrollBox1->setWidget(lineArea);
    layout->addWidget(ScrollBox1, 1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Supprimer1 = PopupMenu1->addAction(QStringLiteral("Supprimer"));
    Supprimer1->setObjectName(QStringLiteral("Supprimer1"));

    onClick(Button12, this, [this] { Button12Click(); });
    onClick(Button13, this, [this] { Button13Click(); });
    onClick(Button14, this, [this] { Button14Click(); });
    onClick(Button15, this, [this] { Button15Click(); });
    onClick(Button16, this, [this] { Button16Click(); });
    onClick(Button17, this, [this] { Button17Click(); });
    onClick(Button18, this, [this] { Button18Click(); });
    connect(Supprimer1, &QAction::triggered, this, [this] { guarded([this] { Supprimer1Click(); }); });
    connect(ComboBox5, &QComboBox::activated, this, [this] { guarded([this] { ComboBox5Change(); }); });
    ComboBox5->onKeyPress = [this](QChar &key) { ComboBox5KeyPress(key); };
}

void TForm2::rafraichit_lignes() {}
void TForm2::ComboBox5Change() {}

void TForm2::ComboBox5KeyPress(QChar &key)
{
    key = QChar();
}

void TForm2::Button12Click() {}
void TForm2::Button13Click() {}
void TForm2::Button15Click() {}
void TForm2::Supprimer1Click() {}
