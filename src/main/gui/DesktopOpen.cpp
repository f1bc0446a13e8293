/*
 * Runs xdg-open on the file and judges it by its exit status, waiting at most `patience`; without
 * xdg-open, Qt's URL opener answers.
 */
#include "main/gui/DesktopOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool openOnDesktop(const QString &path, std::chrono::milliseconds patience)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));

    // Owned by the application, so that a launcher that outlives this call
    // is reaped when it ends.
    auto *launcher = new QProcess(QCoreApplication::instance());
    launcher->setProgram(xdgOpen);
    launcher->setArguments({ path });
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    // deleteLater rather than delete: finished is emitted inside waitForFinished, and the exit
    // status is still read after that.
    QObject::connect(launcher, &QProcess::finished, launcher, &QObject::deleteLater);
    launcher->start();
    if (!launcher->waitForStarted()) {
        launcher->deleteLater();
        return false;
    }
    // For example, 3 s waits 3000 ms; a launcher still running after that counts as success and is
    // left to run.
    if (!launcher->waitForFinished(int(patience.count())))
        return true;
    return launcher->exitStatus() == QProcess::NormalExit && launcher->exitCode() == 0;
}
