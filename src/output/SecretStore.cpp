/*
 * Builds the secret-store key of a company's SMTP password as smtp/company/user@server.
 */
#include "output/SecretStore.h"

#include "storage/MailSettings.h"

QString smtpPasswordKey(const SmtpSettings &settings)
{
    return QStringLiteral("smtp/%1/%2@%3")
        .arg(settings.entreprise)
        .arg(settings.utilisateur, settings.serveur);
}
