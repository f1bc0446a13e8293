#pragma once

#include "workspace/WorkspaceTab.h"

#include <functional>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class DocumentSendingBar;
class FollowUpModel;
class WarmConverter;

// "Suivi": the company's documents with what each was paid, their totals
// and a chart by month; payments recorded, the accountant's files exported.
class FollowUpTab : public WorkspaceTab {
    Q_OBJECT
public:
    FollowUpTab(Session &session, WorkspaceState &state, QWidget *parent);

    // Asked before another document is shown: true when the line editor's
    // unsaved edits allow it.
    std::function<bool()> mayLeaveLines;

    // Reads the company's documents again into the table, the totals and the chart.
    void refresh();
    // The documents' PDFs to send are asked of the warm converter first.
    void setWarmConverter(WarmConverter *warm);

signals:
    // The user opened the document of that id to edit it.
    void documentOpened(qint64 id);
    // A payment was recorded on the document of that id.
    void paymentRecorded(qint64 id);

private:
    void SuiviFilterChange();
    void TableSuiviDoubleClick(const QModelIndex &index);
    void ButtonPaiementClick();
    void ButtonExportComptableClick();
    void showSuiviTotals();
    void showSuiviChart();
    // Reads again what became of each document once made.
    void showMarks();

    QComboBox *m_typeFilter, *m_statusFilter, *m_yearFilter;
    QLineEdit *m_searchEdit;
    QPushButton *m_paymentButton, *m_accountantExportButton;
    QTableView *m_table;
    FollowUpModel *m_model;
    QLabel *m_totalsLabel;
    QChartView *m_chart;
    DocumentSendingBar *m_sendingBar;
};
