/*
 * Table model for the follow-up tab: it keeps every document row of the company plus, by document
 * id, the platform and sending marks, and shows only the rows that pass the filter, in the last
 * sort's order. m_shown holds indexes into m_rows, so filtering and sorting reorder indexes and
 * never copy rows. setRows and setFilter reset the model, while setMarks and sort keep the rows
 * and let the view's current row follow its document. Text columns sort through cached ranks, so a
 * re-sort compares integers.
 */
#include "workspace/FollowUpModel.h"

#include "domain/Amounts.h"
#include "platform/LifecycleLabels.h"
#include "platform/OutboxSender.h"
#include "storage/FrenchOrder.h"
#include "storage/Outbox.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <set>

namespace {
// Names compare as a French reader looks them up, their own text breaking ties.
int textOrder(const QString &keyA, const QString &a, const QString &keyB, const QString &b)
{
    // Compares the French sort keys first; only keys that compare equal fall back to the raw text.
    const int byKey = keyA.compare(keyB);
    return byKey != 0 ? byKey : a.compare(b);
}

QString statusText(const StatusStep &step)
{
    const QString label = lifecycleLabel(step.code);
    // The lifecycle label alone, or "label : reason" when the step carries a reason.
    return step.reason.isEmpty() ? label : label + QStringLiteral(" : ") + step.reason;
}

// The platform's last word on the document: its lifecycle status with its
// reason, else where its transmission stands.
QString platformText(const DocumentMarks &marks)
{
    return marks.statuses.isEmpty() ? transmissionStateLabel(marks.outboxState, marks.outboxMessage)
                                    : statusText(marks.statuses.last());
}

// Every status with its day, oldest first, as the cell's tip.
QString platformHistory(const DocumentMarks &marks)
{
    // Without any status the tip is the same text as the cell: the transmission state.
    if (marks.statuses.isEmpty())
        return platformText(marks);
    QStringList lines;
    for (const StatusStep &step : marks.statuses)
        lines << QDateTime::fromString(step.date, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                + QStringLiteral(" — ") + statusText(step);
    return lines.join(QLatin1Char('\n'));
}

// Rejected or refused: only a credit note settles the invoice.
bool platformStops(const DocumentMarks &marks)
{
    // With statuses, only the latest one decides; before any status, only a refused transmission
    // counts.
    return marks.statuses.isEmpty() ? marks.outboxState == outboxRefused
                                    : isStoppingStatus(marks.statuses.last().code);
}

} // namespace

FollowUpModel::FollowUpModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void FollowUpModel::setRows(std::vector<FollowUpRow> rows)
{
    // The cached ranks are cleared because they are indexed by the old rows; the next text sort
    // rebuilds them.
    beginResetModel();
    m_rows = std::move(rows);
    m_nameRanks.clear();
    m_clientRanks.clear();
    applyFilter();
    applySort();
    endResetModel();
}

void FollowUpModel::setMarks(QHash<qint64, DocumentMarks> marks)
{
    // The rows stay: the user's current row with them.
    m_marks = std::move(marks);
    // Only the Sent through Platform columns read the marks, so only that block of cells is
    // redrawn.
    if (!m_shown.empty())
        emit dataChanged(index(0, Sent), index(int(m_shown.size()) - 1, Platform));
    // Those two columns sort by mark values, so the order is redone through sort(), which keeps
    // persistent indexes on their documents.
    if (m_sortColumn == Sent || m_sortColumn == Platform)
        sort(m_sortColumn, m_sortOrder);
}

void FollowUpModel::setFilter(const Filter &filter)
{
    beginResetModel();
    m_filter = filter;
    applyFilter();
    applySort();
    endResetModel();
}

const FollowUpRow &FollowUpModel::row(int shownRow) const
{
    // shownRow is a place in the view; m_shown turns it into the row's place in m_rows.
    return m_rows[size_t(m_shown[size_t(shownRow)])];
}

QList<int> FollowUpModel::years() const
{
    // A set ordered by greater<int> gives distinct years, latest first; rows with an invalid date
    // add none.
    std::set<int, std::greater<int>> found;
    for (const FollowUpRow &row : m_rows) {
        if (row.date.isValid())
            found.insert(row.date.year());
    }
    return QList<int>(found.begin(), found.end());
}

std::vector<const FollowUpRow *> FollowUpModel::shownRows() const
{
    std::vector<const FollowUpRow *> shown;
    shown.reserve(m_shown.size());
    for (const int i : m_shown)
        shown.push_back(&m_rows[size_t(i)]);
    return shown;
}

bool FollowUpModel::passes(const FollowUpRow &row) const
{
    // Type 1 keeps only quotes; type 0 keeps every row that is not a quote.
    if (m_filter.type >= 0 && row.isQuote != (m_filter.type == 1))
        return false;
    if (m_filter.status >= 0 && int(row.status) != m_filter.status)
        return false;
    if (m_filter.year != 0 && row.date.year() != m_filter.year)
        return false;
    // The name and the client match on any case-insensitive substring, but the number must equal
    // the text exactly.
    if (!m_filter.text.isEmpty() && !row.nom.contains(m_filter.text, Qt::CaseInsensitive)
        && !row.client.contains(m_filter.text, Qt::CaseInsensitive) && row.numberText != m_filter.text)
        return false;
    return true;
}

void FollowUpModel::applyFilter()
{
    m_shown.clear();
    // Keeps m_rows order; applySort then reorders m_shown.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows[i]))
            m_shown.push_back(int(i));
    }
}

