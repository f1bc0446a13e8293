/*
 * Keeps the search hits behind a QListWidget as a dynamic property beside its text items, so a row
 * index maps back to a hit's id. forgetHitsOnChange drops that property on any model change. After
 * that, shownHits returns an empty list and selectedHitId returns 0, rather than the id of a row
 * that has changed.
 */
#include "workspace/SearchHits.h"

#include <QListWidget>

namespace {
const char *const hitsProperty = "korvaneHits";
}

void forgetHitsOnChange(QListWidget *list)
{
    QAbstractItemModel *model = list->model();
    const auto forget = [list] { list->setProperty(hitsProperty, QVariant()); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, list, forget);
    // dataChanged is included, so even editing an item's text discards the hits.
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, forget);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, forget);
}

void showHits(QListWidget *list, const QList<NamedRow> &hits)
{
    QStringList names;
    names.reserve(hits.size());
    for (const NamedRow &hit : hits)
        names.append(hit.name);
    list->clear();
    list->addItems(names);
    // Set after clear and addItems, whose model signals would otherwise erase it at once through
    // forgetHitsOnChange.
    list->setProperty(hitsProperty, QVariant::fromValue(hits));
}

QList<NamedRow> shownHits(const QListWidget *list)
{
    return list->property(hitsProperty).value<QList<NamedRow>>();
}

int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    // Gives -1 with no selection; with several items selected, only the first counts.
    return items.isEmpty() ? -1 : list->row(items.first());
}

qint64 selectedHitId(const QListWidget *list)
{
    const int row = selectedRow(list);
    const QList<NamedRow> hits = shownHits(list);
    // Out of range also covers forgotten hits: for example, row 2 with an empty list gives 0.
    return row < 0 || row >= hits.size() ? 0 : hits.at(row).id;
}
