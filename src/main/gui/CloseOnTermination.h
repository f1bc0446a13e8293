#pragma once

#include <QObject>

class QSocketNotifier;

// Closes the windows, as the user would, when the process is asked to end:
// SIGTERM, which a desktop session sends when it ends, or SIGINT from a
// terminal. Modal windows close first, then the manager window, which ends the
// program; nothing is lost, since every change is written when it is made,
// and the workspace first asks about line edits not yet saved. A window that
// refuses to close (the busy indicator of an export or an import, the
// workspace when that question is cancelled) keeps the program running; a later request tries again. Only one
// may exist at a time; the signals take their default action again when it goes.
class CloseOnTermination : public QObject {
public:
    explicit CloseOnTermination(QObject *parent = nullptr);
    ~CloseOnTermination() override;

private:
    void closeWindows();

    QSocketNotifier *m_notifier = nullptr;
};
