#pragma once

#include <QFrame>

#include <functional>

class QPushButton;
class Session;
struct WorkspaceState;

// The buttons of the document edited that make another document of it or
// show its draft: "Aperçu (brouillon)", "Créer un avoir" (of an issued
// invoice), "Facture d'acompte" (of a quote) and "Dupliquer". Each acts on
// the document of the state, through the lifecycle services, and shows
// their refusals.
class LifecycleBar : public QFrame {
    Q_OBJECT
public:
    LifecycleBar(Session &session, WorkspaceState &state, QWidget *parent);

    // Asked before a document is made from the stored lines: true when the
    // rows' unsaved edits allow it.
    std::function<bool()> mayAct;

signals:
    void previewRequested();
    // A document was made: it is to be shown.
    void documentMade(qint64 id);

private:
    void creditNoteClick();
    void depositClick();
    void duplicateClick();
    // Tells what was made and shows it, when it was.
    void made(const QString &report, qint64 id);

    Session &m_session;
    WorkspaceState &m_state;
    QPushButton *m_previewButton, *m_creditNoteButton, *m_depositButton, *m_duplicateButton;
};
