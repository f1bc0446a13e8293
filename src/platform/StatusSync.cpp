/*
 * Pulls the platform's lifecycle status messages for one company's issued invoices and records
 * them. run() starts a chain of asynchronous steps. searchPage() asks for flows updated after the
 * stored cursor, readNext() downloads the page's flows one at a time, attach() reads each message
 * with readCdar and records its status, and finish() reports. The cursor moves only when a whole
 * page is recorded, and the last reading time only when nothing stopped the run. m_running keeps
 * to one run at a time.
 */
#include "platform/StatusSync.h"

#include "platform/CdarReader.h"
#include "platform/LifecycleLabels.h"
#include "platform/PlatformClient.h"
#include "storage/DocumentStatuses.h"
#include "storage/PlatformSettings.h"

#include <QJsonObject>

#include <algorithm>

StatusSync::StatusSync(Database &db, PlatformClient &client, qint64 entreprise, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_client(client)
    , m_entreprise(entreprise)
{
}

void StatusSync::run(const QDateTime &now, std::function<void(const StatusSyncRun &)> done)
{
    // A second run while one is going returns without calling its done.
    if (m_running)
        return;
    m_running = true;
    m_now = now;
    // Counts and set-aside lines start fresh for each run.
    m_run = StatusSyncRun {};
    m_done = std::move(done);
    searchPage();
}

void StatusSync::searchPage()
{
    // The statuses of the invoices the company issued, coming in.
    QJsonObject where { { QStringLiteral("flowType"), QJsonArray { QStringLiteral("CustomerInvoiceLC") } },
        { QStringLiteral("flowDirection"), QJsonArray { QStringLiteral("In") } } };
    const QString cursor = statusCursor(m_db, m_entreprise);
    if (!cursor.isEmpty())
        where.insert(QStringLiteral("updatedAfter"), cursor);
    m_client.searchFlows(where, m_pageSize, [this, cursor](const PlatformReply &reply) {
        if (!reply.succeeded()) {
            m_run.stoppedBy = reply;
            finish();
            return;
        }
        QJsonArray results = reply.json().value(QStringLiteral("results")).toArray();
        QList<QJsonObject> flows;
        for (const QJsonValue &flow : results)
            flows.append(flow.toObject());
        // Flows are sorted by updatedAt, compared as strings, so the last flow of the page carries
        // the page's latest update time.
        std::sort(flows.begin(), flows.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("updatedAt")).toString()
                < b.value(QStringLiteral("updatedAt")).toString();
        });
        m_page = QJsonArray();
        for (const QJsonObject &flow : flows)
            m_page.append(flow);
        m_pageEnd = flows.isEmpty() ? QString() : flows.last().value(QStringLiteral("updatedAt")).toString();
        // An empty page, or one that does not move past the last, ends it.
        if (flows.isEmpty() || m_pageEnd.isEmpty() || m_pageEnd == cursor) {
            finish();
            return;
        }
        readNext();
    });
}

void StatusSync::readNext()
{
    if (m_page.isEmpty()) {
        // The whole page is recorded: the next search starts after it.
        setStatusCursor(m_db, m_entreprise, m_pageEnd);
        searchPage();
        return;
    }
    const QString flowId = m_page.first().toObject().value(QStringLiteral("flowId")).toString();
    // The flow is removed before its download, so each flow of the page is asked for once.
    m_page.removeFirst();
    m_client.downloadFlow(flowId, [this, flowId](const PlatformReply &reply) {
        if (!reply.succeeded()) {
            // A failed download stops the run with the cursor still at the previous page end. The
            // next run reads this page again, including flows already recorded.
            m_run.stoppedBy = reply;
            finish();
            return;
        }
        attach(flowId, reply.body);
        readNext();
    });
}

void StatusSync::attach(const QString &flowId, const QByteArray &message)
{
    const CdarReading reading = readCdar(message);
    if (!reading.status) {
        m_run.setAside.append(
            QStringLiteral("Le statut du flux %1 a été écarté : %2.").arg(flowId, reading.problem));
        return;
    }
    const CdarStatus &status = *reading.status;
    bool number = false;
    // The reference must be a whole number. "12" looks up invoice number 12, while "F-12" fails
    // toInt and is set aside as an unknown invoice.
    const int numero = status.reference.toInt(&number);
    const qint64 invoice = number ? invoiceWithNumber(m_db, m_entreprise, numero) : 0;
    if (invoice == 0) {
        m_run.setAside.append(
            QStringLiteral("Le statut « %1 » du flux %2 porte sur la facture « %3 », que cette "
                           "entreprise n'a pas.")
                .arg(lifecycleLabel(status.code), flowId, status.reference));
        return;
    }
    const DocumentStatus row { 0, invoice, flowId, status.code, status.date.toString(Qt::ISODate),
        status.reasonCode, status.reason, status.text };
    // A status is counted only when recordDocumentStatus reports a new row.
    if (recordDocumentStatus(m_db, row))
        ++m_run.recorded;
}

void StatusSync::finish()
{
    // Set-aside messages do not stop a run. Only a failed search or download keeps the last
    // reading time unchanged.
    if (m_run.stoppedBy.succeeded())
        setLastStatusReading(m_db, m_entreprise, m_now.toUTC().toString(Qt::ISODate));
    // m_running is cleared before m_done runs, so done may start the next run.
    m_running = false;
    m_page = QJsonArray();
    if (m_done)
        m_done(m_run);
}
