#include "main/AppFolder.h"
#include "main/InstanceLock.h"
#include "main/Platform.h"
#include "main/gui/Application.h"
#include "main/gui/CloseOnTermination.h"
#include "main/gui/QtPlatform.h"
#include "main/gui/Windows.h"
#include "registry/TForm1.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // Before anything is written: a request to end is then always a clean close.
    const CloseOnTermination closer;
    // No organisation name: the user's data folder is ~/.local/share/Korvane.
    Application::setApplicationName(QStringLiteral("Korvane"));
    Application::setApplicationDisplayName(QStringLiteral("Korvane"));
    // The desktop entry and icon of the installed package.
    Application::setDesktopFileName(QStringLiteral("fr.korvane.Korvane"));
    Application::setWindowIcon(QIcon::fromTheme(QStringLiteral("fr.korvane.Korvane")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    // Standard buttons and dialogs speak French.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Application::installTranslator(&qtTranslator);

    setPlatform(std::make_unique<QtPlatform>());

    const QString executable = QCoreApplication::applicationFilePath();
    const QString dir = prepareApplicationFolder(executable);
    const InstanceLock lock(dir);
    if (lock.outcome() == InstanceLock::Outcome::HeldByAnother) {
        platform().message(QStringLiteral("Korvane est déjà ouvert sur ce dossier :\n") + dir);
        return 1;
    }

    Windows windows(executable);
    windows.manager().showMaximized();
    return Application::exec();
}
