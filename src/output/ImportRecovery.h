#pragma once

#include "output/DataSetLayout.h"

#include <QList>
#include <QString>

// The swap that puts an imported data set in place survives a crash.
//
// The new items are prepared beside the current ones under names starting
// with importNewPrefix and written to disk. Only then is the journal
// importJournalName written (durably) in the application folder; it names the
// items and the direction of the swap. Each current item is renamed aside
// under importOldPrefix and its new version renamed in. The old items are
// deleted only once every new one is in place, and the journal goes last.
//
// While the journal says "remplacement", the new data set is complete and the
// swap can always be finished; "annulation" means the swap is being undone.
// Without a journal nothing was swapped yet, or everything was. Whatever the
// step at which the program stopped, recoverInterruptedImport() at the next
// start leaves either the old data set or the new one, whole.

// One item of the application folder taking part in a swap.
struct SwapItem {
    QString name; // "base.db", "PDF", "logos", or a file SQLite keeps beside base.db
    bool hasNew = false; // a new version waits under importNewPrefix + name
};

// Puts the prepared items in place, durably, in the order given. A failure
// undoes what was done and raises FileError with the current data set in
// place; should the undo itself fail, the journal is kept and the next start
// finishes the work. The prepared items that were not used stay.
void swapPreparedItems(const QString &dir, const QList<SwapItem> &items);

// Finishes or undoes an interrupted swap, then removes what an interrupted
// import left in the application folder `dir` (ending with a separator), the
// files it had unpacked into the staging folder included. Does
// nothing when there is nothing to do. Must run before the database is opened.
// Raises FileError when the folder cannot be put right; the journal then stays
// for the next attempt.
void recoverInterruptedImport(const QString &dir);

// Whether a journal of an interrupted swap lies in `dir`.
bool importInterrupted(const QString &dir);
