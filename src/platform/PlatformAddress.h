#pragma once

#include <QString>
#include <QUrl>

// The platform's addresses are HTTPS with the server's certificate checked;
// plain HTTP is accepted only for this computer (a loopback host), where
// nothing crosses a network. `what` names the address in the message
// ("l'adresse de l'API"). Empty when the address may be used.
QString addressProblem(const QString &address, const QString &what);

// Whether the host is this computer: "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);

// The address of a path of the service: the base address's own path, then
// `path` ("/v1/flows").
QUrl serviceUrl(const QString &base, const QString &path);
