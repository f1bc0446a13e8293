#pragma once

#include "workspace/WorkspaceTab.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Derniers numéros": the last number given to a client, an invoice, a
// quote, a credit note and a deposit invoice, which the user may set, down
// as well as up but never below an issued invoice; whether deposit invoices
// have their own series; the format of each series' numbers.
class CountersTab : public WorkspaceTab {
    Q_OBJECT
public:
    CountersTab(Session &session, WorkspaceState &state, QWidget *parent);

    // Reads the counters into the state and the fields.
    void refresh();

signals:
    // The counters of the state were read again: the numbers proposed
    // follow them.
    void countersRead();

private:
    void Button2Click();

    QGroupBox *m_countersGroup;
    QSpinBox *m_lastClientSpin, *m_lastInvoiceSpin, *m_lastQuoteSpin, *m_lastCreditNoteSpin,
        *m_lastDepositSpin;
    QCheckBox *m_depositSeriesCheck;
    QLineEdit *m_invoiceFormatEdit, *m_quoteFormatEdit, *m_creditNoteFormatEdit, *m_depositFormatEdit;
    QPushButton *m_saveButton;
};
