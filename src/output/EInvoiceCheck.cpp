#include "output/EInvoiceCheck.h"

#include "domain/Countries.h"
#include "output/FacturXml.h"
#include "output/PostalAddress.h"
#include "storage/Text.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(pattern)).match(text).hasMatch();
}

// What the XML will hold of a text, which must not be empty.
bool blank(const QString &text)
{
    return trimmed(xmlAllowedText(text)).isEmpty();
}

bool validSiren(const QString &siren)
{
    return matches(QStringLiteral("[0-9]{9}"), compactIdentifier(siren));
}

// The French rules read a SIRET as the SIREN followed by the five digits of
// the establishment.
bool validSiret(const QString &siret, const QString &siren)
{
    const QString s = compactIdentifier(siret);
    return matches(QStringLiteral("[0-9]{14}"), s) && s.startsWith(compactIdentifier(siren));
}

// A country code, then the national number.
bool validVatNumber(const QString &vatNumber)
{
    return matches(QStringLiteral("[A-Z]{2}[0-9A-Z]{2,13}"), compactIdentifier(vatNumber));
}

// A French address ends with its postcode and city; a foreign one with a
// line naming its town, whatever the form of its postcode.
bool hasTown(const QString &address, const QString &country = QStringLiteral("FR"))
{
    const PostalAddress split = splitPostalAddress(xmlAllowedText(address));
    return (!split.postcode.isEmpty() || country != QLatin1String("FR")) && !split.city.isEmpty();
}

// Whether a line of the invoice is in a situation of that UNCL 5305 code.
bool anyLineCoded(const EInvoice &invoice, const char *code)
{
    return std::any_of(invoice.lines.cbegin(), invoice.lines.cend(), [&](const EInvoiceLine &line) {
        return qstrcmp(eInvoiceLineCategory(invoice, line).code, code) == 0;
    });
}

// Whether every line is exempt (under the franchise or another exemption):
// such a company may have no VAT number, and is identified by its SIREN.
bool exemptOnly(const EInvoice &invoice)
{
    if (!invoice.vatApplies)
        return true;
    return !invoice.lines.empty()
        && std::all_of(invoice.lines.cbegin(), invoice.lines.cend(), [&](const EInvoiceLine &line) {
               return qstrcmp(eInvoiceLineCategory(invoice, line).code, "E") == 0;
           });
}
// The rules refuse an electronic address longer than this.
constexpr qsizetype maxEmailLength = 125;

bool validEmail(const QString &email)
{
    const QString e = trimmed(xmlAllowedText(email));
    return !e.isEmpty() && e.size() <= maxEmailLength && e.contains(QLatin1Char('@'));
}

// Dates outside these years are refused as typing errors.
bool plausibleDate(const QDate &date)
{
    return date.isValid() && date.year() >= 2000 && date.year() <= 2099;
}

bool knownUnit(const QString &code)
{
    return std::any_of(std::begin(eInvoiceUnits), std::end(eInvoiceUnits),
        [&code](const char *unit) { return code == QLatin1String(unit); });
}

bool knownRate(int rate)
{
    return std::find(std::begin(vatRates), std::end(vatRates), rate) != std::end(vatRates);
}

qint64 duePayable(const EInvoice &invoice)
{
    return eInvoiceTotals(invoice).grossCents - invoice.paidCents;
}

// The two checks share one list of rules; each rule says which of them it
// belongs to.
enum class Check { EInvoice, Mentions };