qint64 FollowUpModel::numericKey(const FollowUpRow &row) const
{
    switch (m_sortColumn) {
    case Type:
        // A bool key: invoices (0) come before quotes (1) when ascending.
        return row.isQuote;
    case Number:
        return row.numero;
    case Date:
        return row.date.toJulianDay();
    case DueDate:
        return row.dueDate.toJulianDay();
    case Net:
        return row.totals.netCents;
    case Gross:
        return row.totals.grossCents;
    case Paid:
        return row.paidCents;
    case Remaining:
        return row.remainingCents();
    case Status:
        return int(row.status);
    case Sent:
        // The last sending is stored as "yyyy-MM-dd hh:mm:ss" text and is compared as seconds
        // since the epoch.
        return QDateTime::fromString(m_marks.value(row.id).lastSending, QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            .toSecsSinceEpoch();
    case Platform: {
        const DocumentMarks marks = m_marks.value(row.id);
        // The code of the latest platform status; documents without any status sort as 0.
        return marks.statuses.isEmpty() ? 0 : marks.statuses.last().code;
    }
    default:
        return 0;
    }
}

const std::vector<int> &FollowUpModel::textRanks(int column)
{
    std::vector<int> &ranks = column == Name ? m_nameRanks : m_clientRanks;
    // The cache is valid when it has one rank per row; setRows clears it, so after a fill it is
    // rebuilt.
    if (ranks.size() == m_rows.size())
        return ranks;
    const auto text = [column](const FollowUpRow &row) -> const QString & {
        return column == Name ? row.nom : row.client;
    };
    std::vector<QString> keys;
    keys.reserve(m_rows.size());
    for (const FollowUpRow &row : m_rows)
        keys.push_back(frenchSortKey(text(row)));
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Each French key is computed once, before sorting, rather than once per comparison; equal
    // texts are ordered by id so that ranks are unique.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const FollowUpRow &ra = m_rows[size_t(a)], &rb = m_rows[size_t(b)];
        const int byText = textOrder(keys[size_t(a)], text(ra), keys[size_t(b)], text(rb));
        return byText != 0 ? byText < 0 : ra.id < rb.id;
    });
    // Inverts the order: order [2,0,1] (row 2 first) gives ranks [1,2,0].
    ranks.assign(m_rows.size(), 0);
    for (size_t place = 0; place < order.size(); ++place)
        ranks[size_t(order[place])] = int(place);
    return ranks;
}

