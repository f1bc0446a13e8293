#pragma once

#include <QString>
#include <stdexcept>

// An error raised to the caller with a message meant for the user. Handlers
// let it run up to the guard of the event they serve, which shows it.
class KorvaneError : public std::runtime_error {
public:
    explicit KorvaneError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Raised by the database services with the engine's own text.
class DatabaseError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// Raised by the price and date conversions for a malformed value.
class ConversionError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// Raised for a file that cannot be read, written, copied or unpacked.
class FileError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};
