#pragma once

#include "storage/Errors.h"

#include <QString>

#include <functional>

class QSaveFile;

// Makes target a copy of source. The copy is written beside target under a
// temporary name and takes target's name only when whole, so a failed copy
// leaves the earlier target as it was. The folder of target is created when
// missing. Raises FileError: "Impossible de lire le fichier ..." for a source
// that cannot be read, "Impossible de créer le dossier ..." for the folder,
// and writeFailed(reason) for a target that cannot be written.
void copyReplacing(const QString &source, const QString &target,
    const std::function<FileError(const QString &reason)> &writeFailed);

// Ends the writing of a file opened through QSaveFile: it takes its name only
// when whole, and the folder is synced so that the new name survives a crash.
// Raises writeFailed(reason) on failure.
void commitReplacing(QSaveFile &file, const std::function<FileError(const QString &reason)> &writeFailed);
