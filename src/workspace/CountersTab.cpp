#include "workspace/CountersTab.h"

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

CountersTab::CountersTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet8", parent)
{
    auto *layout = new QVBoxLayout(this);
    m_countersGroup = named(new QGroupBox(QStringLiteral("Derniers numéros"), this), "GroupBox3");
    m_countersGroup->setMaximumWidth(360);
    auto *form = new QFormLayout(m_countersGroup);
    auto counter = [this, form](const char *name, const char *labelName, const QString &caption) {
        auto *spin = named(new QSpinBox(m_countersGroup), name);
        spin->setRange(0, 1000000);
        spin->setValue(0);
        auto *label = named(new QLabel(caption, m_countersGroup), labelName);
        label->setBuddy(spin);
        form->addRow(label, spin);
        return spin;
    };
    m_lastClientSpin = counter("SpinEdit1", "Label10", QStringLiteral("Dernier client"));
    m_lastInvoiceSpin = counter("SpinEdit2", "Label11", QStringLiteral("Dernière facture"));
    m_lastQuoteSpin = counter("SpinEdit3", "Label12", QStringLiteral("Dernier devis"));
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_countersGroup), "Button2");
    form->addRow(QString(), m_saveButton);
    layout->addWidget(m_countersGroup);
    layout->addStretch(1);

    onClick(m_saveButton, this, [this] { Button2Click(); });
}

void CountersTab::refresh()
{
    const Counters stored = readCounters(connection(), m_state.id_entreprise);
    m_state.dernier_numero_client = stored.dernier_client;
    m_state.dernier_numero_facture = stored.derniere_facture;
    m_state.dernier_numero_devis = stored.dernier_devis;

    m_lastClientSpin->setValue(m_state.dernier_numero_client);
    m_lastInvoiceSpin->setValue(m_state.dernier_numero_facture);
    m_lastQuoteSpin->setValue(m_state.dernier_numero_devis);
    emit countersRead();
}

void CountersTab::Button2Click()
{
    // No comparison with the stored values: this is where counters go down.
    Counters counters;
    counters.entreprise = m_state.id_entreprise;
    counters.dernier_client = m_lastClientSpin->value();
    counters.derniere_facture = m_lastInvoiceSpin->value();
    counters.dernier_devis = m_lastQuoteSpin->value();
    setCounters(connection(), counters);
    platform().message(QStringLiteral("Les derniers numéros ont été enregistrés !"));
    emit reloadRequested();
}
