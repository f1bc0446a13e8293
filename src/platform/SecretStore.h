#pragma once

#include <QString>

#include <optional>

// Where the platform's client secret is kept: the desktop's secret store,
// never base.db. The program reads the secret through this seam and hands
// it to PlatformClient as a parameter, so that nothing below it knows where
// secrets live.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret kept under the key; none when the store holds none or does
    // not answer (the caller then asks the user).
    virtual std::optional<QString> readSecret(const QString &key) = 0;
    // False when the store could not keep it.
    virtual bool writeSecret(const QString &key, const QString &secret) = 0;
};

// The key of a company's client secret in the store.
inline QString platformSecretKey(qint64 entreprise)
{
    return QStringLiteral("korvane/plateforme/%1").arg(entreprise);
}
