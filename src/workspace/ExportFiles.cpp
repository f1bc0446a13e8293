/*
 * Decides whether an export may write its chosen files: each target is first checked against the
 * application folder's own files, then the ones already present are gathered, quoted, so that a
 * single confirmation covers them all.
 */
#include "workspace/ExportFiles.h"

#include "main/Platform.h"
#include "output/ExportTarget.h"
#include "output/FilePaths.h"

bool mayWriteExport(const QString &dir, const QStringList &targets)
{
    QStringList existing;
    for (const QString &target : targets) {
        refuseApplicationFile(dir, target);
        if (exists(target))
            existing.append(quoted(target));
    }
    if (existing.isEmpty())
        return true;
    // One file and several files get their own wording; two names read "a et b".
    if (existing.size() == 1)
        return platform().confirm(
            QStringLiteral("Le fichier %1 existe déjà. Voulez-vous le remplacer ?").arg(existing.first()));
    return platform().confirm(QStringLiteral("Les fichiers %1 existent déjà. Voulez-vous les remplacer ?")
                                  .arg(existing.join(QStringLiteral(" et "))));
}
