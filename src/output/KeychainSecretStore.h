#pragma once

#include "output/SecretStore.h"

// The desktop's Secret Service (GNOME Keyring, KWallet...) through
// QtKeychain. Never falls back to a file of its own: where no store answers,
// the caller is told so and asks the user. Each call waits for the store's
// answer in an event loop of its own; it needs a Qt application.
class KeychainSecretStore : public SecretStore {
public:
    SecretAnswer read(const QString &key) override;
    QString write(const QString &key, const QString &secret) override;
    QString remove(const QString &key) override;
};
