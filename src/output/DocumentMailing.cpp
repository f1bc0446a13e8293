/*
 * Sends a document's message through the given sender and records the sending against the document
 * only when the server accepted it.
 */
#include "output/DocumentMailing.h"

#include "storage/MailSettings.h"

#include <QDateTime>

SmtpFailure sendDocumentMail(
    Database &db, const SmtpSender &sender, const MailMessage &message, qint64 document)
{
    const SmtpFailure failure = sender.send(message);
    if (failure.sent())
        recordDocumentSending(db, document, message.toAddress);
    return failure;
}

void recordDocumentSending(Database &db, qint64 document, const QString &address)
{
    // The time is the local clock as text, for example "2027-01-14 09:30:00".
    recordSending(db,
        MailSending { 0, document,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), address });
}
