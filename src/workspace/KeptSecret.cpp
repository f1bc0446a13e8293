/*
 * Looks up a secret in the platform's secret store. Only when the store has none and asking is
 * allowed, it asks the user, saying why the store gave nothing.
 */
#include "workspace/KeptSecret.h"

#include "main/Platform.h"

std::optional<QString> keptOrAskedSecret(
    const QString &key, const QString &caption, const QString &prompt, bool mayAsk)
{
    const SecretAnswer kept = platform().secretStore().read(key);
    if (kept.state == SecretAnswer::State::Found)
        return kept.secret;
    if (!mayAsk)
        return std::nullopt;
    // An unavailable store gives its own reason; any other state means nothing is kept under the
    // key.
    const QString why = kept.state == SecretAnswer::State::Unavailable
        ? QStringLiteral("Aucun trousseau de mots de passe ne répond (%1) : il est demandé à chaque usage.")
              .arg(kept.reason)
        : QStringLiteral("Rien n'est enregistré dans le trousseau pour cet usage.");
    return platform().askPassword(caption, why + QStringLiteral("\r\n") + prompt);
}
