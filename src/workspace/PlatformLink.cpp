/*
 * Holds the company's platform client and, built on it, an outbox sender and a status reader, all
 * three rebuilt together whenever the stored settings change. A one-minute timer calls
 * sendWaiting, which reaches the platform only when the earliest outbox attempt is due. transmit
 * queues an issued invoice's Factur-X PDF and sends at once. Each asynchronous run reports back
 * through a callback that emits changed. That callback messages the user only when the user
 * started the run. Timer ticks and callbacks both run inside guarded.
 */
#include "workspace/PlatformLink.h"

#include "domain/InvoiceRecord.h"
#include "domain/IssuedCheck.h"
#include "domain/Numbering.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Guard.h"
#include "output/DocumentPdf.h"
#include "output/EInvoice.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXml.h"
#include "platform/OutboxSender.h"
#include "platform/StatusSync.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Outbox.h"
#include "storage/PlatformSettings.h"
#include "workspace/LineEditorTab.h"
#include "workspace/PdfBusy.h"
#include "workspace/PlatformSettingsGroup.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

namespace {
// How often the outbox is looked at; each file waits its own delay
// (nextAttemptAfter) on top.
constexpr int outboxPeriodMs = 60 * 1000;

// The fixed-width UTC form makes text order match time order, so the string comparisons in
// sendWaiting and readStatuses order times correctly as long as the stored values use this same
// form.
QString utcText(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}
} // namespace

PlatformLink::PlatformLink(Session &session, const WorkspaceState &state, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_state(state)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerPlateforme"));
    m_timer->setInterval(outboxPeriodMs);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { sendWaiting(); }); });
    // The first tick comes one interval after construction, not at it.
    m_timer->start();
}

PlatformLink::~PlatformLink() = default;

PlatformClient *PlatformLink::client(bool mayAsk)
{
    // Settings are read again on every call, so values saved in the details tab are seen without
    // reopening the window.
    const PlatformSettings settings = readPlatformSettings(m_session.db(), m_state.id_entreprise);
    // All three values are needed; with any of them empty no client is made, and a caller with
    // mayAsk false gets nullptr without any message.
    if (settings.adresse_api.isEmpty() || settings.adresse_jeton.isEmpty()
        || settings.identifiant_client.isEmpty()) {
        if (mayAsk)
            platform().message(QStringLiteral("Renseignez d'abord la plateforme de facturation électronique "
                                              "dans « Infos entreprise »."));
        return nullptr;
    }
    // The existing client is reused only for the same company and the same three settings; the
    // secret is not part of this comparison.
    if (m_client && m_entreprise == m_state.id_entreprise && m_credentials.apiAddress == settings.adresse_api
        && m_credentials.tokenAddress == settings.adresse_jeton
        && m_credentials.clientId == settings.identifiant_client)
        return m_client.get();

    const std::optional<QString> secret = platformSecretFor(settings, mayAsk);
    // With no secret, the function returns before anything is reset, so the previous client,
    // sender and reader stay in place.
    if (!secret)
        return nullptr;
    // Calls of the old client may still be under way: they end with it.
    m_outbox.reset();
    // The sender and reader hold a reference to *m_client, so both are destroyed before the
    // assignment below destroys the old client.
    m_sync.reset();
    m_credentials = PlatformCredentials { settings.adresse_api, settings.adresse_jeton,
        settings.identifiant_client, *secret };
    m_entreprise = m_state.id_entreprise;
    m_client = std::make_unique<PlatformClient>(m_credentials);
    m_outbox = std::make_unique<OutboxSender>(m_session.db(), *m_client, m_entreprise);
    m_sync = std::make_unique<StatusSync>(m_session.db(), *m_client, m_entreprise);
    return m_client.get();
}

