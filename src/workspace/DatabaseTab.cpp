#include "workspace/DatabaseTab.h"

#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/BusyWindow.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/DataSetArchive.h"
#include "storage/Companies.h"
#include "workspace/ExportFiles.h"

#include <QLabel>
#include <QPushButton>

namespace {
FileDialogOptions archiveDialog()
{
    return { QStringLiteral("export.zip"), QStringLiteral("zip"), QStringLiteral("Archive ZIP|*.zip") };
}
} // namespace

DatabaseTab::DatabaseTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet5", parent)
{
    m_exportButton = named(new QPushButton(QStringLiteral("Exporter la base de données"), this), "Button10");
    m_exportButton->setGeometry(80, 64, 177, 25);
    m_importButton = named(new QPushButton(QStringLiteral("Importer la base de données"), this), "Button11");
    m_importButton->setGeometry(80, 128, 177, 25);
    onClick(m_exportButton, this, [this] { Button10Click(); });
    onClick(m_importButton, this, [this] { Button11Click(); });
}

void DatabaseTab::Button10Click()
{
    const QString zipFile = platform().saveFileName(archiveDialog());
    if (zipFile.isEmpty() || !mayWriteExport(session().dir(), { zipFile }))
        return;
    {
        BusyWindow busy(QStringLiteral("Export de la base de données…"));
        exportDataSet(connection(), session().dir(), zipFile, busy.progress());
    }
    platform().message(QStringLiteral("Base de données exportée !"));
}

void DatabaseTab::Button11Click()
{
    const QString zipFile = platform().openFileName(archiveDialog());
    if (zipFile.isEmpty())
        return;
    const QString companyName = m_state.nom_entreprise;
    {
        BusyWindow busy(QStringLiteral("Import de la base de données…"));
        // The archive is unpacked and checked before anything of the data set
        // is touched: one that cannot be used leaves everything as it was.
        DataSetImport import(session().dir(), zipFile, busy.progress());
        // The logo shown goes with the files it was read from.
        import.replace(connection(), [this] { emit logoFilesReplaced();
    });
}
// Reopens the connection on the new base.db and refills the company
// lists, then reloads the company of the same name: the imported data
// set numbers its rows its own way.
emit session().dataSetReplaced();
session().reopenCompany(readCompany(connection(), companyName).id);
emit reloadRequested();
platform().message(QStringLiteral("Base de données importée !"));
}
