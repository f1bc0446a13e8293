#include "main/Platform.h"
#include "main/gui/QtPlatform.h"
#include "registry/TForm1.h"
#include "workspace/TForm2.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    // Standard buttons and dialogs speak French.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    setPlatform(std::make_unique<QtPlatform>());

    TForm1 form1(QCoreApplication::applicationFilePath());
    TForm2 form2(form1);
    form1.setWorkspace(&form2);
    form1.showMaximized();
    return QApplication::exec();
}