void PlatformLink::transmit(qint64 documentId)
{
    Database &db = m_session.db();
    const Document document = readDocument(db, documentId);
    // Quotes (est_devis 1) and unknown ids (id 0) pass this check and are left to the checks
    // below.
    if (document.id != 0 && document.est_devis != 1 && !isIssuedInvoice(document)) {
        platform().message(
            QStringLiteral("La facture n° %1 est un brouillon : émettez-la avant de la transmettre.")
                .arg(documentNumberText(db, document)));
        return;
    }
    if (const QString refusal = transmissionRefusal(db, documentId); !refusal.isEmpty()) {
        platform().message(refusal);
        return;
    }
    // The client is asked for only after both refusals, so the user is not prompted for a secret
    // for an invoice that could not be sent anyway.
    if (!client(true))
        return;
    const InvoiceRecord record = readInvoiceRecord(db, documentId);
    const EInvoice invoice = eInvoiceOf(record);
    if (const QStringList missing = missingForEInvoice(invoice); !missing.isEmpty()) {
        platform().message(QStringLiteral("Cette facture ne peut pas être transmise : pour être une facture "
                                          "électronique valide, il lui manque :\r\n- ")
            + missing.join(QStringLiteral("\r\n- ")));
        return;
    }
    // m_warm stays null until setWarmConverter is called.
    const QString pdf = generateDocumentPdf(
        record, companyHeading(m_state), m_session.dir(), pdfBusy, facturXml(invoice), m_warm);
    QFile file(pdf);
    // A PDF that cannot be read back raises FileError, and nothing is queued.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible de lire le PDF %1 : %2").arg(pdf, file.errorString()));
    queueInvoice(db, documentId, file.readAll(), QStringLiteral("facture-%1.pdf").arg(document.numero),
        QDateTime::currentDateTimeUtc());
    // Emitted before the send, so views show the queued file at once; the run emits changed again
    // when it reports.
    emit changed();
    sendDue(true);
}

void PlatformLink::sendWaiting()
{
    // Empty means nothing waits for this company, and a later time means nothing is due yet.
    // client is looked up last, so settings and secret are consulted only when something is due.
    const QString next = nextOutboxAttempt(m_session.db(), m_state.id_entreprise);
    if (next.isEmpty() || next > utcText(QDateTime::currentDateTimeUtc()) || !client(false))
        return;
    sendDue(false);
}

void PlatformLink::sendDue(bool told)
{
    // m_outbox is non-null here, because both callers arrive only after client() returned a
    // client, and client() builds the sender together with it.
    m_outbox->sendDue(QDateTime::currentDateTimeUtc(),
        [this, told](const OutboxRun &run) { guarded([&] { reportRun(run, told); }); });
}

void PlatformLink::reportRun(const OutboxRun &run, bool told)
{
    // Emitted even for silent runs, since the outbox state may have changed either way.
    emit changed();
    if (!told)
        return;
    QStringList lines;
    // Example: one invoice sent, then a failure with no refusals, gives two lines: the success,
    // then the error followed by the note that the invoice stays waiting.
    if (run.sent > 0)
        lines << QStringLiteral("Facture transmise à la plateforme.");
    lines << run.refusals;
    if (!run.stoppedBy.succeeded())
        lines << QStringLiteral(
            "%1\r\nLa facture reste en attente d'envoi : elle partira d'elle-même dès que "
            "la plateforme répondra.")
                     .arg(run.stoppedBy.message);
    // A run that sent nothing, refused nothing and did not fail shows no message.
    if (!lines.isEmpty())
        platform().message(lines.join(QStringLiteral("\r\n")));
}

void PlatformLink::readStatuses(bool asked)
{
    // Example: last reading at 09:30Z and now 10:00Z gives a cutoff of 09:00Z; since the last
    // reading is later than the cutoff, the silent reading is skipped. With no reading recorded,
    // it always goes ahead.
    if (!asked) {
        const QString last = lastStatusReading(m_session.db(), m_state.id_entreprise);
        if (!last.isEmpty() && last > utcText(QDateTime::currentDateTimeUtc().addSecs(-3600)))
            return;
    }
    // asked also decides whether the user may be prompted for the secret.
    if (!client(asked))
        return;
    // m_sync exists here for the same reason m_outbox does in sendDue.
    m_sync->run(QDateTime::currentDateTimeUtc(),
        [this, asked](const StatusSyncRun &run) { guarded([&] { reportReading(run, asked); }); });
}

void PlatformLink::reportReading(const StatusSyncRun &run, bool asked)
{
    emit changed();
    if (!asked)
        return;
    // The first line is always present, so an asked reading always shows a message, unlike
    // reportRun.
    QStringList lines { run.recorded == 0
            ? QStringLiteral("Aucun nouveau statut.")
            : QStringLiteral("%1 nouveau(x) statut(s) reçu(s).").arg(run.recorded) };
    lines << run.setAside;
    if (!run.stoppedBy.succeeded())
        lines << run.stoppedBy.message;
    platform().message(lines.join(QStringLiteral("\r\n")));
}
