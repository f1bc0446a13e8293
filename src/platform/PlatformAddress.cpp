/*
 * Checks the platform's addresses and builds service URLs from them. addressProblem accepts an
 * address only when it parses strictly with a host and uses https, or uses http toward a loopback
 * host; otherwise it returns a French message, and it returns an empty string when the address is
 * usable.
 */
#include "platform/PlatformAddress.h"

#include <QHostAddress>

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString addressProblem(const QString &address, const QString &what)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("%1 de la plateforme n'est pas renseignée.").arg(what);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("%1 « %2 » n'est pas une adresse web valable.").arg(what, trimmed);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return QString();
    return QStringLiteral("%1 « %2 » doit commencer par https:// : la plateforme ne se joint que par une "
                          "connexion chiffrée.")
        .arg(what, trimmed);
}

QUrl serviceUrl(const QString &base, const QString &path)
{
    QUrl url(base.trimmed(), QUrl::StrictMode);
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}
