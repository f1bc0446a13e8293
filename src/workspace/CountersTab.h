#pragma once

#include "workspace/WorkspaceTab.h"

class QGroupBox;
class QPushButton;
class QSpinBox;

// "Derniers numéros": the last number given to a client, an invoice and a
// quote, which the user may set, down as well as up.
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
    QSpinBox *m_lastClientSpin, *m_lastInvoiceSpin, *m_lastQuoteSpin;
    QPushButton *m_saveButton;
};
