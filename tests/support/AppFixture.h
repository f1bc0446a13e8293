#pragma once

#include "ScriptedPlatform.h"
#include "main/gui/Windows.h"
#include "registry/TForm1.h"
#include "storage/Database.h"
#include "workspace/TForm2.h"

#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

// A temporary application folder with both windows, driven as a user would.
// The manager is shown (which runs its first activation); the workspace is
// built, hidden, when first asked for.
class AppFixture {
public:
    // prepare runs on the folder (with its trailing separator) before the
    // windows are created. The folder's name starts with folderName when one
    // is given.
    explicit AppFixture(
        const std::function<void(const QString &dir)> &prepare = {}, const QString &folderName = QString());
    ~AppFixture();

    QString dir() const; // with its trailing separator
    TForm1 &form1() { return m_windows->manager(); }
    TForm2 &form2() { return m_windows->workspace(); }
    Session &session() { return m_windows->session(); }
    Database &db() { return session().db(); }
    ScriptedPlatform &ui() { return *m_ui; }

    // Adds a company row directly and returns its id.
    int addCompany(const QString &name);
    // Opens the named company in the workspace as "Ouvrir" does.
    void open(const QString &name);

private:
    QTemporaryDir m_folder;
    ScriptedPlatform *m_ui;
    std::unique_ptr<Windows> m_windows;
};

// Finds a control by its form name below a window; fails the test when absent.
template <typename T> T *control(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

// Copies the converter of the source tree into <dir>/html2pdf: lance.sh, the
// stylesheet and its fonts. Without the warm converter, which
// installWarmConverter adds, every PDF is made by lance.sh.
void installConverter(const QString &dir);
void installWarmConverter(const QString &dir);

// The id of the document of that name, whatever its company; 0 when there is
// none.
qint64 documentNamed(Database &db, const QString &nom);

// What importing an archive into a fresh application folder came to.
struct ImportOutcome {
    QString refusal; // the import's message; empty when the archive was taken
    bool dataSetKept = false; // the folder's data set is as it was before
};

ImportOutcome importIntoFreshFolder(const QString &zipFile);
