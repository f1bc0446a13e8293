/*
 * Builds the store key of a company's SMTP password. When new settings are saved, it drops the
 * password kept under the key they replace.
 */
#include "output/SmtpPassword.h"

QString smtpPasswordKey(const SmtpSettings &settings)
{
    return QStringLiteral("smtp/%1/%2@%3")
        .arg(settings.entreprise)
        .arg(settings.utilisateur, settings.serveur);
}

QString replaceSmtpSettings(Database &db, SecretStore &store, const SmtpSettings &settings)
{
    const SmtpSettings old = readSmtpSettings(db, settings.entreprise);
    const QString before = smtpPasswordKey(old);
    saveSmtpSettings(db, settings);
    // The new key comes from the settings as read back after saving, so it matches what later
    // reads build.
    const QString after = smtpPasswordKey(readSmtpSettings(db, settings.entreprise));
    // Settings without a login never had a password kept.
    return before == after || old.utilisateur.isEmpty() ? QString() : store.remove(before);
}
