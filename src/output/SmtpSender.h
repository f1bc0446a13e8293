#pragma once

#include "output/MailMessage.h"
#include "storage/MailSettings.h"

#include <QString>

// Why a message was not sent, with the French sentence that says so.
struct SmtpFailure {
    enum class Kind {
        None, // sent: the server accepted the message
        Address, // an address the message cannot carry
        Connection, // no link to the server, or no encrypted one
        Certificate, // the server's certificate is not one to trust
        Authentication, // login or password refused
        RecipientRefused,
        ServerRefused, // the sender or the message refused, or another refusal
    };
    Kind kind = Kind::None;
    QString message; // empty when sent

    bool sent() const { return kind == Kind::None; }
};

// The message that "Tester l'envoi" sends: from the settings' address to
// itself, without attachment, saying which server it went through.
MailMessage settingsTestMessage(const SmtpSettings &settings, const QString &companyName);

// Sends messages through a company's server over libcurl. The link is always
// encrypted, TLS 1.2 or later, before anything else is said (STARTTLS is
// required on the submission port), so the password never travels in the
// clear, and the server's certificate and name are always checked. A send blocks until the
// server has answered; a sender holds no state shared with another, so
// sends may run on a worker thread.
class SmtpSender {
public:
    SmtpSender(const SmtpSettings &settings, const QString &password);

    // Trusts the certificate authorities in that PEM file in place of the
    // system's: for servers of a private authority, and the tests'.
    void setTrustedAuthorities(const QString &pemFile);

    // Sends the message to message.toAddress, from message.fromAddress.
    SmtpFailure send(const MailMessage &message) const;

private:
    SmtpSettings m_settings;
    QString m_password;
    QString m_authorities;
};
