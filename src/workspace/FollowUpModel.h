#pragma once

#include "domain/FollowUp.h"
#include "storage/DocumentMarks.h"

#include <QAbstractTableModel>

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
        Sent,
        Platform,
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
    // What became of each document once made (sendings, platform), by id;
    // the rows and the current one stay.
    void setMarks(QHash<qint64, DocumentMarks> marks);
    const FollowUpRow &row(int shownRow) const;
    // The years the documents are dated in, latest first.
    QList<int> years() const;
    // Every row, whatever the filter shows.
    const std::vector<FollowUpRow> &rows() const { return m_rows; }
    // The rows the filter shows.
    std::vector<const FollowUpRow *> shownRows() const;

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
    QHash<qint64, DocumentMarks> m_marks;
    // The place of each row in the French order of its name or client,
    // made when first needed after a fill: sorting by text compares many
    // times, a re-sort then compares numbers.
    std::vector<int> m_nameRanks, m_clientRanks;
    std::vector<int> m_shown; // indexes into m_rows
    Filter m_filter;
    int m_sortColumn = Date;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};
