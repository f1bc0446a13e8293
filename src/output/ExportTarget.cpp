/*
 * Refuses an export target that resolves to the application's own data or program. The places
 * checked are the fixed item names, every dot-name found in dir, and the running executable. The
 * target and each place go through weakly_canonical, and FileError is raised by the first path
 * that fails to resolve or the first place isWithin reports for the target.
 */
#include "output/ExportTarget.h"

#include "output/DataSetLayout.h"
#include "output/FilePaths.h"
#include "storage/Errors.h"

#include <QCoreApplication>
#include <QDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The items of the application folder, those that are missing included.
QStringList applicationItems(const QString &dir)
{
    // Fixed names are listed whether they exist or not, so a target where one of them would be
    // created is refused too.
    QStringList items
        = QStringList { databaseName, pdfFolder, logoFolder, stagingFolder, backupFolder, converterFolder }
        + databaseCompanions;
    for (const QString &hidden :
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (hidden.startsWith(QLatin1Char('.')))
            items.append(hidden);
    }
    return items;
}
} // namespace

void refuseApplicationFile(const QString &dir, const QString &target)
{
    const auto refused = [&target](const QString &why) {
        return FileError(QStringLiteral("Impossible d'exporter vers %1 : %2. Choisissez un fichier en dehors "
                                        "des fichiers et dossiers de Korvane (base.db, PDF, logos, EXPORT, "
                                        "sauvegardes, html2pdf) ; rien n'a été écrit")
                             .arg(quoted(target), why));
    };
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(toPath(target), ec);
    if (ec)
        throw refused(systemText(ec));
    QStringList places;
    for (const QString &item : applicationItems(dir))
        places.append(dir + item);
    // Without a QCoreApplication there is no program path to ask for, so that place is left out.
    if (QCoreApplication::instance())
        places.append(QCoreApplication::applicationFilePath());
    for (const QString &place : places) {
        const fs::path resolvedPlace = fs::weakly_canonical(toPath(place), ec);
        if (ec)
            throw refused(systemText(ec));
        if (isWithin(resolved, resolvedPlace))
            throw refused(QStringLiteral("cet emplacement fait partie des données de Korvane"));
    }
}
