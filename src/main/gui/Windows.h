#pragma once

#include "main/Session.h"

#include <QString>

#include <memory>

class TForm1;
class TForm2;

// The program's two windows over one session, wired to each other's signals:
// the manager, and the workspace, built at the first opening of a company so
// that the start-up only builds the window it shows.
class Windows {
public:
    // executableFile: the program's file, whose folder (or the user's data
    // folder) is the application folder.
    explicit Windows(const QString &executableFile);
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    Session &session() { return m_session; }
    TForm1 &manager() { return *m_manager; }
    TForm2 &workspace();

private:
    Session m_session;
    std::unique_ptr<TForm1> m_manager;
    std::unique_ptr<TForm2> m_workspace;
};
