#pragma once

#include "domain/Amounts.h"
#include "domain/Identifiers.h"
#include "domain/InvoiceRecord.h"
#include "domain/VatCategories.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <vector>

// Everything an electronic invoice states, gathered from the company, the
// client, the invoice and its lines. Texts are as Korvane stores them:
// multi-line texts keep their line breaks, identifiers may hold blanks.
// Amounts follow the units of domain/Amounts.h.

// The seller or the buyer.
struct EInvoiceParty {
    QString name;
    // 9 digits; blanks are ignored.
    QString siren;
    // 14 digits starting with the SIREN; blanks are ignored. Optional.
    QString siret;
    // Intra-community VAT number, e.g. "FR44732829320"; blanks are ignored.
    QString vatNumber;
    // Multi-line address, its last line (or the one before a last line
    // "France") the postcode and the city: "1 rue du Dôme\r\n67000 Strasbourg".
    QString address;
    QString email;
    // ISO 3166-1 alpha-2 code of the country the address is in.
    QString country = QStringLiteral("FR");
};

// What is sold, which decides the French billing framework of the invoice.
// Unstated is coded as services, and is a missing mention of the invoice.
enum class OperationNature { Goods, Services, Mixed, Unstated };

// A UN/ECE Recommendation 20 unit: C62 (pièce), HUR, DAY, LS, MTR, MTK, MTQ,
// KGM, LTR.
inline constexpr const char *eInvoiceUnits[]
    = { "C62", "HUR", "DAY", "LS", "MTR", "MTK", "MTQ", "KGM", "LTR" };

struct EInvoiceLine {
    // Identifies the line within the invoice; its order is a good choice.
    int id = 0;
    // The seller's reference of the item; optional.
    QString reference;
    // The item's name as printed; may span several lines.
    QString description;
    qint64 quantityMilli = 0;
    QString unitCode = QStringLiteral("C62");
    qint64 unitPriceCents = 0;
    int vatRate = defaultVatRate;
    // The line's VAT situation (VatCategories.h), as stored; empty reads as
    // standard, or zero-rated at 0 %.
    QString category {};
    int discountRate = 0; // hundredths of a percent
};

struct EInvoice {
    EInvoiceParty seller;
    // Legal form, share capital and RCS or RM registration, as printed;
    // optional.
    QString sellerLegalInformation;
    // The legal form alone ("SARL au capital de 8 000 €"), which every
    // printed invoice states.
    QString sellerLegalForm;
    EInvoiceParty buyer;
    // A professional buyer owes the 40 € recovery indemnity when late.
    bool buyerIsProfessional = true;

    // Letters, digits and "+-_/" only, at most 35 characters.
    QString number;
    // UNTDID 1001: 380 an invoice, 381 a credit note, 386 a deposit invoice.
    int typeCode = 380;
    // The invoices the document refers to: the one a credit note cancels,
    // the deposit invoices a final invoice deducts.
    struct Reference {
        QString number;
        QDate issueDate;
    };
    std::vector<Reference> precedingInvoices;
    // What the deposit invoices deducted came to, incl. VAT; it counts as
    // paid, and makes the invoice a final invoice after deposits.
    qint64 depositCents = 0;
    QDate issueDate;
    // At least one of the due date and the payment terms when something is
    // left to pay.
    QDate dueDate;
    QString paymentTerms;
    OperationNature nature = OperationNature::Services;

    QString penaltyText;
    QString discountText;

    // Both optional; a delivery address is a multi-line address as above.
    // Without a delivery date the goods or services count as delivered on
    // the issue date.
    QDate deliveryDate;
    QString deliveryAddress;

    // Optional; with an IBAN the invoice asks for a credit transfer.
    QString iban;
    QString bic;

    // Without VAT every line is exempt under the franchise of article 293 B.
    bool vatApplies = true;
    // VAT due on the invoice date rather than on payment.
    bool vatOnDebits = false;
    qint64 paidCents = 0;
    // A discount on the whole invoice, and its reason.
    DocumentDiscount discount;
    QString discountReason;

    std::vector<EInvoiceLine> lines;
};

// The VAT situation of the line in the invoice.
const VatCategory &eInvoiceLineCategory(const EInvoice &invoice, const EInvoiceLine &line);

// The invoice's totals, computed as the printed page computes them.
DocumentTotals eInvoiceTotals(const EInvoice &invoice);

// What the document's record states, in the terms of the electronic
// invoice: the record is read once, and this is a view of it, which the
// checks of EInvoiceCheck.h and the XML of FacturXml.h read. A date that is
// missing or not a date is left invalid.
EInvoice eInvoiceOf(const InvoiceRecord &record);
