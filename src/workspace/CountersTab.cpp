#include "workspace/TForm2.h"

#include "domain/Numbering.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

void TForm2::buildCountersTab()
{
    auto *layout = new QVBoxLayout(TabSheet8);
    GroupBox3 = named(new QGroupBox(QStringLiteral("Derniers numéros"), TabSheet8), "GroupBox3");
    GroupBox3->setMaximumWidth(360);
    auto *form = new QFormLayout(GroupBox3);
    auto counter
        = [this, form](const char *name, QLabel *&label, const char *labelName, const QString &caption) {
              auto *spin = named(new QSpinBox(GroupBox3), name);
              spin->setRange(0, 1000000);
              spin->setValue(0);
              label = named(new QLabel(caption, GroupBox3), labelName);
              label->setBuddy(spin);
              form->addRow(label, spin);
              return spin;
          };
    SpinEdit1 = counter("SpinEdit1", Label10, "Label10", QStringLiteral("Dernier client"));
    SpinEdit2 = counter("SpinEdit2", Label11, "Label11", QStringLiteral("Dernière facture"));
    SpinEdit3 = counter("SpinEdit3", Label12, "Label12", QStringLiteral("Dernier devis"));
    Button2 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox3), "Button2");
    form->addRow(QString(), Button2);
    layout->addWidget(GroupBox3);
    layout->addStretch(1);

    onClick(Button2, this, [this] { Button2Click(); });
}

void TForm2::rafraichit_derniers_numeros()
{
    const Counters stored = readCounters(connection(), state.id_entreprise);
    state.dernier_numero_client = stored.dernier_client;
    state.dernier_numero_facture = stored.derniere_facture;
    state.dernier_numero_devis = stored.dernier_devis;

    SpinEdit1->setValue(state.dernier_numero_client);
    SpinEdit2->setValue(state.dernier_numero_facture);
    SpinEdit3->setValue(state.dernier_numero_devis);
    SpinEdit4->setValue(followingNumber(state.dernier_numero_client));
    SpinEdit6->setValue(followingNumber(state.dernier_numero_facture));
}

void TForm2::Button2Click()
{
    // No comparison with the stored values: this is where counters go down.
    Counters counters;
    counters.entreprise = state.id_entreprise;
    counters.dernier_client = SpinEdit1->value();
    counters.derniere_facture = SpinEdit2->value();
    counters.dernier_devis = SpinEdit3->value();
    setCounters(connection(), counters);
    platform().message(QStringLiteral("Les derniers numéros ont été enregistrés !"));
    FormActivate();
}
