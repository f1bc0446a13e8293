#pragma once

#include <QString>
#include <QtGlobal>

// The key under which the desktop's secret store (output/SecretStore.h)
// keeps a company's client secret for its e-invoicing platform. The secret
// is read there, or asked of the user when no store answers, and handed to
// PlatformClient as a parameter: it is never written to base.db.
inline QString platformSecretKey(qint64 entreprise)
{
    return QStringLiteral("korvane/plateforme/%1").arg(entreprise);
}
