/*
 * Writes the "Encaissée" (212) status of a paid invoice as a CDAR XML message, and gives the file
 * name it is sent under. writeCollectedStatus writes the document in one pass, top to bottom,
 * through Writer, a thin wrapper on QXmlStreamWriter. Every start call in it must be paired with
 * an end call. The helpers format the values: stamp writes date-times in the 204 pattern that
 * CdarReader reads back, cents turns integer hundredths into decimal text, and digits keeps only
 * the digits of a SIREN.
 */
#include "platform/CdarWriter.h"

#include "platform/CdarNamespaces.h"

#include <QXmlStreamWriter>

namespace {

// The French tax administration's receiving address in the network, which
// is sent every status it must know.
const QString stateId = QStringLiteral("9998");

// Writes the time in whatever time spec it has, without converting it; the ID below converts to
// UTC first, the issue date does not.
QString stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The sign is taken apart so it is written once, in front: -5 gives "-0.05" and 123456 gives
// "1234.56". The VAT rate goes through here too, so 2000 gives "20.00".
QString cents(qint64 amount)
{
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    const qint64 absolute = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2.%3")
        .arg(sign)
        .arg(absolute / 100)
        .arg(absolute % 100, 2, 10, QLatin1Char('0'));
}

// Each helper writes a whole element, except start, which leaves an element open for a later end.
// w is public, so writeCollectedStatus also calls it directly for udt elements and for the
// document's start and end.
class Writer {
public:
    explicit Writer(QByteArray *out)
        : w(out)
    {
    }

    void start(const QString &ns, const QString &name) { w.writeStartElement(ns, name); }
    void end() { w.writeEndElement(); }
    void ram(const QString &name, const QString &value) { w.writeTextElement(cdarRam, name, value); }
    // writeTextElement cannot carry an attribute, so the element is opened, given its unqualified
    // attribute and text, and then closed.
    void ramWithAttribute(
        const QString &name, const QString &attribute, const QString &attributeValue, const QString &value)
    {
        w.writeStartElement(cdarRam, name);
        w.writeAttribute(attribute, attributeValue);
        w.writeCharacters(value);
        w.writeEndElement();
    }
    // ns is the namespace of the inner DateTimeString: udt for the 204 time stamps and qdt for the
    // 102 day, as the calls below use them.
    void dateTime(const QString &name, const QString &ns, const QString &format, const QString &value)
    {
        start(cdarRam, name);
        w.writeStartElement(ns, QStringLiteral("DateTimeString"));
        w.writeAttribute(QStringLiteral("format"), format);
        w.writeCharacters(value);
        w.writeEndElement();
        end();
    }
    // The URIUniversalCommunication block is written only when an address is given; the issuer and
    // the tax administration pass an empty one.
    void party(const QString &element, const QString &scheme, const QString &id, const QString &name,
        const QString &role, const QString &address)
    {
        start(cdarRam, element);
        ramWithAttribute(QStringLiteral("GlobalID"), QStringLiteral("schemeID"), scheme, id);
        ram(QStringLiteral("Name"), name);
        ram(QStringLiteral("RoleCode"), role);
        if (!address.isEmpty()) {
            start(cdarRam, QStringLiteral("URIUniversalCommunication"));
            ramWithAttribute(
                QStringLiteral("URIID"), QStringLiteral("schemeID"), QStringLiteral("0225"), address);
            end();
        }
        end();
    }

    QXmlStreamWriter w;
};

// Keeps every digit character and drops the rest, so "123 456 789" becomes "123456789";
// QChar::isDigit also accepts non-ASCII decimal digits.
QString digits(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit())
            kept.append(c);
    }
    return kept;
}
} // namespace

// The message's Name is this file name without ".xml", so the two stay in step.
QString collectedStatusFileName(const CollectedStatus &status)
{
    return QStringLiteral("%1-CDV-212_Encaissee.xml").arg(status.invoiceNumber);
}

