/*
 * Turns a stored invoice record into the electronic invoice's view of it and computes that view's
 * totals. Dates are read leniently: a blank or unparseable one becomes an invalid QDate rather
 * than an error, so that the checks can report it. Totals run each line through its VAT category
 * before the shared document totals, with the whole-invoice discount.
 */
#include "output/EInvoice.h"

#include "storage/Conversions.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QStringList>

namespace {
// Catching ConversionError here keeps one bad date from stopping the whole conversion.
QDate storedDate(const QString &text)
{
    if (trimmed(text).isEmpty())
        return {};
    try {
        return StringToDate(text).date();
    } catch (const ConversionError &) {
        return {};
    }
}

// Entries 0, 1 and 2 of documentNatures map to goods, services and mixed; any other text, empty
// included, is Unstated.
OperationNature natureOf(const QString &stored)
{
    if (stored == QLatin1String(documentNatures[0]))
        return OperationNature::Goods;
    if (stored == QLatin1String(documentNatures[2]))
        return OperationNature::Mixed;
    if (stored == QLatin1String(documentNatures[1]))
        return OperationNature::Services;
    return OperationNature::Unstated;
}
} // namespace

EInvoice eInvoiceOf(const InvoiceRecord &record)
{
    const Document &document = record.document;
    const Company &company = record.company;
    const Client &client = record.client;

    EInvoice invoice;
    invoice.seller = { company.nom, company.siren, company.siret, company.tva_intracommunautaire,
        company.adresse, company.email };
    QStringList legal;
    // Blank parts are skipped, so a form "SARL" with no registration gives "SARL" with no dangling
    // separator.
    for (const QString &part : { company.forme, company.immatriculation }) {
        if (!trimmed(part).isEmpty())
            legal << trimmed(part);
    }
    invoice.sellerLegalInformation = legal.join(QStringLiteral(" - "));
    invoice.sellerLegalForm = company.forme;
    // The buyer's SIRET is always left empty, and a blank country reads as "FR".
    invoice.buyer = { client.nom, client.siren, QString(), client.tva_intracommunautaire, client.adresse,
        client.email, trimmed(client.pays).isEmpty() ? QStringLiteral("FR") : trimmed(client.pays) };
    invoice.buyerIsProfessional = client.professionnel == 1;

    invoice.number = record.printedNumber();
    // Credit notes get 381, deposit invoices 386, every other type 380.
    invoice.typeCode = document.type_document == CreditNote ? 381
        : document.type_document == DepositInvoice          ? 386
                                                            : 380;
    // Credited invoices come first, then deposits, each in record order.
    for (const auto &references : { &record.credited, &record.deposits }) {
        for (const InvoiceRecord::Reference &reference : *references)
            invoice.precedingInvoices.push_back({ reference.numberText, storedDate(reference.date) });
    }
    invoice.depositCents = record.depositsCents();
    // A credit note has no due date: its terms say what becomes of it.
    for (const InvoiceRecord::Reference &credited : record.credited)
        invoice.paymentTerms = QStringLiteral("Avoir sur la facture n° %1, à déduire ou à rembourser")
                                   .arg(credited.numberText);
    invoice.issueDate = storedDate(document.date_);
    invoice.dueDate = storedDate(document.date_echeance);
    invoice.nature = natureOf(document.nature);
    invoice.penaltyText = company.penalites_retard;
    invoice.discountText = company.escompte;
    invoice.deliveryDate = storedDate(document.date_livraison);
    invoice.deliveryAddress = client.adresse_livraison;
    invoice.iban = company.iban;
    invoice.bic = company.bic;
    invoice.vatApplies = document.tva == 1;
    invoice.vatOnDebits = document.tva_debits == 1;
    invoice.paidCents = document.deja_paye;
    invoice.discount = { document.remise_pourcent, document.remise_montant };
    invoice.discountReason = document.remise_motif;

    // Lines keep the record's order, and its ordre field becomes the line id.
    for (const Line &line : record.lines) {
        invoice.lines.push_back({ line.ordre, line.reference, line.description, line.quantite_milliemes,
            line.unite, line.prix_unitaire, line.taux_tva, line.categorie_tva, line.remise });
    }
    return invoice;
}

const VatCategory &eInvoiceLineCategory(const EInvoice &invoice, const EInvoiceLine &line)
{
    return lineVatCategory(line.category, line.vatRate, invoice.vatApplies);
}

DocumentTotals eInvoiceTotals(const EInvoice &invoice)
{
    std::vector<AmountLine> amounts;
    amounts.reserve(invoice.lines.size());
    for (const EInvoiceLine &line : invoice.lines) {
        // The rate fed to the totals is the one the category actually charges, not always the
        // line's stored rate.
        const VatCategory &category = eInvoiceLineCategory(invoice, line);
        amounts.push_back(AmountLine { line.quantityMilli, line.unitPriceCents,
            chargedVatRate(category, line.vatRate), QLatin1String(category.key), line.discountRate });
    }
    return documentTotals(amounts, invoice.vatApplies, invoice.discount);
}
