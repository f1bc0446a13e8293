/*
 * Builds the form for a company's last numbers and number formats, and moves them between the
 * form, the workspace state and storage. refresh reads the stored Counters for the state's
 * company, copies the client, invoice and quote counters into the state, fills every field, then
 * emits countersRead. Button2Click is run by the save button. It gathers every field into a
 * Counters for the same company and writes it through setCounters. When carriedOut accepts the
 * outcome, it reports success and emits reloadRequested. The credit note and deposit counters, the
 * separate-series flag and the formats live only in the fields and the stored row, never in the
 * state.
 */
#include "workspace/CountersTab.h"

#include "domain/Numbering.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "workspace/ShownOutcome.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CountersTab::CountersTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet8", parent)
{
    auto *layout = new QVBoxLayout(this);
    m_countersGroup = named(new QGroupBox(QStringLiteral("Derniers numéros"), this), "GroupBox3");
    // Wide enough for the number formats and their captions.
    m_countersGroup->setMaximumWidth(560);
    auto *form = new QFormLayout(m_countersGroup);
    // Each counter is a spin box from 0 to 1000000 whose caption label is its buddy. A value
    // outside that range is clamped by the spin box when it is shown, so saving writes the clamped
    // value back.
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
    m_lastCreditNoteSpin
        = counter("lastCreditNoteSpin", "lastCreditNoteLabel", QStringLiteral("Dernier avoir"));
    m_lastDepositSpin
        = counter("lastDepositSpin", "lastDepositLabel", QStringLiteral("Dernière facture d'acompte"));
    // Deposit invoices are invoices: by default they follow the invoices'
    // one unbroken sequence.
    m_depositSeriesCheck
        = named(new QCheckBox(QStringLiteral("Factures d'acompte numérotées à part"), m_countersGroup),
            "depositSeriesCheck");
    // An empty caption puts the check box in the field column, under the spin boxes.
    form->addRow(QString(), m_depositSeriesCheck);
    // Each format is a line edit whose placeholder shows the shape of a format; an empty format
    // stands for the number alone.
    auto format = [this, form](const char *name, const QString &caption) {
        auto *edit = named(new QLineEdit(m_countersGroup), name);
        edit->setPlaceholderText(QStringLiteral("vide : le numéro seul ; ex. F-{AAAA}-{NNNN}"));
        form->addRow(caption, edit);
        return edit;
    };
    m_invoiceFormatEdit = format("invoiceFormatEdit", QStringLiteral("Format des factures"));
    m_quoteFormatEdit = format("quoteFormatEdit", QStringLiteral("Format des devis"));
    m_creditNoteFormatEdit = format("creditNoteFormatEdit", QStringLiteral("Format des avoirs"));
    m_depositFormatEdit = format("depositFormatEdit", QStringLiteral("Format des factures d'acompte"));
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_countersGroup), "Button2");
    form->addRow(QString(), m_saveButton);
    layout->addWidget(m_countersGroup);
    layout->addStretch(1);

    onClick(m_saveButton, this, [this] { Button2Click(); });
}

void CountersTab::refresh()
{
    // The state's counters are set before the spin boxes and before countersRead, so anything
    // answering that signal sees the values just read.
    const Counters stored = readCounters(connection(), m_state.id_entreprise);
    m_state.dernier_numero_client = stored.dernier_client;
    m_state.dernier_numero_facture = stored.derniere_facture;
    m_state.dernier_numero_devis = stored.dernier_devis;

    m_lastClientSpin->setValue(m_state.dernier_numero_client);
    m_lastInvoiceSpin->setValue(m_state.dernier_numero_facture);
    m_lastQuoteSpin->setValue(m_state.dernier_numero_devis);
    m_lastCreditNoteSpin->setValue(stored.dernier_avoir);
    m_lastDepositSpin->setValue(stored.dernier_acompte);
    // Any stored value other than 1 leaves the box unchecked.
    m_depositSeriesCheck->setChecked(stored.acomptes_serie_propre == 1);
    m_invoiceFormatEdit->setText(stored.format_facture);
    m_quoteFormatEdit->setText(stored.format_devis);
    m_creditNoteFormatEdit->setText(stored.format_avoir);
    m_depositFormatEdit->setText(stored.format_acompte);
    emit countersRead();
}

void CountersTab::Button2Click()
{
    // This is where counters go down, though never below an issued invoice.
    Counters counters;
    counters.entreprise = m_state.id_entreprise;
    counters.dernier_client = m_lastClientSpin->value();
    counters.derniere_facture = m_lastInvoiceSpin->value();
    counters.dernier_devis = m_lastQuoteSpin->value();
    counters.dernier_avoir = m_lastCreditNoteSpin->value();
    counters.dernier_acompte = m_lastDepositSpin->value();
    // The flag is stored as 1 or 0, matching the test against 1 in refresh.
    counters.acomptes_serie_propre = m_depositSeriesCheck->isChecked() ? 1 : 0;
    // Formats are trimmed, so one made only of spaces is stored empty.
    counters.format_facture = m_invoiceFormatEdit->text().trimmed();
    counters.format_devis = m_quoteFormatEdit->text().trimmed();
    counters.format_avoir = m_creditNoteFormatEdit->text().trimmed();
    counters.format_acompte = m_depositFormatEdit->text().trimmed();
    // When carriedOut refuses the outcome, no message is shown and no reload is requested; the
    // fields keep what was typed.
    if (!carriedOut(setCounters(connection(), counters)))
        return;
    platform().message(QStringLiteral("Les derniers numéros ont été enregistrés !"));
    emit reloadRequested();
}
