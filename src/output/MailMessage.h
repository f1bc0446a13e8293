#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A file joined to a message, as its reader will save it.
struct MailAttachment {
    QString fileName; // the readable name, accents included
    QByteArray content;
    QByteArray mimeType = QByteArrayLiteral("application/pdf");
};

// One message to one client: a text body and one attached document (none
// when its file name is empty, as for a test of the settings). Names
// and texts may hold any character; addresses are plain ASCII ones
// (isMailAddress).
struct MailMessage {
    QString fromName; // the company's name; may be empty
    QString fromAddress;
    QString toName; // the client's name; may be empty
    QString toAddress;
    QString subject;
    QString body;
    MailAttachment attachment;
};

// Whether `address` can go in a header and an SMTP envelope as it is: ASCII
// without spaces, controls or angle brackets, one "@" with text either side.
bool isMailAddress(const QString &address);

// A new Message-ID, "<random@domain of the sender>", unique to the message.
QByteArray newMessageId(const QString &fromAddress);

// The message as it goes over the wire: headers with every non-ASCII text
// encoded as UTF-8 (RFC 2047 encoded words, RFC 2231 for the file name), a
// multipart/mixed body with the text in UTF-8 and the attachment in base64,
// lines of at most 78 characters ended by CRLF. The addresses must pass
// isMailAddress.
QByteArray composeMail(const MailMessage &message, const QDateTime &date, const QByteArray &messageId);