QStringList missingItems(const EInvoice &invoice, Check check)
{
    const bool eInvoice = check == Check::EInvoice;
    const bool mentions = check == Check::Mentions;
    QStringList missing;
    const EInvoiceParty &seller = invoice.seller;
    if (blank(seller.name))
        missing << QStringLiteral("le nom de l'entreprise");
    if (!validSiren(seller.siren))
        missing << QStringLiteral("le SIREN de l'entreprise (9 chiffres)");
    if (eInvoice && !compactIdentifier(seller.siret).isEmpty() && !validSiret(seller.siret, seller.siren))
        missing << QStringLiteral("le SIRET de l'entreprise (14 chiffres commençant par le SIREN)");
    // A company whose lines are all exempt may have no VAT number; the
    // others need it, printed or sent.
    if (!exemptOnly(invoice) && !validVatNumber(seller.vatNumber))
        missing << QStringLiteral("le numéro de TVA intracommunautaire de l'entreprise");
    if (!hasTown(seller.address))
        missing << QStringLiteral("l'adresse de l'entreprise (code postal et ville)");
    if (mentions && blank(invoice.sellerLegalForm))
        missing << QStringLiteral("la forme juridique de l'entreprise");
    if (eInvoice && !validEmail(seller.email))
        missing << QStringLiteral("l'adresse e-mail de l'entreprise");

    const EInvoiceParty &buyer = invoice.buyer;
    if (blank(buyer.name))
        missing << QStringLiteral("le nom du client");
    // A SIREN is French: a foreign client has none to give.
    const bool frenchBuyer = buyer.country == QLatin1String("FR");
    if (frenchBuyer
        && (invoice.buyerIsProfessional || (eInvoice && !compactIdentifier(buyer.siren).isEmpty()))
        && !validSiren(buyer.siren))
        missing << QStringLiteral("le SIREN du client (9 chiffres)");
    if (eInvoice && !compactIdentifier(buyer.siret).isEmpty() && !validSiret(buyer.siret, buyer.siren))
        missing << QStringLiteral("le SIRET du client (14 chiffres commençant par le SIREN)");
    // Reverse charge and intra-community supplies name the client who owes
    // the VAT by its number.
    const bool buyerVatNeeded = anyLineCoded(invoice, "K")
        || (anyLineCoded(invoice, "AE") && (!frenchBuyer || compactIdentifier(buyer.siren).isEmpty()));
    const bool buyerVatGiven = !compactIdentifier(buyer.vatNumber).isEmpty();
    if ((buyerVatNeeded && !buyerVatGiven)
        || (buyerVatGiven
            && (!validVatNumber(buyer.vatNumber)
                || (eInvoice && !clientVatNumberProblem(buyer.vatNumber, buyer.country).isEmpty()))))
        missing << QStringLiteral("le numéro de TVA intracommunautaire du client");
    if (!hasTown(buyer.address, buyer.country))
        missing << QStringLiteral("l'adresse du client (code postal et ville)");
    if (eInvoice && !validEmail(buyer.email))
        missing << QStringLiteral("l'adresse e-mail du client");
    if (eInvoice && !invoice.deliveryAddress.trimmed().isEmpty()
        && !hasTown(invoice.deliveryAddress, buyer.country))
        missing << QStringLiteral("l'adresse de livraison (code postal et ville)");

    if (eInvoice && !matches(QStringLiteral("[A-Za-z0-9+_/-]{1,35}"), invoice.number.trimmed()))
        missing << QStringLiteral("un numéro de facture d'au plus 35 lettres, chiffres ou signes + - _ /");
    if (eInvoice && !plausibleDate(invoice.issueDate))
        missing << QStringLiteral("la date de la facture");
    if (eInvoice && invoice.dueDate.isValid()
        && (!plausibleDate(invoice.dueDate) || invoice.dueDate < invoice.issueDate))
        missing << QStringLiteral("une date d'échéance qui ne précède pas la date de la facture");
    if (eInvoice && invoice.deliveryDate.isValid() && !plausibleDate(invoice.deliveryDate))
        missing << QStringLiteral("la date de livraison");
    if (eInvoice && !invoice.dueDate.isValid() && blank(invoice.paymentTerms) && duePayable(invoice) > 0)
        missing << QStringLiteral("la date d'échéance ou les conditions de paiement");
    if (mentions && invoice.nature == OperationNature::Unstated)
        missing << QStringLiteral("la nature de l'opération (biens, services ou les deux)");
    // Printed, the due date is a mention of its own, whatever is left to pay.
    if (mentions && !invoice.dueDate.isValid())
        missing << QStringLiteral("la date d'échéance");
    if (eInvoice && blank(invoice.penaltyText))
        missing << QStringLiteral("le texte des pénalités de retard");
    if (eInvoice && blank(invoice.discountText))
        missing << QStringLiteral("le texte de l'escompte");

    if (invoice.lines.empty())
        missing << QStringLiteral("au moins une ligne");
    for (size_t k = 0; eInvoice && k < invoice.lines.size(); ++k) {
        const EInvoiceLine &line = invoice.lines[k];
        const qsizetype position = qsizetype(k) + 1;
        if (blank(line.description))
            missing << QStringLiteral("la désignation de la ligne %1").arg(position);
        if (!knownUnit(line.unitCode))
            missing << QStringLiteral("l'unité de la ligne %1").arg(position);
        const VatCategory &category = eInvoiceLineCategory(invoice, line);
        if (qstrcmp(category.code, "S") == 0 && !knownRate(line.vatRate))
            missing << QStringLiteral("le taux de TVA de la ligne %1").arg(position);
    }
    return missing;
}
} // namespace

QStringList missingForEInvoice(const EInvoice &invoice)
{
    return missingItems(invoice, Check::EInvoice);
}

QStringList missingMentions(const EInvoice &invoice)
{
    return missingItems(invoice, Check::Mentions);
}
