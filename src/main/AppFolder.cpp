#include "main/AppFolder.h"

#include <QDir>
#include <QFileInfo>

QString applicationFolder(const QString &executableFile)
{
    const QFileInfo info(executableFile);
    QString folder = info.exists() ? info.canonicalPath() : info.absolutePath();
    folder = QDir::cleanPath(folder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
