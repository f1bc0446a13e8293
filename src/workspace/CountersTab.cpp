#include "workspace/TForm2.h"

#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Counters.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {
// The number proposed after a counter; the spin edit it goes into keeps it
// within its own range.
int following(int counter)
{
    return counter < std::numeric_limits<int>::max() ? counter + 1 : counter;
}
} // namespace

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
    SpinEdit4->setValue(following(state.dernier_numero_client));
    SpinEdit6->setValue(following(state.dernier_numero_facture));
}

void TForm2::Button2Click()
{
    // No comparison with the stored values: this is where counters go down.
    state.dernier_numero_client = SpinEdit1->value();
    state.dernier_numero_facture = SpinEdit2->value();
    state.dernier_numero_devis = SpinEdit3->value();
    enregistre_derniers_numeros(AllCounters, 0);
    platform().message(QStringLiteral("Les derniers numéros ont été enregistrés !"));
    FormActivate();
}

void TForm2::enregistre_derniers_numeros(int which, int start)
{
    Counters counters;
    counters.entreprise = state.id_entreprise;
    if (countersStored(connection(), state.id_entreprise)) {
        counters.dernier_client = state.dernier_numero_client;
        counters.derniere_facture = state.dernier_numero_facture;
        counters.dernier_devis = state.dernier_numero_devis;
        updateCounters(connection(), counters);
        return;
    }
    auto value = [which, start](Counter counter, int current) { return (which & counter) ? current : start; };
    counters.dernier_client = value(ClientCounter, state.dernier_numero_client);
    counters.derniere_facture = value(InvoiceCounter, state.dernier_numero_facture);
    counters.dernier_devis = value(QuoteCounter, state.dernier_numero_devis);
    insertCounters(connection(), counters);
}
