/*
 * Each tab keeps the session and the window's shared state by reference, and takes the object name
 * by which the shortcuts find tabs.
 */
#include "workspace/WorkspaceTab.h"

#include "main/Session.h"

WorkspaceTab::WorkspaceTab(Session &session, WorkspaceState &state, const char *objectName, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_state(state)
{
    setObjectName(QLatin1String(objectName));
}

Database &WorkspaceTab::connection()
{
    return m_session.db();
}
