#pragma once

#include <QString>

#include <optional>

// The secret the desktop's store keeps under `key`; else, when mayAsk, the
// one the user types in a box titled `caption`, told why none was found (no
// store answering, or nothing kept) before `prompt`. No value when there is
// none to use.
std::optional<QString> keptOrAskedSecret(
    const QString &key, const QString &caption, const QString &prompt, bool mayAsk = true);
