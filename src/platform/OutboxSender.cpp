/*
 * Keeps the queue of files meant for the platform and sends them. The free functions queue an
 * invoice's Factur-X PDF or a CDAR status as an outbox entry, decide whether an invoice may be
 * queued, and label its state. OutboxSender runs one pass at a time. sendDue takes the ids of the
 * due entries, then next, send and failed chain through the client's callbacks one entry at a
 * time, until the list runs out or a failure that is not final ends the run. m_now, m_due, m_run
 * and m_done carry that run's state between the callbacks.
 */
#include "platform/OutboxSender.h"

#include "platform/PlatformClient.h"
#include "storage/Clients.h"
#include "storage/DocumentStatuses.h"
#include "storage/Documents.h"
#include "storage/Outbox.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {
// ISO 8601 text in UTC is the form in which the outbox times are stored and in which
// dueOutboxEntries is given the current time.
QString utc(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODate);
}

// The document's invoice entries, latest last.
QList<OutboxEntry> invoiceEntries(Database &db, qint64 documentId)
{
    // Only invoice entries are kept, so queued status messages of the same document play no part
    // in whether it may be sent.
    QList<OutboxEntry> entries = documentOutbox(db, documentId);
    entries.removeIf([](const OutboxEntry &entry) { return entry.genre != outboxInvoice; });
    return entries;
}

bool rejectedByPlatform(Database &db, qint64 documentId)
{
    const QList<DocumentStatus> statuses = documentStatuses(db, documentId);
    // Only the last status counts: a 213 followed by any other status no longer counts as
    // rejected.
    return !statuses.isEmpty() && statuses.last().code == 213;
}

// Creates a waiting entry that is due at once, since its next attempt is now. It also stores the
// hex SHA-256 of the content, which goes with the upload.
qint64 queue(Database &db, const Document &document, const QString &genre, const QByteArray &content,
    const QString &fileName, const QString &contentType, const QString &syntax, const QString &profile,
    const QDateTime &now)
{
    OutboxEntry entry;
    entry.entreprise = document.entreprise;
    entry.facture_devis = document.id;
    entry.genre = genre;
    // Unique to this file: the platform tells by it a file it already has.
    entry.suivi = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.nom_fichier = fileName;
    entry.type_fichier = contentType;
    entry.syntaxe = syntax;
    entry.profil = profile;
    entry.contenu = content;
    entry.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    entry.etat = outboxWaiting;
    entry.prochain_essai = utc(now);
    entry.cree_le = utc(now);
    return insertOutboxEntry(db, entry);
}
} // namespace

QDateTime nextAttemptAfter(int failedAttempts, const QDateTime &failedAt)
{
    // Each new failure doubles the wait: failures 1, 2, 3 and 6 wait 60, 120, 240 and 1920
    // seconds. From the seventh, 60 << 6 is 3840, which is capped at 3600; a count of 0 or less
    // waits 60 seconds.
    const int doublings = qBound(0, failedAttempts - 1, 6);
    return failedAt.addSecs(qMin(60 << doublings, 3600));
}

QString transmissionRefusal(Database &db, qint64 documentId)
{
    const Document document = readDocument(db, documentId);
    // The checks run in order: missing document, quote, private client and then outbox state. The
    // first that applies gives the message.
    if (document.id == 0)
        return QStringLiteral("Ce document n'existe plus.");
    if (document.est_devis)
        return QStringLiteral("Un devis ne se transmet pas à la plateforme : seules les factures y vont.");
    // A sale to a private person is declared (e-reporting), not sent.
    const Client client = readClient(db, document.client);
    // A client that cannot be read (id 0) does not stop the invoice here.
    if (client.id != 0 && !client.professionnel)
        return QStringLiteral("La facture n° %1 est adressée à un particulier : elle ne se transmet pas à la "
                              "plateforme, elle est à déclarer (e-reporting).")
            .arg(document.numero);
    const QList<OutboxEntry> entries = invoiceEntries(db, documentId);
    if (entries.isEmpty())
        return QString();
    const OutboxEntry &last = entries.last();
    // A file that is waiting, or that is being sent, blocks a second queuing.
    if (last.etat == outboxWaiting || last.etat == outboxSending)
        return QStringLiteral("La facture n° %1 attend déjà son envoi à la plateforme.").arg(document.numero);
    // A sent invoice may go again only after a 213. An entry refused by the platform falls through
    // to the empty answer, so it may be queued again.
    if (last.etat == outboxSent && !rejectedByPlatform(db, documentId))
        return QStringLiteral("La facture n° %1 a déjà été transmise à la plateforme : elle ne peut l'être "
                              "qu'une fois.")
            .arg(document.numero);
    return QString();
}

qint64 queueInvoice(Database &db, qint64 documentId, const QByteArray &facturXPdf, const QString &fileName,
    const QDateTime &now)
{
    // The refusal is checked again here, so no caller can queue what transmissionRefusal would
    // turn down; 0 stands for no entry.
    if (!transmissionRefusal(db, documentId).isEmpty())
        return 0;
    // Korvane's Factur-X invoices follow the EN 16931 profile under the
    // French rules: the platform's CIUS profile.
    return queue(db, readDocument(db, documentId), outboxInvoice, facturXPdf, fileName,
        QStringLiteral("application/pdf"), QStringLiteral("Factur-X"), QStringLiteral("CIUS"), now);
}

