#pragma once

#include "domain/FollowUp.h"

#include <QAbstractTableModel>

#include <array>
#include <vector>

// The documents of the "Suivi" tab: all of the company's, of which the model
// shows those that pass the filters, in the order of the last sort.
class FollowUpModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Type,
        Number,
        Name,
        Client,
        Date,
        DueDate,
        Net,
        Gross,
        Paid,
        Remaining,
        Status,
        ColumnCount
    };

    // What a row must match to be shown; an empty or zero field matches all.
    struct Filter {
        int type = -1; // -1 all, 0 invoices, 1 quotes
        int status = -1; // -1 all, else a PaymentStatus
        int year = 0;
        QString text; // in the name, the client or the number, case ignored
    };

    explicit FollowUpModel(QObject *parent = nullptr);

    // Replaces every row, keeping the filter and the sort.
    void setRows(std::vector<FollowUpRow> rows);
    void setFilter(const Filter &filter);
    const FollowUpRow &row(int shownRow) const;
    // The years the documents are dated in, latest first.
    QList<int> years() const;
    // The total incl. VAT of the invoices of each month of the year, whatever
    // the filter shows.
    std::array<qint64, 12> invoicedByMonth(int year) const;

    // The number of rows shown and the sums of their amounts. A quote and the
    // invoice made from it are one sale: the amounts are those of the
    // invoices shown, or of the quotes when only quotes are shown.
    struct Totals {
        int count = 0;
        qint64 net = 0, gross = 0, paid = 0, remaining = 0;
    };
    Totals shownTotals() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    bool passes(const FollowUpRow &row) const;
    void applyFilter();
    void applySort();
    // What orders the rows by the sort column, for every column but the texts.
    qint64 numericKey(const FollowUpRow &row) const;
    // m_nameRanks or m_clientRanks, made when missing.
    const std::vector<int> &textRanks(int column);

    std::vector<FollowUpRow> m_rows;
    // The place of each row in the French order of its name or client,
    // made when first needed after a fill: sorting by text compares many
    // times, a re-sort then compares numbers.
    std::vector<int> m_nameRanks, m_clientRanks;
    std::vector<int> m_shown; // indexes into m_rows
    Filter m_filter;
    int m_sortColumn = Date;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};
