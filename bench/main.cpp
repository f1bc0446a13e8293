#include "Benchmarks.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The windows are never shown to anyone: draw them off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchLineRebuild();
    return 0;
}
