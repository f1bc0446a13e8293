#pragma once

#include "storage/NamedRow.h"

#include <QList>

class QListWidget;

// The rows a search found, shown by name in a list and kept beside it, so
// that the one chosen is known by its id. What is kept is forgotten as soon
// as the list changes any other way.

// Called once on a list that shows hits.
void forgetHitsOnChange(QListWidget *list);
// Fills the list with the hits' names.
void showHits(QListWidget *list, const QList<NamedRow> &hits);
// The hits the list shows; none when it shows something else.
QList<NamedRow> shownHits(const QListWidget *list);
// The row of the hit selected, or -1.
int selectedRow(const QListWidget *list);
// The id of the hit selected; 0 when none is.
qint64 selectedHitId(const QListWidget *list);
