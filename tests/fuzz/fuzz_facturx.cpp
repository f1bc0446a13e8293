// The Factur-X XML of an invoice with arbitrary texts.
//
// Input: one byte of settings (bits 0-1: how the texts are read, as UTF-8,
// Latin-1 or raw UTF-16, so that every control character and every lone
// surrogate can occur; bit 2: VAT applies; bit 3: professional buyer; bits
// 4-5: nature of the operation), then the texts separated by the byte 0xFF,
// in the order of `fields` below; missing ones are empty.
//
// Property: whatever the texts, the XML is well-formed, and each text that the
// invoice states as it is typed (names, notes, line name and reference,
// payment terms, invoice number) reads back exactly as typed less the
// characters that XML 1.0 forbids: nothing else dropped, added or changed,
// carriage returns and every markup character included.
#include "../support/XmlTexts.h"
#include "FuzzSupport.h"

#include "output/FacturXml.h"

#include <QMultiHash>

#include <array>

namespace {
enum Field {
    SellerName,
    SellerAddress,
    SellerEmail,
    SellerSiren,
    SellerLegal,
    BuyerName,
    BuyerAddress,
    BuyerEmail,
    Number,
    PaymentTerms,
    Penalty,
    Discount,
    DeliveryAddress,
    Iban,
    Reference,
    Description,
    Unit,
    FieldCount
};

// What XML 1.0 allows, decided by code point: the writer's own filter works
// on UTF-16 units and is checked against this.
QString allowedOnly(const QString &text)
{
    QString kept;
    for (qsizetype k = 0; k < text.size(); ++k) {
        char32_t c = text.at(k).unicode();
        qsizetype units = 1;
        if (text.at(k).isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(k), text.at(k + 1));
            units = 2;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed)
            kept += text.mid(k, units);
        k += units - 1;
    }
    return kept;
}

// Every text of the document by its path; fails on XML that is not well-formed.
QMultiHash<QString, QString> readBack(const QByteArray &bytes)
{
    QString error;
    const QMultiHash<QString, QString> texts = xmlTextsByPath(bytes, &error);
    FUZZ_CHECK(error.isEmpty(), error + QStringLiteral("\n") + QString::fromUtf8(bytes));
    return texts;
}

void expectOnce(const QMultiHash<QString, QString> &texts, const QString &path, const QString &typed)
{
    const QStringList found = texts.values(path);
    const QString expected = allowedOnly(typed);
    FUZZ_CHECK(found.size() == 1 && found.first() == expected,
        QStringLiteral("%1: expected [%2], found [%3]")
            .arg(path, expected, found.join(QStringLiteral("] ["))));
}

const QString agreement = QStringLiteral("SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/");
const QString product
    = QStringLiteral("SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/SpecifiedTradeProduct/");
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t settings = size > 0 ? data[0] : 0;
    std::array<QString, FieldCount> t;
    if (size > 1) {
        const QByteArrayList parts
            = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))
                  .split('\xff');
        for (int field = 0; field < FieldCount && field < parts.size(); ++field) {
            const QByteArray &part = parts.at(field);
            const QStringList readings
                = fuzz::texts(reinterpret_cast<const uint8_t *>(part.constData()), size_t(part.size()));
            t[size_t(field)] = readings.at((settings & 3) % readings.size());
        }
    }

    EInvoice invoice;
    invoice.vatApplies = settings & 4;
    invoice.buyerIsProfessional = settings & 8;
    invoice.nature = std::array { OperationNature::Goods, OperationNature::Services, OperationNature::Mixed,
        OperationNature::Mixed }[(settings >> 4) & 3];
    invoice.seller.name = t[SellerName];
    invoice.seller.address = t[SellerAddress];
    invoice.seller.email = t[SellerEmail];
    invoice.seller.siren = t[SellerSiren];
    invoice.sellerLegalInformation = t[SellerLegal];
    invoice.buyer.name = t[BuyerName];
    invoice.buyer.address = t[BuyerAddress];
    invoice.buyer.email = t[BuyerEmail];
    invoice.number = t[Number];
    invoice.issueDate = QDate(2027, 9, 15);
    invoice.paymentTerms = t[PaymentTerms];
    invoice.penaltyText = t[Penalty];
    invoice.discountText = t[Discount];
    invoice.deliveryAddress = t[DeliveryAddress];
    invoice.iban = t[Iban];
    EInvoiceLine line;
    line.id = 1;
    line.reference = t[Reference];
    line.description = t[Description];
    line.unitCode = t[Unit];
    line.quantityMilli = 1500;
    line.unitPriceCents = 1234;
    invoice.lines = { line };

    const QMultiHash<QString, QString> texts = readBack(facturXml(invoice));
    expectOnce(texts, agreement + QStringLiteral("SellerTradeParty/Name"), t[SellerName]);
    expectOnce(texts, agreement + QStringLiteral("BuyerTradeParty/Name"), t[BuyerName]);
    if (!t[SellerLegal].isEmpty())
        expectOnce(texts, agreement + QStringLiteral("SellerTradeParty/Description"), t[SellerLegal]);
    expectOnce(texts, QStringLiteral("ExchangedDocument/ID"), t[Number].trimmed());
    expectOnce(texts, product + QStringLiteral("Name"), t[Description]);
    if (!t[Reference].trimmed().isEmpty())
        expectOnce(texts, product + QStringLiteral("SellerAssignedID"), t[Reference]);
    if (!t[PaymentTerms].trimmed().isEmpty())
        expectOnce(texts,
            QStringLiteral(
                "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms/"
                "Description"),
            t[PaymentTerms]);
    const QStringList notes = texts.values(QStringLiteral("ExchangedDocument/IncludedNote/Content"));
    // Values come back newest first: AAB, PMT, PMD.
    FUZZ_CHECK(notes.size() == 3 && notes.at(2) == allowedOnly(t[Penalty])
            && notes.at(0) == allowedOnly(t[Discount]),
        notes.join(QStringLiteral(" | ")));
    return 0;
}
