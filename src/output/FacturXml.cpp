/*
 * Writes the Cross Industry Invoice XML of an EInvoice at the EN 16931 level. facturXml takes the
 * totals once from eInvoiceTotals. It then writes the context, the header with its three notes,
 * each line through CiiWriter::lineItem, the parties, the delivery, and the settlement with its
 * VAT breakdown, allowances, terms and sums. CiiWriter wraps a QXmlStreamWriter filling the
 * caller's buffer; its start and end must be paired by every caller, and startAllowance leaves its
 * element open for the caller. Amounts, rates and quantities are integers turned into decimals by
 * decimalText, and texts pass through xmlAllowedText.
 */
#include "output/FacturXml.h"

#include "output/PostalAddress.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace {
const QString rsm = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
const QString ram
    = QStringLiteral("urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
const QString udt = QStringLiteral("urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
const QString qdt = QStringLiteral("urn:un:unece:uncefact:data:standard:QualifiedDataType:100");

// The value in units of 10^-decimals written with that many decimals after a
// point, as the XML states amounts (cents: 2), rates (hundredths of a
// percent: 2, so 550 is "5.50") and quantities (thousandths: 3).
QString decimalText(qint64 value, int decimals)
{
    // unit is 10^decimals: 100 for cents, 1000 for thousandths.
    quint64 unit = 1;
    for (int k = 0; k < decimals; ++k)
        unit *= 10;
    // The value is negated as unsigned, so even the lowest qint64 yields its magnitude without
    // overflow.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    // The sign is written separately so that a value under one unit keeps it: (-5, 2) gives
    // "-0.05", (550, 2) gives "5.50" and (2000, 3) gives "2.000", with the fraction zero-padded to
    // full width.
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / unit)
        .arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
}

QString amountText(qint64 cents)
{
    return decimalText(cents, 2);
}

QString dateText(const QDate &date)
{
    // This eight-digit form is the one paired with format 102 below; an invalid date gives an
    // empty text.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Writes CII elements into one buffer. start and end handle ram elements, and every other helper
// closes what it opens, except startAllowance.
class CiiWriter {
public:
    explicit CiiWriter(QByteArray *out)
        : xml(out)
    {
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
    }

    // Kept public so that facturXml and writePrecedingInvoices can write the rsm, udt and qdt
    // elements directly.
    QXmlStreamWriter xml;

    void start(const QString &name) { xml.writeStartElement(ram, name); }
    void end() { xml.writeEndElement(); }

    // Character data as given: a carriage return is written as a character
    // reference, since a parser turns a raw one into a line feed.
    void characters(const QString &value)
    {
        // The text is split at each CR: "a", CR, LF, "b" gives "a" and LF+"b", written as a&#13;
        // followed by LF and b. Empty pieces add no text, so a lone CR is just the reference.
        const QStringList pieces = xmlAllowedText(value).split(QLatin1Char('\r'));
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (k > 0)
                xml.writeEntityReference(QStringLiteral("#13"));
            if (!pieces.at(k).isEmpty())
                xml.writeCharacters(pieces.at(k));
        }
    }

    void text(const QString &name, const QString &value)
    {
        start(name);
        characters(value);
        end();
    }

    void textWithAttribute(
        const QString &name, const QString &attribute, const QString &attributeValue, const QString &value)
    {
        start(name);
        // The attribute value is only cleaned of forbidden characters; escaping is left to the
        // writer.
        xml.writeAttribute(attribute, xmlAllowedText(attributeValue));
        characters(value);
        end();
    }

    void date(const QString &name, const QDate &date)
    {
        start(name);
        xml.writeStartElement(udt, QStringLiteral("DateTimeString"));
        // Every udt date here uses format 102 with dateText's yyyyMMdd text.
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("102"));
        xml.writeCharacters(dateText(date));
        xml.writeEndElement();
        end();
    }

    void note(const QString &content, const QString &subjectCode)
    {
        start(QStringLiteral("IncludedNote"));
        text(QStringLiteral("Content"), content);
        text(QStringLiteral("SubjectCode"), subjectCode);
        end();
    }

    void address(const QString &freeText, const QString &country)
    {
        const PostalAddress split = splitPostalAddress(freeText);
        start(QStringLiteral("PostalTradeAddress"));
        // Only the parts splitPostalAddress finds are written, postcode first; CountryID is always
        // written, even for an empty country.
        if (!split.postcode.isEmpty())
            text(QStringLiteral("PostcodeCode"), split.postcode);
        // Three street lines at most: the ones beyond share the third.
        const QStringList &lines = split.lines;
        if (lines.size() > 0)
            text(QStringLiteral("LineOne"), lines.at(0));
        if (lines.size() > 1)
            text(QStringLiteral("LineTwo"), lines.at(1));
        // Four lines "A", "B", "C" and "D" give LineThree "C, D".
        if (lines.size() > 2)
            text(QStringLiteral("LineThree"), lines.mid(2).join(QStringLiteral(", ")));
        if (!split.city.isEmpty())
            text(QStringLiteral("CityName"), split.city);
        text(QStringLiteral("CountryID"), country);
        end();
    }

    // A seller without a VAT number (under the franchise) is identified for
    // tax by its SIREN, which the rules of exempt invoices ask for.
    void party(const QString &role, const EInvoiceParty &party, const QString &legalInformation,
        bool taxRegistrationBySiren = false)
    {
        start(role);
        // An identifier that compactIdentifier leaves empty writes no element; the SIRET goes
        // under scheme 0009 and the SIREN under 0002.
        const QString siret = compactIdentifier(party.siret);
        if (!siret.isEmpty())
            textWithAttribute(
                QStringLiteral("GlobalID"), QStringLiteral("schemeID"), QStringLiteral("0009"), siret);
        text(QStringLiteral("Name"), party.name);
        if (!legalInformation.isEmpty())
            text(QStringLiteral("Description"), legalInformation);
        // Only a French party has a SIREN.
        const QString siren
            = party.country == QLatin1String("FR") ? compactIdentifier(party.siren) : QString();
        if (!siren.isEmpty()) {
            start(QStringLiteral("SpecifiedLegalOrganization"));
            textWithAttribute(
                QStringLiteral("ID"), QStringLiteral("schemeID"), QStringLiteral("0002"), siren);
            end();
        }
        address(party.address, party.country);
        // The email is written trimmed; if it is blank after trimming, no communication element is
        // written.
        const QString email = party.email.trimmed();
        if (!email.isEmpty()) {
            start(QStringLiteral("URIUniversalCommunication"));
            textWithAttribute(
                QStringLiteral("URIID"), QStringLiteral("schemeID"), QStringLiteral("EM"), email);
            end();
        }
        const QString vatNumber = compactIdentifier(party.vatNumber);
        // A VAT number always wins. The SIREN stands in under FC only when there is none, the
        // caller asked for it, and the party is French with a SIREN.
        if (!vatNumber.isEmpty()) {
            start(QStringLiteral("SpecifiedTaxRegistration"));
            textWithAttribute(
                QStringLiteral("ID"), QStringLiteral("schemeID"), QStringLiteral("VA"), vatNumber);
            end();
        } else if (taxRegistrationBySiren && !siren.isEmpty()) {
            start(QStringLiteral("SpecifiedTaxRegistration"));
            textWithAttribute(QStringLiteral("ID"), QStringLiteral("schemeID"), QStringLiteral("FC"), siren);
            end();
        }
        end();
    }

    void lineItem(const EInvoice &invoice, const EInvoiceLine &line)
    {
        // A price is never negative in an e-invoice: a negative line carries
        // its sign on the quantity, which leaves the amount as it is.
        const bool flip = line.unitPriceCents < 0;
        // For example, 2 units (2000) at -1500 cents become -2000 at 1500, and the product of
        // quantity and price keeps its sign.
        const qint64 quantity = flip ? -line.quantityMilli : line.quantityMilli;
        const qint64 price = flip ? -line.unitPriceCents : line.unitPriceCents;
        const VatCategory &category = eInvoiceLineCategory(invoice, line);
        const int rate = chargedVatRate(category, line.vatRate);
        // gross is the amount before the line's discount and net the amount after; the allowance
        // amount written is their difference.
        const qint64 gross = lineAmount(quantity, price);
        const qint64 net = discountedAmount(gross, line.discountRate);

        start(QStringLiteral("IncludedSupplyChainTradeLineItem"));
        start(QStringLiteral("AssociatedDocumentLineDocument"));
        text(QStringLiteral("LineID"), QString::number(line.id));
        end();
        start(QStringLiteral("SpecifiedTradeProduct"));
        // The reference is tested trimmed but written as stored.
        if (!line.reference.trimmed().isEmpty())
            text(QStringLiteral("SellerAssignedID"), line.reference);
        text(QStringLiteral("Name"), line.description);
        end();
        start(QStringLiteral("SpecifiedLineTradeAgreement"));
        start(QStringLiteral("NetPriceProductTradePrice"));
        text(QStringLiteral("ChargeAmount"), amountText(price));
        end();
        end();
        start(QStringLiteral("SpecifiedLineTradeDelivery"));
        // The quantity is written in thousandths with three decimals (2000 gives "2.000"), in the
        // line's own unit code.
        textWithAttribute(QStringLiteral("BilledQuantity"), QStringLiteral("unitCode"), line.unitCode,
            decimalText(quantity, 3));
        end();
        start(QStringLiteral("SpecifiedLineTradeSettlement"));
        start(QStringLiteral("ApplicableTradeTax"));
        text(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
        text(QStringLiteral("CategoryCode"), QLatin1String(category.code));
        text(QStringLiteral("RateApplicablePercent"), decimalText(rate, 2));
        end();
        // Only a nonzero discount rate writes a line allowance, placed between the tax and the
        // summation; end() closes what startAllowance left open.
        if (line.discountRate != 0) {
            startAllowance(line.discountRate, gross, gross - net, QStringLiteral("Remise"));
            end();
        }
        start(QStringLiteral("SpecifiedTradeSettlementLineMonetarySummation"));
        // The line total is net, after the line's discount.
        text(QStringLiteral("LineTotalAmount"), amountText(net));
        end();
        end();
        end();
    }

    // Opens an allowance: its rate of the basis (none for an amount), the
    // amount taken and its reason, within the line or the invoice it lowers.
    void startAllowance(int rate, qint64 basisCents, qint64 cents, const QString &reason)
    {
        // The element is left open so that a header allowance can add its CategoryTradeTax; each
        // call needs exactly one end() after it.
        start(QStringLiteral("SpecifiedTradeAllowanceCharge"));
        start(QStringLiteral("ChargeIndicator"));
        // false marks an allowance rather than a charge.
        xml.writeTextElement(udt, QStringLiteral("Indicator"), QStringLiteral("false"));
        end();
        // A rate of 0 stands for an amount discount and leaves out the percent and basis. A rate
        // of 1000 over 20000 cents writes "10.00" and "200.00".
        if (rate != 0) {
            text(QStringLiteral("CalculationPercent"), decimalText(rate, 2));
            text(QStringLiteral("BasisAmount"), amountText(basisCents));
        }
        text(QStringLiteral("ActualAmount"), amountText(cents));
        text(QStringLiteral("Reason"), reason);
    }

    // The invoice's discount taken from one rate's lines, with that rate.
    void headerAllowance(const EInvoice &invoice, const RateTotal &total)
    {
        const QString reason = invoice.discountReason.trimmed();
        // The basis adds the discount back to the rate's base: a base of 9000 with a discount of
        // 1000 gives basis 10000 and amount 1000. A blank reason falls back to "Remise".
        startAllowance(invoice.discount.rate, total.baseCents + total.discountCents, total.discountCents,
            reason.isEmpty() ? QStringLiteral("Remise") : reason);
        const VatCategory &category = vatCategoryOf(total.category);
        start(QStringLiteral("CategoryTradeTax"));
        text(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
        text(QStringLiteral("CategoryCode"), QLatin1String(category.code));
        text(QStringLiteral("RateApplicablePercent"), decimalText(total.vatRate, 2));
        end();
        end();
    }

    void vatBreakdown(const EInvoice &invoice, const RateTotal &total)
    {
        const VatCategory &category = vatCategoryOf(total.category);
        // A category with a nonempty exemption code is exempt and gets both its legal text and its
        // code.
        const bool exempt = category.exemptionCode[0] != '\0';
        start(QStringLiteral("ApplicableTradeTax"));
        text(QStringLiteral("CalculatedAmount"), amountText(total.vatCents));
        text(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
        if (exempt)
            text(QStringLiteral("ExemptionReason"), QString::fromUtf8(category.legalText));
        text(QStringLiteral("BasisAmount"), amountText(total.baseCents));
        text(QStringLiteral("CategoryCode"), QLatin1String(category.code));
        if (exempt)
            text(QStringLiteral("ExemptionReasonCode"), QLatin1String(category.exemptionCode));
        // This code is written only when both vatApplies and vatOnDebits are set.
        if (invoice.vatApplies && invoice.vatOnDebits)
            text(QStringLiteral("DueDateTypeCode"), QStringLiteral("5"));
        text(QStringLiteral("RateApplicablePercent"), decimalText(total.vatRate, 2));
        end();
    }
};

QString frameworkCode(OperationNature nature)
{
    // Goods give B1, while services and an unstated nature give S1; Mixed leaves the switch and
    // gets M1.
    switch (nature) {
    case OperationNature::Goods:
        return QStringLiteral("B1");
    case OperationNature::Services:
    case OperationNature::Unstated:
        return QStringLiteral("S1");
    case OperationNature::Mixed:
        break;
    }
    return QStringLiteral("M1");
}

// The French framework of a final invoice after deposits ends in 4 rather
// than 1.
QString framework(const EInvoice &invoice)
{
    QString code = frameworkCode(invoice.nature);
    // A type 380 invoice with deposits has its second character swapped: goods give "B4" and mixed
    // gives "M4". Any other type code, or no deposit, keeps 1.
    if (invoice.depositCents != 0 && invoice.typeCode == 380)
        code[1] = QLatin1Char('4');
    return code;
}

// BT-25 and BT-26: the invoices the document refers to.
void writePrecedingInvoices(CiiWriter &w, const EInvoice &invoice)
{
    for (const EInvoice::Reference &reference : invoice.precedingInvoices) {
        w.start(QStringLiteral("InvoiceReferencedDocument"));
        w.text(QStringLiteral("IssuerAssignedID"), reference.number);
        if (reference.issueDate.isValid()) {
            // The referenced invoice's date sits in the qdt namespace, unlike the udt dates of
            // CiiWriter::date, and is left out when invalid.
            w.start(QStringLiteral("FormattedIssueDateTime"));
            w.xml.writeStartElement(qdt, QStringLiteral("DateTimeString"));
            w.xml.writeAttribute(QStringLiteral("format"), QStringLiteral("102"));
            w.xml.writeCharacters(dateText(reference.issueDate));
            w.xml.writeEndElement();
            w.end();
        }
        w.end();
    }
}
} // namespace

QString xmlAllowedText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        // A high surrogate is kept only together with a low one right after it; both are taken and
        // k moves past the pair. A lone high surrogate is dropped.
        if (QChar::isHighSurrogate(c)) {
            if (k + 1 < text.size() && QChar::isLowSurrogate(text.at(k + 1).unicode())) {
                kept += text.at(k);
                kept += text.at(++k);
            }
            continue;
        }
        // Tab, LF and CR pass. A lone low surrogate falls in 0xD800–0xDFFF and so in no range,
        // like 0xFFFE and 0xFFFF, and is dropped.
        const bool allowed
            = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (allowed)
            kept += text.at(k);
    }
    return kept;
}

