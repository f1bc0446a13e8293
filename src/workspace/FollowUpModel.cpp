#include "workspace/FollowUpModel.h"

#include "output/AccountantJournal.h"
#include "storage/FrenchOrder.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <set>

namespace {
QString amountText(qint64 cents)
{
    return journalAmount(cents) + QStringLiteral(" €");
}

// Names compare as a French reader looks them up, their own text breaking ties.
int textOrder(const QString &keyA, const QString &a, const QString &keyB, const QString &b)
{
    const int byKey = keyA.compare(keyB);
    return byKey != 0 ? byKey : a.compare(b);
}

template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

FollowUpModel::FollowUpModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void FollowUpModel::setRows(std::vector<FollowUpRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_nameKeys.clear();
    m_clientKeys.clear();
    m_nameKeys.reserve(m_rows.size());
    m_clientKeys.reserve(m_rows.size());
    for (const FollowUpRow &row : m_rows) {
        m_nameKeys.push_back(frenchSortKey(row.nom));
        m_clientKeys.push_back(frenchSortKey(row.client));
    }
    applyFilterAndSort();
    endResetModel();
}

void FollowUpModel::setFilter(const Filter &filter)
{
    beginResetModel();
    m_filter = filter;
    applyFilterAndSort();
    endResetModel();
}

const FollowUpRow &FollowUpModel::row(int shownRow) const
{
    return m_rows[size_t(m_shown[size_t(shownRow)])];
}

QList<int> FollowUpModel::years() const
{
    std::set<int, std::greater<int>> found;
    for (const FollowUpRow &row : m_rows) {
        if (row.date.isValid())
            found.insert(row.date.year());
    }
    return QList<int>(found.begin(), found.end());
}

std::array<qint64, 12> FollowUpModel::invoicedByMonth(int year) const
{
    std::array<qint64, 12> months {};
    for (const FollowUpRow &row : m_rows) {
        if (!row.isQuote && row.date.year() == year)
            months[size_t(row.date.month() - 1)] += row.grossCents;
    }
    return months;
}

FollowUpModel::Totals FollowUpModel::shownTotals() const
{
    Totals totals;
    for (const int i : m_shown) {
        const FollowUpRow &row = m_rows[size_t(i)];
        ++totals.count;
        totals.net += row.netCents;
        totals.gross += row.grossCents;
        totals.paid += row.paidCents;
        totals.remaining += row.remainingCents();
    }
    return totals;
}

bool FollowUpModel::passes(const FollowUpRow &row) const
{
    if (m_filter.type >= 0 && row.isQuote != (m_filter.type == 1))
        return false;
    if (m_filter.status >= 0 && int(row.status) != m_filter.status)
        return false;
    if (m_filter.year != 0 && row.date.year() != m_filter.year)
        return false;
    if (!m_filter.text.isEmpty() && !row.nom.contains(m_filter.text, Qt::CaseInsensitive)
        && !row.client.contains(m_filter.text, Qt::CaseInsensitive)
        && QString::number(row.numero) != m_filter.text)
        return false;
    return true;
}

void FollowUpModel::applyFilterAndSort()
{
    m_shown.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows[i]))
            m_shown.push_back(int(i));
    }
    auto compare = [this](int ia, int ib) {
        const FollowUpRow &a = m_rows[size_t(ia)], &b = m_rows[size_t(ib)];
        switch (m_sortColumn) {
        case Type:
            return threeWay(a.isQuote, b.isQuote);
        case Number:
            return threeWay(a.numero, b.numero);
        case Name:
            return textOrder(m_nameKeys[size_t(ia)], a.nom, m_nameKeys[size_t(ib)], b.nom);
        case Client:
            return textOrder(m_clientKeys[size_t(ia)], a.client, m_clientKeys[size_t(ib)], b.client);
        case Date:
            return threeWay(a.date, b.date);
        case Net:
            return threeWay(a.netCents, b.netCents);
        case Gross:
            return threeWay(a.grossCents, b.grossCents);
        case Paid:
            return threeWay(a.paidCents, b.paidCents);
        case Remaining:
            return threeWay(a.remainingCents(), b.remainingCents());
        case Status:
            return threeWay(int(a.status), int(b.status));
        }
        return 0;
    };
    // Equal keys keep a fixed order, the document's id, so that a re-sort
    // never shuffles them.
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::sort(m_shown.begin(), m_shown.end(), [&](int a, int b) {
        const int order = compare(a, b);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return m_rows[size_t(a)].id < m_rows[size_t(b)].id;
    });
}

void FollowUpModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    applyFilterAndSort();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FollowUpModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FollowUpModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FollowUpModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const FollowUpRow &r = row(index.row());
    if (role == Qt::ForegroundRole && index.column() == Status && r.status == PaymentStatus::Overdue)
        return QBrush(QColor(Qt::red));
    if (role == Qt::TextAlignmentRole && index.column() >= Net && index.column() <= Remaining)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Type:
        return r.isQuote ? QStringLiteral("Devis") : QStringLiteral("Facture");
    case Number:
        return r.numero;
    case Name:
        return r.nom;
    case Client:
        return r.client;
    case Date:
        return r.date.toString(QStringLiteral("dd/MM/yyyy"));
    case Net:
        return amountText(r.netCents);
    case Gross:
        return amountText(r.grossCents);
    case Paid:
        return r.isQuote ? QString() : amountText(r.paidCents);
    case Remaining:
        return r.isQuote ? QString() : amountText(r.remainingCents());
    case Status:
        return paymentStatusText(r.status);
    }
    return {};
}

QVariant FollowUpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("Type"), QStringLiteral("Numéro"), QStringLiteral("Nom"),
        QStringLiteral("Client"), QStringLiteral("Date"), QStringLiteral("Total HT"),
        QStringLiteral("Total TTC"), QStringLiteral("Payé"), QStringLiteral("Reste dû"),
        QStringLiteral("Statut") };
    return titles.value(section);
}
