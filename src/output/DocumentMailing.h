#pragma once

#include "output/SmtpSender.h"

class Database;

// Sends a document's message and, only once the server has accepted it,
// records the sending (now, the address) against the document: a failed send
// records nothing and can be made again.
SmtpFailure sendDocumentMail(
    Database &db, const SmtpSender &sender, const MailMessage &message, qint64 document);

// Records that the server took a message to `address` about the document,
// now: for a message sent on another thread, recorded back on the one that
// owns the connection.
void recordDocumentSending(Database &db, qint64 document, const QString &address);