// Equal keys keep a fixed order, the document's id, so that a re-sort never
// shuffles them. The keys are sorted beside the places of their rows, which
// the sort then never has to reach.
void FollowUpModel::applySort()
{
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    const bool byText = m_sortColumn == Name || m_sortColumn == Client;
    // Name and Client sort by rank, every other column by numericKey.
    const std::vector<int> *ranks = byText ? &textRanks(m_sortColumn) : nullptr;
    struct Keyed {
        qint64 key;
        qint64 id;
        int row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_shown.size());
    for (const int i : m_shown) {
        const FollowUpRow &row = m_rows[size_t(i)];
        keyed.push_back(Keyed { ranks ? (*ranks)[size_t(i)] : numericKey(row), row.id, i });
    }
    // Ties always go to the lower id first, whatever the direction: two rows of the same date with
    // ids 3 and 5 show 3 then 5, ascending or descending.
    std::sort(keyed.begin(), keyed.end(), [ascending](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return ascending ? a.key < b.key : a.key > b.key;
        return a.id < b.id;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_shown[i] = keyed[i].row;
}

void FollowUpModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column is ignored, and the current sort stays.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's current row and selection follow their documents.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> documents;
    documents.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        documents.push_back(m_shown[size_t(index.row())]);
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    // placeOf maps a row of m_rows to its new place; only shown rows get one, and persistent
    // indexes only point at shown rows.
    std::vector<int> placeOf(m_rows.size());
    for (size_t i = 0; i < m_shown.size(); ++i)
        placeOf[size_t(m_shown[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(placeOf[size_t(documents[size_t(i)])], before[i].column()));
    // Moves each persistent index, such as the current row and the selection, to the new place of
    // its document in the same column.
    changePersistentIndexList(before, after);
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
    // An out-of-range row gives no data rather than reading past m_shown.
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const FollowUpRow &r = row(index.row());
    // Overdue statuses and platform results that stop the invoice are drawn in red.
    if (role == Qt::ForegroundRole && index.column() == Status && r.status == PaymentStatus::Overdue)
        return QBrush(QColor(Qt::red));
    if (role == Qt::ForegroundRole && index.column() == Platform && platformStops(m_marks.value(r.id)))
        return QBrush(QColor(Qt::red));
    // The four amount columns, Net through Remaining, are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= Net && index.column() <= Remaining)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // A reason may be longer than the column; the history is there too.
    if (role == Qt::ToolTipRole && index.column() == Platform)
        return platformHistory(m_marks.value(r.id));
    // Any other role gets nothing, because the cases below give display text only.
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Type:
        return r.isQuote     ? QStringLiteral("Devis")
            : r.isCreditNote ? QStringLiteral("Avoir")
                             : QStringLiteral("Facture");
    case Number:
        return r.numberText;
    case Name:
        return r.nom;
    case Client:
        return r.client;
    case Date:
        return r.date.toString(QStringLiteral("dd/MM/yyyy"));
    case DueDate:
        // Quotes leave the due date, paid and remaining cells empty.
        return r.isQuote ? QString() : r.dueDate.toString(QStringLiteral("dd/MM/yyyy"));
    case Net:
        return euroText(r.totals.netCents);
    case Gross:
        return euroText(r.totals.grossCents);
    case Paid:
        return r.isQuote ? QString() : euroText(r.paidCents);
    case Remaining:
        return r.isQuote ? QString() : euroText(r.remainingCents());
    case Status:
        return paymentStatusText(r.status);
    case Sent:
        // An unparsable or missing sending stamp yields an empty cell.
        return QDateTime::fromString(m_marks.value(r.id).lastSending, QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            .toString(QStringLiteral("dd/MM/yyyy"));
    case Platform:
        return platformText(m_marks.value(r.id));
    }
    return {};
}

QVariant FollowUpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("Type"), QStringLiteral("Numéro"), QStringLiteral("Nom"),
        QStringLiteral("Client"), QStringLiteral("Date"), QStringLiteral("Échéance"),
        QStringLiteral("Total HT"), QStringLiteral("Total TTC"), QStringLiteral("Payé"),
        QStringLiteral("Reste dû"), QStringLiteral("Statut"), QStringLiteral("Envoyée le"),
        QStringLiteral("Plateforme") };
    // value() yields an empty string for a section outside the thirteen titles.
    return titles.value(section);
}
