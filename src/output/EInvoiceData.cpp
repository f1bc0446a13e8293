/*
 * Turns one stored invoice into an EInvoice. The document row is read first, since it names the
 * company and client that become the seller and the buyer, and then its lines are read in stored
 * order. Only these are set here: identity fields, number, date, VAT flag, amount paid, and each
 * line's text, quantity and price.
 */
#include "output/EInvoiceData.h"

#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Documents.h"
#include "storage/Lines.h"

namespace {
QDate storedDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}
} // namespace

EInvoice readEInvoice(Database &db, qint64 id_facture_devis)
{
    const Document document = readDocument(db, id_facture_devis);
    const Company company = readCompany(db, document.entreprise);
    const Client client = readClient(db, document.client);

    EInvoice invoice;
    invoice.seller.name = company.nom;
    invoice.seller.siren = company.siren;
    invoice.seller.siret = company.siret;
    invoice.seller.address = company.adresse;
    invoice.seller.email = company.email;
    invoice.sellerLegalInformation = company.forme;

    invoice.buyer.name = client.nom;
    invoice.buyer.address = client.adresse;

    invoice.number = QString::number(document.numero);
    invoice.issueDate = storedDate(document.date_);
    invoice.vatApplies = document.tva == 1;
    invoice.paidCents = document.deja_paye;

    for (const Line &line : readLines(db, id_facture_devis)) {
        EInvoiceLine item;
        // Ids follow the stored order from 1, so the third line read gets 3.
        item.id = int(invoice.lines.size()) + 1;
        item.reference = line.reference;
        item.description = line.description;
        // Stored quantities are whole units; multiplying by 1000 gives thousandths, so 2 becomes
        // 2000.
        item.quantityMilli = qint64(line.quantite) * 1000;
        item.unitPriceCents = line.prix_unitaire;
        invoice.lines.push_back(item);
    }
    return invoice;
}
