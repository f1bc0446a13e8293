#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the Qt application object, a platform that
// answers nothing and only records the messages, the readings of the input
// bytes as text, and a check that stops the run in every build type.
namespace fuzz {

// Creates the application object and installs the quiet platform, once.
void initialise();

// The messages shown since the last clearMessages().
const QStringList &messages();
void clearMessages();

// The input read as UTF-8 (invalid sequences become U+FFFD), as Latin-1 (every
// byte one character, controls and NUL included) and as raw UTF-16 (lone
// surrogates included): three texts from one input.
QStringList texts(const uint8_t *data, size_t size);

// Four bytes of the input from offset, little-endian, missing bytes read as 0.
quint32 word(const uint8_t *data, size_t size, size_t offset);

// Prints what failed and aborts, which libFuzzer reports as a crash.
[[noreturn]] void fail(const char *property, const QString &detail);

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::fail(#condition, (detail));                                                              \
    } while (false)
