#include "main/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString withOneSeparator(QString folder)
{
    folder = QDir::cleanPath(folder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode bits of a file; the "User" flags say what the running user may
// do, which differs between the installed file and its copy.
QFile::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Replaces target by a copy of source, with source's mode, unless it already
// holds the same bytes with that mode. The copy is renamed into place at the
// end, so that a converter being copied is never seen half written.
void refreshCopy(const QString &source, const QString &target)
{
    const QByteArray content = contentOf(source);
    const QFile::Permissions mode = modeOf(source);
    if (QFileInfo::exists(target) && contentOf(target) == content && modeOf(target) == mode)
        return;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return;
    QFile::setPermissions(target, mode);
}

} // namespace

QString applicationFolder(const QString &executableFile)
{
    const QFileInfo info(executableFile);
    return withOneSeparator(info.exists() ? info.canonicalPath() : info.absolutePath());
}

QString prepareApplicationFolder(const QString &executableFile, const QString &userDataFolder)
{
    const QString executableFolder = applicationFolder(executableFile);
    const QString installedConverter = executableFolder + QStringLiteral("../share/korvane/html2pdf");
    // Without a data folder (no home), beside the executable is the only place left.
    if (!QFileInfo(installedConverter).isDir() || userDataFolder.isEmpty())
        return executableFolder;

    const QString dir = withOneSeparator(userDataFolder);
    const QString converter = dir + QStringLiteral("html2pdf/");
    QDir().mkpath(converter);
    const QFileInfoList files = QDir(installedConverter).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files)
        refreshCopy(file.filePath(), converter + file.fileName());
    return dir;
}

QString prepareApplicationFolder(const QString &executableFile)
{
    return prepareApplicationFolder(
        executableFile, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
