#pragma once

#include "output/SmtpSender.h"

#include <QObject>

#include <functional>
#include <optional>

// The password of the company's sending server: the one kept in the
// desktop's secret store, else asked of the user, saying why (none kept, or
// no store answering); the empty text for a server that asks no login; no
// value when the user cancels.
std::optional<QString> smtpPasswordFor(const SmtpSettings &settings);

// A sender for the settings. Where SSL_CERT_FILE names a file of
// certificate authorities, as OpenSSL's programs take it, those are trusted
// in place of the system's: a server of a private authority is reached as
// the rest of the desktop reaches it.
SmtpSender smtpSenderFor(const SmtpSettings &settings, const QString &password);

// Sends the message on a thread of its own, so that the windows keep
// answering while the server takes its time; `done` then runs on the
// thread of `context`, unless that object is gone.
void sendInBackground(const SmtpSender &sender, const MailMessage &message, QObject *context,
    std::function<void(const SmtpFailure &)> done);
