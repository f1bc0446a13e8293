#pragma once

#include <QString>

// What a secret store said of a key.
struct SecretAnswer {
    enum class State {
        Found,
        Missing, // the store answered and holds nothing under that key
        Unavailable, // no store answered: the secret must be asked each time
    };
    State state = State::Missing;
    QString secret; // when Found
    QString reason; // when Unavailable: why, in French, to show where the secret is asked
};

// The desktop's store of secrets, where the program keeps passwords so that
// none is ever written to base.db, an export or a log. The application uses
// KeychainSecretStore; the tests a scripted store.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretAnswer read(const QString &key) = 0;
    // The empty text when kept; why not otherwise, in French.
    virtual QString write(const QString &key, const QString &secret) = 0;
    // The empty text when the key is gone (or was never there); why not otherwise.
    virtual QString remove(const QString &key) = 0;
};
