#pragma once

#include "workspace/WorkspaceState.h"

#include <QWidget>

class Database;
class Session;

// A tab of the workspace window: the page itself, built with its controls,
// sharing the company loaded (the state) with the other tabs. What a tab
// does to the others goes through the window, by its signals.
class WorkspaceTab : public QWidget {
    Q_OBJECT
public:
    WorkspaceTab(Session &session, WorkspaceState &state, const char *objectName, QWidget *parent);

signals:
    // The whole window is to load the company again.
    void reloadRequested();
    // This tab is to be the one shown.
    void showRequested();

protected:
    Database &connection();
    Session &session() { return m_session; }

    Session &m_session;
    WorkspaceState &m_state;
};