qint64 queueStatusMessage(
    Database &db, qint64 documentId, const QByteArray &cdar, const QString &fileName, const QDateTime &now)
{
    // Status messages skip transmissionRefusal and carry no profile, so a document can have any
    // number of them.
    return queue(db, readDocument(db, documentId), outboxStatus, cdar, fileName,
        QStringLiteral("application/xml"), QStringLiteral("CDAR"), QString(), now);
}

QString transmissionLabel(Database &db, qint64 documentId)
{
    const QList<OutboxEntry> entries = invoiceEntries(db, documentId);
    return entries.isEmpty() ? QString()
                             : transmissionStateLabel(entries.last().etat, entries.last().message);
}

QString transmissionStateLabel(const QString &etat, const QString &message)
{
    if (etat.isEmpty())
        return QString();
    if (etat == outboxSent)
        return QStringLiteral("Transmise");
    if (etat == outboxRefused)
        return QStringLiteral("Refusée par la plateforme : %1").arg(message);
    // Any other state, whether waiting or being sent, reads as waiting.
    return QStringLiteral("En attente d'envoi");
}

OutboxSender::OutboxSender(Database &db, PlatformClient &client, qint64 entreprise, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_client(client)
    , m_entreprise(entreprise)
{
}

void OutboxSender::sendDue(const QDateTime &now, std::function<void(const OutboxRun &)> done)
{
    // A call made during a run returns at once, and its done callback never runs.
    if (m_running)
        return;
    m_running = true;
    m_now = now;
    m_run = OutboxRun {};
    m_done = std::move(done);
    m_due.clear();
    // Only ids are collected here; each entry is read again when its turn comes, so its state is
    // current.
    for (const OutboxEntry &entry : dueOutboxEntries(m_db, m_entreprise, utc(now)))
        m_due.append(entry.id);
    next();
}

void OutboxSender::next()
{
    if (m_due.isEmpty()) {
        finish();
        return;
    }
    const OutboxEntry entry = readOutboxEntry(m_db, m_due.takeFirst());
    // Only entries left in the sending state by an earlier run are looked up first; the others are
    // uploaded directly.
    if (entry.etat != outboxSending) {
        send(entry);
        return;
    }
    const QJsonObject where { { QStringLiteral("trackingId"), entry.suivi } };
    m_client.searchFlows(where, 1, [this, entry](const PlatformReply &reply) {
        if (!reply.succeeded()) {
            failed(entry, reply);
            return;
        }
        const QJsonArray found = reply.json().value(QStringLiteral("results")).toArray();
        // The platform does not have the file, so it is uploaded as usual.
        if (found.isEmpty()) {
            send(entry);
            return;
        }
        const QJsonObject flow = found.first().toObject();
        // The platform already has the file: the entry is marked sent with the flow that was
        // found, and nothing is uploaded.
        markOutboxSent(m_db, entry.id, flow.value(QStringLiteral("flowId")).toString(),
            QString::fromUtf8(QJsonDocument(flow).toJson(QJsonDocument::Compact)), utc(m_now));
        ++m_run.sent;
        next();
    });
}

void OutboxSender::send(const OutboxEntry &entry)
{
    // The entry is marked before the upload, so if the program stops during the call, the next run
    // looks the file up instead of sending it twice.
    markOutboxSending(m_db, entry.id);
    const FlowUpload upload { entry.suivi, entry.nom_fichier, entry.type_fichier, entry.syntaxe, entry.profil,
        entry.contenu, entry.sha256 };
    m_client.submitFlow(upload, [this, entry](const PlatformReply &reply) {
        if (!reply.succeeded()) {
            failed(entry, reply);
            return;
        }
        markOutboxSent(m_db, entry.id, reply.json().value(QStringLiteral("flowId")).toString(),
            QString::fromUtf8(reply.body), utc(m_now));
        ++m_run.sent;
        next();
    });
}

void OutboxSender::failed(const OutboxEntry &entry, const PlatformReply &reply)
{
    // A final refusal concerns this file alone, so it is recorded and the run goes on with the
    // next one.
    if (reply.refusedForGood()) {
        markOutboxRefused(m_db, entry.id, reply.message);
        ++m_run.refused;
        m_run.refusals.append(QStringLiteral("%1 : %2").arg(entry.nom_fichier, reply.message));
        next();
        return;
    }
    // The platform is out of reach or refuses the credentials: the other
    // files would fare no better now.
    // Without an answer the file may have arrived all the same; one that was
    // in doubt before stays so until the platform says.
    const bool mayHaveArrived = entry.etat == outboxSending || reply.httpStatus == 0;
    // essais + 1 counts this failure, so a first failure is tried again a minute after m_now.
    markOutboxRetry(
        m_db, entry.id, mayHaveArrived, utc(nextAttemptAfter(entry.essais + 1, m_now)), reply.message);
    // The run stops here: finish clears the ids still listed, and their entries keep their due
    // times for a later run.
    m_run.stoppedBy = reply;
    finish();
}

void OutboxSender::finish()
{
    // m_running is cleared before done runs, so done may itself start a new run.
    m_running = false;
    m_due.clear();
    if (m_done)
        m_done(m_run);
}