QByteArray facturXml(const EInvoice &invoice)
{
    // The totals are computed once and used for the seller's tax registration, the intra-community
    // test, the VAT breakdown, the allowances and the sums.
    const DocumentTotals totals = eInvoiceTotals(invoice);

    QByteArray out;
    CiiWriter w(&out);
    QXmlStreamWriter &xml = w.xml;
    xml.writeStartDocument();
    // These are declared on the root, so every element below uses these four prefixes.
    xml.writeNamespace(rsm, QStringLiteral("rsm"));
    xml.writeNamespace(qdt, QStringLiteral("qdt"));
    xml.writeNamespace(ram, QStringLiteral("ram"));
    xml.writeNamespace(udt, QStringLiteral("udt"));
    xml.writeStartElement(rsm, QStringLiteral("CrossIndustryInvoice"));

    xml.writeStartElement(rsm, QStringLiteral("ExchangedDocumentContext"));
    w.start(QStringLiteral("BusinessProcessSpecifiedDocumentContextParameter"));
    w.text(QStringLiteral("ID"), framework(invoice));
    w.end();
    w.start(QStringLiteral("GuidelineSpecifiedDocumentContextParameter"));
    w.text(QStringLiteral("ID"), QStringLiteral("urn:cen.eu:en16931:2017"));
    w.end();
    xml.writeEndElement();

    xml.writeStartElement(rsm, QStringLiteral("ExchangedDocument"));
    w.text(QStringLiteral("ID"), invoice.number.trimmed());
    w.text(QStringLiteral("TypeCode"), QString::number(invoice.typeCode));
    // An invalid issue date writes an empty date text.
    w.date(QStringLiteral("IssueDateTime"), invoice.issueDate);
    // The French rules want all three notes on every invoice; the indemnity
    // is owed by professionals only, so a private buyer's note says so.
    w.note(invoice.penaltyText, QStringLiteral("PMD"));
    w.note(invoice.buyerIsProfessional
            ? QStringLiteral("Indemnité forfaitaire pour frais de recouvrement : 40 €")
            : QStringLiteral(
                "Pas d'indemnité forfaitaire pour frais de recouvrement : client non professionnel"),
        QStringLiteral("PMT"));
    // This note is written even when discountText is empty.
    w.note(invoice.discountText, QStringLiteral("AAB"));
    xml.writeEndElement();

    xml.writeStartElement(rsm, QStringLiteral("SupplyChainTradeTransaction"));
    // Lines come first in the transaction, before the header agreement, delivery and settlement.
    for (const EInvoiceLine &line : invoice.lines)
        w.lineItem(invoice, line);

    w.start(QStringLiteral("ApplicableHeaderTradeAgreement"));
    // The seller is registered by SIREN when any rate total has an exempt category. The buyer
    // never is, and gets no legal information.
    w.party(QStringLiteral("SellerTradeParty"), invoice.seller, invoice.sellerLegalInformation,
        std::any_of(totals.rates.cbegin(), totals.rates.cend(),
            [](const RateTotal &t) { return vatCategoryOf(t.category).exemptionCode[0] != '\0'; }));
    w.party(QStringLiteral("BuyerTradeParty"), invoice.buyer, QString());
    w.end();

    w.start(QStringLiteral("ApplicableHeaderTradeDelivery"));
    // Goods sent to another member state name the country they go to: the
    // client's, unless delivered elsewhere.
    const bool intraCommunity = std::any_of(totals.rates.cbegin(), totals.rates.cend(),
        [](const RateTotal &t) { return vatCategoryOf(t.category).code == QLatin1String("K"); });
    // A delivery address writes ShipTo with the buyer's country. Without one, an intra-community
    // invoice ships to the buyer's own address; otherwise there is no ShipTo.
    if (!invoice.deliveryAddress.trimmed().isEmpty()) {
        w.start(QStringLiteral("ShipToTradeParty"));
        w.address(invoice.deliveryAddress, invoice.buyer.country);
        w.end();
    } else if (intraCommunity) {
        w.start(QStringLiteral("ShipToTradeParty"));
        w.address(invoice.buyer.address, invoice.buyer.country);
        w.end();
    }
    // Goods are delivered, or services rendered, on the day of the invoice
    // unless another date is given; stating it keeps the delivery group from
    // being empty, which the rules refuse.
    const QDate delivered = invoice.deliveryDate.isValid() ? invoice.deliveryDate : invoice.issueDate;
    if (delivered.isValid()) {
        w.start(QStringLiteral("ActualDeliverySupplyChainEvent"));
        w.date(QStringLiteral("OccurrenceDateTime"), delivered);
        w.end();
    }
    w.end();

    w.start(QStringLiteral("ApplicableHeaderTradeSettlement"));
    w.text(QStringLiteral("InvoiceCurrencyCode"), QStringLiteral("EUR"));
    const QString iban = compactIdentifier(invoice.iban);
    // Payment means are written only with an IBAN; the BIC, when present, sits inside them.
    if (!iban.isEmpty()) {
        w.start(QStringLiteral("SpecifiedTradeSettlementPaymentMeans"));
        w.text(QStringLiteral("TypeCode"), QStringLiteral("30"));
        w.start(QStringLiteral("PayeePartyCreditorFinancialAccount"));
        w.text(QStringLiteral("IBANID"), iban);
        w.end();
        const QString bic = compactIdentifier(invoice.bic);
        if (!bic.isEmpty()) {
            w.start(QStringLiteral("PayeeSpecifiedCreditorFinancialInstitution"));
            w.text(QStringLiteral("BICID"), bic);
            w.end();
        }
        w.end();
    }
    // All breakdowns, one per rate total in totals order, come before any header allowance.
    for (const RateTotal &total : totals.rates)
        w.vatBreakdown(invoice, total);
    for (const RateTotal &total : totals.rates)
        if (total.discountCents != 0)
            w.headerAllowance(invoice, total);
    const QString terms = invoice.paymentTerms.trimmed();
    // The terms group appears only with terms or a due date; the terms are tested trimmed but
    // written as stored.
    if (!terms.isEmpty() || invoice.dueDate.isValid()) {
        w.start(QStringLiteral("SpecifiedTradePaymentTerms"));
        if (!terms.isEmpty())
            w.text(QStringLiteral("Description"), invoice.paymentTerms);
        if (invoice.dueDate.isValid())
            w.date(QStringLiteral("DueDateDateTime"), invoice.dueDate);
        w.end();
    }
    w.start(QStringLiteral("SpecifiedTradeSettlementHeaderMonetarySummation"));
    w.text(QStringLiteral("LineTotalAmount"), amountText(totals.linesCents));
    // AllowanceTotalAmount is left out when there is no discount.
    if (totals.discountCents != 0)
        w.text(QStringLiteral("AllowanceTotalAmount"), amountText(totals.discountCents));
    w.text(QStringLiteral("TaxBasisTotalAmount"), amountText(totals.netCents));
    w.textWithAttribute(QStringLiteral("TaxTotalAmount"), QStringLiteral("currencyID"), QStringLiteral("EUR"),
        amountText(totals.vatCents));
    w.text(QStringLiteral("GrandTotalAmount"), amountText(totals.grossCents));
    // Prepaid is paid plus deposits: gross 12000, paid 2000 and deposits 3000 write "50.00"
    // prepaid and "70.00" due. An overpayment gives a negative amount due.
    const qint64 prepaid = invoice.paidCents + invoice.depositCents;
    w.text(QStringLiteral("TotalPrepaidAmount"), amountText(prepaid));
    w.text(QStringLiteral("DuePayableAmount"), amountText(totals.grossCents - prepaid));
    w.end();
    // Preceding invoices close the settlement, after the sums.
    writePrecedingInvoices(w, invoice);
    w.end();

    // Closes SupplyChainTradeTransaction, then the root.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
