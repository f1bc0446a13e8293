#pragma once

#include <QString>

// Raises FileError, naming `target`, when the file an export is about to
// write is one of the application folder's own items or lies inside one:
// base.db and the files SQLite keeps beside it, PDF, logos, EXPORT,
// sauvegardes, the converter's folder html2pdf, every item whose name starts
// with "." (the lock, an import under way) and the program itself. Written
// there, an export would destroy the data it comes from or the converter
// every PDF needs. `dir` ends with a separator. Paths are compared with
// their links, "." and ".." resolved, so that no other spelling of those
// places gets through; a path that cannot be resolved is refused as well.
// Nothing is written either way.
void refuseApplicationFile(const QString &dir, const QString &target);
