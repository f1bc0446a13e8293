/*
 * Sends one document's PDF by mail. send checks, in order, that no sending is under way, that the
 * company's server and sender are set, that the document still exists and, for an invoice, that it
 * was issued. Only then does the user review the message drafted from the company's templates. It
 * then builds the PDF, adding the Factur-X XML for an invoice whose data leave nothing missing,
 * reads it into the attachment and hands the message to sendInBackground. m_sending is set just
 * before that hand-off and cleared first in the completion callback, so no second sending starts
 * meanwhile.
 */
#include "workspace/DocumentMailer.h"

#include "domain/InvoiceRecord.h"
#include "domain/IssuedCheck.h"
#include "domain/MailFields.h"
#include "domain/Numbering.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Guard.h"
#include "output/DocumentFileName.h"
#include "output/DocumentMailing.h"
#include "output/DocumentPdf.h"
#include "output/EInvoice.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXml.h"
#include "storage/Errors.h"
#include "storage/MailTemplates.h"
#include "workspace/LineEditorTab.h"
#include "workspace/MailDelivery.h"
#include "workspace/PdfBusy.h"

#include <QFile>

DocumentMailer::DocumentMailer(Session &session, const WorkspaceState &state, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_state(state)
{
}

void DocumentMailer::send(qint64 documentId)
{
    // m_sending is only set once every check below has passed, so a refusal or a cancel here never
    // blocks a later sending.
    if (m_sending) {
        platform().message(QStringLiteral("Un message est déjà en cours d'envoi."));
        return;
    }
    Database &db = m_session.db();
    const SmtpSettings settings = readSmtpSettings(db, m_state.id_entreprise);
    // Both a server and a valid sender address are needed, and they are checked before the dialog
    // so the user never drafts a message that cannot leave.
    if (settings.serveur.isEmpty() || !isMailAddress(settings.expediteur)) {
        platform().message(QStringLiteral("Renseignez d'abord le serveur d'envoi et l'adresse de "
                                          "l'expéditeur dans « Infos entreprise »."));
        return;
    }
    const InvoiceRecord record = readInvoiceRecord(db, documentId);
    // A record whose document id is 0 is taken to mean the document no longer exists.
    if (record.document.id == 0) {
        platform().message(QStringLiteral("Ce document n'existe plus."));
        return;
    }
    // A quote (est_devis == 1) goes at any stage; an invoice must be issued, and the message names
    // it by its number.
    if (record.document.est_devis != 1 && !isIssuedInvoice(record.document)) {
        platform().message(
            QStringLiteral("La facture n° %1 est un brouillon : émettez-la avant de l'envoyer.")
                .arg(documentNumberText(db, record.document)));
        return;
    }
    const MailTemplate texts = readMailTemplate(db, m_state.id_entreprise);
    // The draft starts from the client's address, the subject and body templates filled from the
    // record, and an attachment name made from the record; no value back means the user cancelled,
    // and the sending ends quietly.
    const std::optional<MailDraft> draft = platform().askMail(QStringLiteral("Envoyer par e-mail"),
        MailDraft { record.client.email, fillMailTemplate(texts.sujet, record),
            fillMailTemplate(texts.corps, record), documentFileName(record, QStringLiteral(".pdf")) });
    if (!draft)
        return;
    if (!isMailAddress(draft->to)) {
        platform().message(
            QStringLiteral("« %1 » n'est pas une adresse e-mail à laquelle envoyer le message.")
                .arg(draft->to));
        return;
    }
    // No password value stops the sending here without a further message.
    const std::optional<QString> password = smtpPasswordFor(settings);
    if (!password)
        return;

    // An invoice goes as the electronic invoice its data make, when they
    // make a valid one.
    QByteArray facturX;
    // facturX stays empty for a quote, and also for an invoice when missingForEInvoice lists
    // anything.
    if (record.document.est_devis != 1) {
        const EInvoice invoice = eInvoiceOf(record);
        if (missingForEInvoice(invoice).isEmpty())
            facturX = facturXml(invoice);
    }
    const QString pdf
        = generateDocumentPdf(record, companyHeading(m_state), m_session.dir(), pdfBusy, facturX, m_warm);
    QFile file(pdf);
    // A PDF that cannot be read back throws before m_sending is set, so the failure leaves no
    // sending marked as under way.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible de lire le PDF %1 : %2").arg(pdf, file.errorString()));

    MailMessage message;
    message.fromName = record.company.nom;
    message.fromAddress = settings.expediteur;
    message.toName = record.client.nom;
    message.toAddress = draft->to;
    message.subject = draft->subject;
    message.body = draft->body;
    message.attachment.fileName = draft->attachmentName;
    message.attachment.content = file.readAll();

    m_sending = true;
    platform().beginBusy(QStringLiteral("Envoi du message à %1…").arg(draft->to));
    sendInBackground(smtpSenderFor(settings, *password), message, this,
        [this, documentId, to = draft->to](const SmtpFailure &failure) {
            // Cleared and the busy state ended before the guarded block, so an error while
            // recording still lets another sending start.
            m_sending = false;
            platform().endBusy();
            guarded([&] {
                // A refusal only shows the server's message; nothing is recorded, so the same
                // document can be sent again.
                if (!failure.sent()) {
                    platform().message(failure.message);
                    return;
                }
                recordDocumentSending(m_session.db(), documentId, to);
                emit sent(documentId);
                platform().message(QStringLiteral("Message envoyé à %1.").arg(to));
            });
        });
}
