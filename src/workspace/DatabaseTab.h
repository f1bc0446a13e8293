#pragma once

#include "workspace/WorkspaceTab.h"

class QPushButton;

// "Base de données": the whole data set exported to an archive, or replaced
// by one.
class DatabaseTab : public WorkspaceTab {
    Q_OBJECT
public:
    DatabaseTab(Session &session, WorkspaceState &state, QWidget *parent);

signals:
    // The logo files are being replaced: the logo shown goes with them.
    void logoFilesReplaced();

private:
    void Button10Click();
    void Button11Click();

    QPushButton *m_exportButton, *m_importButton;
};
