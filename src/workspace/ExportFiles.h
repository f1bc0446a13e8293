#pragma once

#include <QString>
#include <QStringList>

// Whether an export may write `targets`, the files the user chose for it in
// the application folder `dir`. One among the application folder's own
// files raises FileError (refuseApplicationFile), before any question; when
// some already exist, the user is asked whether to replace them, since the
// save dialog does not ask. False when the user says no.
bool mayWriteExport(const QString &dir, const QStringList &targets);
