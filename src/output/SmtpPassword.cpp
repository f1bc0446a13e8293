#include "output/SmtpPassword.h"

QString smtpPasswordKey(const SmtpSettings &settings)
{
    return QStringLiteral("smtp/%1/%2@%3")
        .arg(settings.entreprise)
        .arg(settings.utilisateur, settings.serveur);
}

QString replaceSmtpSettings(Database &db, SecretStore &store, const SmtpSettings &settings)
{
    const QString before = smtpPasswordKey(readSmtpSettings(db, settings.entreprise));
    saveSmtpSettings(db, settings);
    const QString after = smtpPasswordKey(readSmtpSettings(db, settings.entreprise));
    return before == after ? QString() : store.remove(before);
}
