/*
 * Reads a CDAR acknowledgement message into one CdarStatus, or into a French reason for refusing
 * it. readCdar walks the XML as a stream and keeps the chain of open element names, so each wanted
 * field is known by its full position. It also counts ReferenceReferencedDocument elements, so
 * that a message about several documents can be refused. The raw texts are only checked after the
 * walk, in a fixed order: XML error, document count, reference, status code and then date.
 */
#include "platform/CdarReader.h"

#include "platform/CdarNamespaces.h"
#include "platform/LifecycleLabels.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

// CDAR dates: format 204 is yyyyMMddHHmmss, 102 a day alone.
QDateTime cdarDate(const QString &text, const QString &format)
{
    // Format 102 carries a day alone, so the time is set to midnight: yyyyMMdd text gives that day
    // at 00:00, a valid QDateTime.
    if (format == QLatin1String("102"))
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyyMMdd")), QTime(0, 0));
    // Any other format, including an empty one when the attribute is missing, is read with the 204
    // pattern; text that does not fit gives an invalid QDateTime, which readCdar refuses.
    return QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
}

// The empty optional is what tells a failed reading; problem holds the French reason.
CdarReading refused(const QString &problem)
{
    return CdarReading { std::nullopt, problem };
}
} // namespace

CdarReading readCdar(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // The local names from the root down to the current element; elements
    // of other namespaces than the message's are kept as "?".
    QStringList path;
    // Counts the referenced documents; once it passes one, later fields are skipped and the
    // message is refused at the end.
    int documents = 0;
    // The code and date stay as raw text until the walk ends, so they are converted and checked
    // once, after the document count.
    QString codeText;
    QString dateText;
    QString dateFormat;
    CdarStatus status;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Each end element pops the name its start pushed, so path always matches the elements
        // still open.
        if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString ns = reader.namespaceUri().toString();
        const bool known = ns == cdarRsm || ns == cdarRam || ns == cdarUdt || ns == cdarQdt;
        // The root keeps its name even in a foreign namespace, so the check below can refuse it; a
        // deeper foreign element becomes "?" and then no wanted path can run through it.
        path.append(known || path.isEmpty() ? reader.name().toString() : QStringLiteral("?"));
        // Depth one is the root: only the CDAR root in the rsm namespace is accepted, before
        // anything else is read.
        if (path.size() == 1) {
            if (ns != cdarRsm || reader.name() != QLatin1String("CrossDomainAcknowledgementAndResponse"))
                return refused(QStringLiteral("ce n'est pas un message de statut (CDAR)"));
            continue;
        }
        // Whole joined paths are compared, so an element of the same name elsewhere in the tree,
        // such as another IssuerAssignedID, is not taken.
        const QString where = path.join(QLatin1Char('/'));
        const QString ack = QStringLiteral("CrossDomainAcknowledgementAndResponse/AcknowledgementDocument");
        const QString doc = ack + QStringLiteral("/ReferenceReferencedDocument");
        if (where == doc) {
            ++documents;
            continue;
        }
        // When a second referenced document starts, its fields and everything after it are
        // ignored; the message is refused below anyway.
        if (documents > 1)
            continue;
        // The format attribute must be read while the reader still stands on the start element,
        // before readElementText moves it to the end.
        if (where == ack + QStringLiteral("/IssueDateTime/DateTimeString")) {
            dateFormat = reader.attributes().value(QStringLiteral("format")).toString();
            dateText = reader.readElementText().trimmed();
        } else if (where == doc + QStringLiteral("/IssuerAssignedID")) {
            status.reference = reader.readElementText().trimmed();
        } else if (where == doc + QStringLiteral("/ProcessConditionCode")) {
            codeText = reader.readElementText().trimmed();
        } else if (where == doc + QStringLiteral("/SpecifiedDocumentStatus/ReasonCode")) {
            status.reasonCode = reader.readElementText().trimmed();
        } else if (where == doc + QStringLiteral("/SpecifiedDocumentStatus/Reason")) {
            status.reason = reader.readElementText().trimmed();
        } else if (where == doc + QStringLiteral("/SpecifiedDocumentStatus/IncludedNote/Content")) {
            status.text = reader.readElementText().trimmed();
        } else {
            // Unwanted elements stay on the path and their end token pops them later; only the
            // branches that read the text pop here.
            continue;
        }
        // readElementText() stopped on the element's end.
        path.removeLast();
    }
    // A parse error ends the loop early, so it is reported before any count or field check, with
    // Qt's message and line.
    if (reader.hasError())
        return refused(QStringLiteral("le message n'est pas du XML lisible (%1, ligne %2)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber()));
    if (documents == 0)
        return refused(QStringLiteral("le message ne désigne aucune facture"));
    if (documents > 1)
        return refused(QStringLiteral("le message porte sur plusieurs factures à la fois"));
    if (status.reference.isEmpty())
        return refused(QStringLiteral("le message ne donne pas le numéro de la facture"));
    // toInt fails on empty or non-numeric text, so a missing ProcessConditionCode is refused;
    // "199" parses but falls outside 200 to 213.
    bool number = false;
    status.code = codeText.toInt(&number);
    if (!number || status.code < firstLifecycleCode || status.code > lastLifecycleCode)
        return refused(
            QStringLiteral("le code de statut « %1 » n'est pas un statut du cycle de vie").arg(codeText));
    // A missing date leaves dateText empty, and that gives an invalid QDateTime.
    status.date = cdarDate(dateText, dateFormat);
    if (!status.date.isValid())
        return refused(QStringLiteral("la date du statut « %1 » n'est pas lisible").arg(dateText));
    // An empty problem goes with a successful reading.
    return CdarReading { status, QString() };
}
