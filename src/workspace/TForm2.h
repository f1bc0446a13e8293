#pragma once

#include "workspace/WorkspaceState.h"

#include <QWidget>

#include <memory>

class QCloseEvent;
class QFrame;
class QLabel;
class QTabWidget;
class ArticlesTab;
class ClientsTab;
class CountersTab;
class DatabaseTab;
class Database;
class DetailsTab;
class DocumentsTab;
class FollowUpTab;
class LineEditorTab;
class Session;
class WarmConverter;

// The workspace window: one company in eight tabs, each a class of its own
// (WorkspaceTab.h). The window holds the tabs, tells each what the others
// did, and loads the company at each opening.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(Session &session, QWidget *parent = nullptr);
    ~TForm2() override;

    // Shows the window modally over the manager and runs the activation.
    void openModal();

    // Loads the session's company and refreshes every tab. Run at every
    // opening and called directly to reload.
    void FormActivate();

    // The company loaded, which every tab shares.
    WorkspaceState state;
    // The PDF converter kept warm while the window is open.
    std::unique_ptr<WarmConverter> warmConverter;

protected:
    // Unsaved line edits are asked about before the window goes.
    void closeEvent(QCloseEvent *event) override;

private:
    // What each tab's signals ask of the others.
    void connectTabs();

    Session &m_session;
    QFrame *m_header;
    QLabel *m_companyLabel;
    QTabWidget *m_tabs;
    DetailsTab *m_details;
    ClientsTab *m_clients;
    DocumentsTab *m_documents;
    DatabaseTab *m_database;
    LineEditorTab *m_lineEditor;
    CountersTab *m_counters;
    FollowUpTab *m_followUp;
    ArticlesTab *m_articles;
};