QByteArray writeCollectedStatus(const CollectedStatus &status)
{
    QByteArray out;
    Writer x(&out);
    // With auto-formatting on, the output is indented, one element per line.
    x.w.setAutoFormatting(true);
    x.w.writeStartDocument();
    // The prefixes are declared before the root starts, so they sit on the root element and every
    // later element uses them.
    x.w.writeNamespace(cdarRsm, QStringLiteral("rsm"));
    x.w.writeNamespace(cdarRam, QStringLiteral("ram"));
    x.w.writeNamespace(cdarUdt, QStringLiteral("udt"));
    x.w.writeNamespace(cdarQdt, QStringLiteral("qdt"));
    x.start(cdarRsm, QStringLiteral("CrossDomainAcknowledgementAndResponse"));

    x.start(cdarRsm, QStringLiteral("ExchangedDocumentContext"));
    x.start(cdarRam, QStringLiteral("BusinessProcessSpecifiedDocumentContextParameter"));
    x.ram(QStringLiteral("ID"), QStringLiteral("REGULATED"));
    x.end();
    x.start(cdarRam, QStringLiteral("GuidelineSpecifiedDocumentContextParameter"));
    x.ram(QStringLiteral("ID"), QStringLiteral("urn.cpro.gouv.fr:1p0:CDV:invoice"));
    x.end();
    x.end();

    // Both SIRENs are cleaned once; the seller's is written twice and the buyer's twice, as its ID
    // and as its address.
    const QString sellerSiren = digits(status.sellerSiren);
    const QString buyerSiren = digits(status.buyerSiren);
    x.start(cdarRsm, QStringLiteral("ExchangedDocument"));
    // Unique for the invoice and this status: a second payment makes another.
    x.ram(QStringLiteral("ID"),
        QStringLiteral("%1_212_%2").arg(status.invoiceNumber, stamp(status.writtenAt.toUTC())));
    // chopped(4) drops the four characters of ".xml".
    x.ram(QStringLiteral("Name"), collectedStatusFileName(status).chopped(4));
    // The issue time stamp uses writtenAt as given, while the ID above uses its UTC form.
    x.dateTime(QStringLiteral("IssueDateTime"), cdarUdt, QStringLiteral("204"), stamp(status.writtenAt));
    x.start(cdarRam, QStringLiteral("SenderTradeParty"));
    x.ram(QStringLiteral("RoleCode"), QStringLiteral("SE"));
    x.end();
    x.party(QStringLiteral("IssuerTradeParty"), QStringLiteral("0002"), sellerSiren, status.sellerName,
        QStringLiteral("SE"), QString());
    x.party(QStringLiteral("RecipientTradeParty"), QStringLiteral("0002"), buyerSiren, status.buyerName,
        QStringLiteral("BY"), buyerSiren);
    // This recipient is the same fixed party in every message: stateId, named "PPF".
    x.party(QStringLiteral("RecipientTradeParty"), QStringLiteral("0238"), stateId, QStringLiteral("PPF"),
        QStringLiteral("DFH"), QString());
    x.end();

    // This block holds the status itself; its IssueDateTime is the date CdarReader takes for the
    // status.
    x.start(cdarRsm, QStringLiteral("AcknowledgementDocument"));
    x.start(cdarRam, QStringLiteral("MultipleReferencesIndicator"));
    x.w.writeTextElement(cdarUdt, QStringLiteral("Indicator"), QStringLiteral("false"));
    x.end();
    x.ram(QStringLiteral("TypeCode"), QStringLiteral("23"));
    // The status is set on the day the money came in.
    x.dateTime(QStringLiteral("IssueDateTime"), cdarUdt, QStringLiteral("204"),
        stamp(QDateTime(status.paidOn, QTime(0, 0))));
    // There is exactly one referenced document, so readCdar accepts the message as being about a
    // single invoice.
    x.start(cdarRam, QStringLiteral("ReferenceReferencedDocument"));
    x.ram(QStringLiteral("IssuerAssignedID"), status.invoiceNumber);
    x.ram(QStringLiteral("StatusCode"), QStringLiteral("47"));
    x.ram(QStringLiteral("TypeCode"), QStringLiteral("380"));
    // When depositedAt is invalid, the invoice's date at midnight stands in for it.
    x.dateTime(QStringLiteral("ReceiptDateTime"), cdarUdt, QStringLiteral("204"),
        stamp(
            status.depositedAt.isValid() ? status.depositedAt : QDateTime(status.invoiceDate, QTime(0, 0))));
    x.dateTime(QStringLiteral("FormattedIssueDateTime"), cdarQdt, QStringLiteral("102"),
        status.invoiceDate.toString(QStringLiteral("yyyyMMdd")));
    // 212 falls inside the 200 to 213 range that readCdar accepts, so the message reads back with
    // this code.
    x.ram(QStringLiteral("ProcessConditionCode"), QStringLiteral("212"));
    x.ram(QStringLiteral("ProcessCondition"), QStringLiteral("Encaissée"));
    x.start(cdarRam, QStringLiteral("IssuerTradeParty"));
    x.ramWithAttribute(
        QStringLiteral("GlobalID"), QStringLiteral("schemeID"), QStringLiteral("0002"), sellerSiren);
    x.end();
    x.start(cdarRam, QStringLiteral("SpecifiedDocumentStatus"));
    x.ram(QStringLiteral("SequenceNumeric"), QStringLiteral("1"));
    // One characteristic is written per VAT rate; an empty list would write none.
    for (const CollectedAmount &amount : status.amounts) {
        x.start(cdarRam, QStringLiteral("SpecifiedDocumentCharacteristic"));
        x.ram(QStringLiteral("TypeCode"), QStringLiteral("MEN"));
        x.start(cdarRam, QStringLiteral("ValueChangedIndicator"));
        x.w.writeTextElement(cdarUdt, QStringLiteral("IndicatorString"), QStringLiteral("false"));
        x.end();
        x.ramWithAttribute(QStringLiteral("ValueAmount"), QStringLiteral("currencyID"), QStringLiteral("EUR"),
            cents(amount.cents));
        // The rate is in hundredths of a percent, so cents() gives a percentage: 550 gives "5.50".
        x.ram(QStringLiteral("ValuePercent"), cents(amount.vatRate));
        x.end();
    }
    x.end(); // SpecifiedDocumentStatus
    x.end(); // ReferenceReferencedDocument
    x.end(); // AcknowledgementDocument
    // Closes the root element.
    x.end();
    // Finishes the document; out holds all the bytes only after this call.
    x.w.writeEndDocument();
    return out;
}
