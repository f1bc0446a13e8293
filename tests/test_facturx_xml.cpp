// The Factur-X XML: every invoice of a table passes the EN 16931 schema and
// the three official rule sets, states the amounts of the printed page and
// keeps its texts; the address splitter and the list of what is missing.
//
// The rule sets run in Saxon, whose start costs seconds: the whole table is
// written and checked once, in initTestCase, one Java process per rule set,
// and each row then reads its own verdicts.
#include "RuleReport.h"
#include "XmlTexts.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXml.h"
#include "output/PostalAddress.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {
// The schema sits under en16931/ and the compiled rule sets sit under schematron/ below this
// folder. KORVANE_SOURCE_DIR must expand to a string literal, because it is pasted straight in
// front of the path.
const QString rulesFolder = QStringLiteral(KORVANE_SOURCE_DIR "/tests/facturx");
// A fixed install path. initTestCase fails the whole test case when the jar is not there, so no
// row runs against a partial setup.
const QString saxonJar = QStringLiteral("/usr/share/java/Saxon-HE.jar");
// Each name serves three purposes: it is the stylesheet under schematron/, the folder under the
// temporary directory that gets that set's reports, and the prefix of every failure line it adds.
// Renaming one here therefore renames all three.
const QStringList ruleSets = { QStringLiteral("FACTUR-X_EN16931.xslt"),
    QStringLiteral("EN16931-CII-validation.xslt"), QStringLiteral("BR-FR-Flux2-Schematron-CII.xslt") };

// Builds one invoice line. The reference is derived from the id, so id 3 gives "REF-3". Quantity
// is in thousandths and price in cents: 3000 and 3333 are printed as 3 × 33,33. By default the
// rate is 2000, which the XML states as 20.00, and the unit is C62. The category stays at its
// default unless the caller sets it.
EInvoiceLine line(int id, const QString &description, qint64 quantityMilli, qint64 unitPriceCents,
    int vatRate = 2000, const QString &unit = QStringLiteral("C62"))
{
    EInvoiceLine l;
    l.id = id;
    l.reference = QStringLiteral("REF-%1").arg(id);
    l.description = description;
    l.quantityMilli = quantityMilli;
    l.unitCode = unit;
    l.unitPriceCents = unitPriceCents;
    l.vatRate = vatRate;
    return l;
}

// A complete invoice from a joiner to a professional client, one line at
// 20 %, payable at a due date.
EInvoice baseInvoice()
{
    EInvoice invoice;
    invoice.seller.name = QStringLiteral("Menuiserie Kléber");
    invoice.seller.siren = QStringLiteral("732 829 320");
    invoice.seller.siret = QStringLiteral("732 829 320 00074");
    invoice.seller.vatNumber = QStringLiteral("FR 44 732829320");
    // The CR LF pair between street and town makes every row also run through the address
    // splitter, which has to find postcode 67000 and the town on the second line.
    invoice.seller.address = QStringLiteral("12 rue du Dôme\r\n67000 Strasbourg");
    invoice.seller.email = QStringLiteral("contact@menuiserie-kleber.fr");
    invoice.sellerLegalInformation
        = QStringLiteral("SARL au capital de 10 000 € - RCS Strasbourg 732 829 320");
    invoice.buyer.name = QStringLiteral("Boulangerie Martin");
    invoice.buyer.siren = QStringLiteral("552100554");
    invoice.buyer.vatNumber = QStringLiteral("FR96552100554");
    // A leading line before the street and a trailing country line. By the splitter rows, the
    // country line is dropped, while the other lines are kept as address lines.
    invoice.buyer.address
        = QStringLiteral("Zone artisanale\r\n3 allée des Tilleuls\r\n68100 Mulhouse\r\nFRANCE");
    invoice.buyer.email = QStringLiteral("compta@boulangerie-martin.fr");
    invoice.number = QStringLiteral("F2027-0042");
    invoice.issueDate = QDate(2027, 9, 15);
    invoice.dueDate = QDate(2027, 10, 15);
    invoice.nature = OperationNature::Services;
    invoice.penaltyText = QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal");
    invoice.discountText = QStringLiteral("Pas d'escompte pour paiement anticipé");
    // One line of 3 × 33,33 € at 20 %: 99,99 € net and 20,00 € VAT, as the "one rate" amounts row
    // shows.
    invoice.lines = { line(1, QStringLiteral("Pose de parquet"), 3000, 3333) };
    return invoice;
}

// The total including VAT, from the same eInvoiceTotals the XML amounts come from. For baseInvoice
// it is 11999 cents, which is why some rows set paidCents to 11999 to leave nothing due.
qint64 gross(const EInvoice &invoice)
{
    return eInvoiceTotals(invoice).grossCents;
}

// Takes the invoice by value, so the caller's copy stays untouched. Every line gets the category
// and a zero rate together; the "company VAT number, export" fault pairs them by hand in the same
// way.
EInvoice withCategory(EInvoice invoice, const QString &category)
{
    for (EInvoiceLine &l : invoice.lines) {
        l.category = category;
        l.vatRate = 0;
    }
    return invoice;
}

// A business client of another country, without SIREN.
void foreignBuyer(EInvoice &invoice, const QString &country, const QString &vatNumber, const QString &address)
{
    // The SIREN is cleared because a foreign client has none to state. codesEachVatSituation
    // checks that the XML then has no legal organisation ID for the buyer. An empty vatNumber is
    // allowed here, as the Swiss and US clients show.
    invoice.buyer.country = country;
    invoice.buyer.siren.clear();
    invoice.buyer.vatNumber = vatNumber;
    invoice.buyer.address = address;
}

// Each VAT situation in an invoice the rules accept, with what its XML codes:
// the category, exemption code and reason of its breakdown and the client's
// country.
struct Situation {
    // The row name, used both as the QtTest row tag and as the name of the matching invoiceTable
    // row.
    QString name;
    EInvoice invoice;
    // The expected CategoryCode of each header VAT breakdown, in the order the XML lists them. Two
    // breakdowns of the same category repeat it, as "S", "S" does for two rates.
    QStringList categories;
    // Looked up among all ExemptionReasonCode values of the breakdowns. It is empty when the
    // situation has no exemption to state.
    QString exemptionCode;
    QString exemptionReason;
    // The CountryID expected in the buyer's postal address. Any value other than "FR" also means
    // that no buyer SIREN is expected.
    QString buyerCountry;
};

// Built anew on each call, so every caller gets its own invoices. The position of each row
// matters: statesTheDiscounts reads the row at index 8. Inserting or moving a row before the
// discount row changes which invoice it tests.
std::vector<Situation> situationTable()
{
    std::vector<Situation> table;
    // Shared by the two German clients. foreignBuyer replaces the base address with it so that the
    // buyer address has a postcode and town.
    const QString berlin = QStringLiteral("Friedrichstraße 10\r\n10117 Berlin");

    EInvoice franchise = baseInvoice();
    // With VAT not applying and no seller VAT number, the single breakdown must be coded E with
    // the franchise reason. The seller is then registered for tax by its SIREN digits, which
    // codesEachVatSituation checks.
    franchise.vatApplies = false;
    franchise.seller.vatNumber.clear();
    table.push_back({ QStringLiteral("franchise company without a VAT number"), franchise, { "E" },
        "VATEX-FR-FRANCHISE", "TVA non applicable, art. 293 B du CGI", "FR" });

    EInvoice zero = baseInvoice();
    zero.lines.push_back(line(2, QStringLiteral("Fourniture à taux zéro"), 1000, 5000, 0));
    // A 0 % line needs an explicit category "Z". This yields a second breakdown beside the
    // standard one, and neither of them carries an exemption.
    zero.lines.back().category = QStringLiteral("Z");
    table.push_back({ QStringLiteral("standard and zero rate"), zero, { "S", "Z" }, "", "", "FR" });

    EInvoice exempt = baseInvoice();
    exempt.lines.push_back(line(2, QStringLiteral("Formation professionnelle"), 7000, 4500, 0));
    // The model's category "E-261-4" and the XML's CategoryCode "E" differ. The article suffix
    // appears instead as the exemption code VATEX-FR-CGI261-4 and its reason.
    exempt.lines.back().category = QStringLiteral("E-261-4");
    table.push_back({ QStringLiteral("standard and exempt (261-4)"), exempt, { "S", "E" },
        "VATEX-FR-CGI261-4", "Exonération de TVA, article 261-4 du CGI", "FR" });

    EInvoice reverse = withCategory(baseInvoice(), QStringLiteral("AE"));
    foreignBuyer(reverse, QStringLiteral("DE"), QStringLiteral("DE123456789"), berlin);
    table.push_back({ QStringLiteral("German business, reverse charge"), reverse, { "AE" }, "VATEX-EU-AE",
        "Autoliquidation", "DE" });

    // The same AE coding as for the German client, but the buyer keeps its French country and
    // SIREN. codesEachVatSituation therefore expects a buyer legal organisation ID here.
    EInvoice frenchReverse = withCategory(baseInvoice(), QStringLiteral("AE"));
    table.push_back({ QStringLiteral("French subcontractor, reverse charge"), frenchReverse, { "AE" },
        "VATEX-EU-AE", "Autoliquidation", "FR" });

    // "K-B" and "K-S" both come out as CategoryCode "K" with VATEX-EU-IC. They differ only in the
    // exemption reason text the XML states.
    EInvoice goods = withCategory(baseInvoice(), QStringLiteral("K-B"));
    goods.nature = OperationNature::Goods;
    foreignBuyer(goods, QStringLiteral("BE"), QStringLiteral("BE0123456749"),
        QStringLiteral("Rue de la Loi 16\r\n1000 Bruxelles"));
    table.push_back({ QStringLiteral("intra-EU goods to Belgium"), goods, { "K" }, "VATEX-EU-IC",
        "Exonération de TVA, article 262 ter I du CGI", "BE" });

    EInvoice services = withCategory(baseInvoice(), QStringLiteral("K-S"));
    // This VAT number contains blanks; it must still pass missingForEInvoice, which
    // codesEachVatSituation checks first.
    foreignBuyer(services, QStringLiteral("DE"), QStringLiteral("DE 123 456 789"), berlin);
    table.push_back({ QStringLiteral("intra-EU services to Germany"), services, { "K" }, "VATEX-EU-IC",
        "Autoliquidation — article 283-2 du CGI", "DE" });

    // The trailing underscore is needed because export is a reserved word in C++.
    EInvoice export_ = withCategory(baseInvoice(), QStringLiteral("G"));
    export_.nature = OperationNature::Goods;
    // A client outside the EU with no VAT number: the row must still pass the schema and all three
    // rule sets.
    foreignBuyer(export_, QStringLiteral("CH"), QString(), QStringLiteral("Bahnhofstrasse 1\r\n8001 Zürich"));
    table.push_back({ QStringLiteral("export to Switzerland"), export_, { "G" }, "VATEX-EU-G",
        "Exonération de TVA, article 262 I du CGI", "CH" });

    EInvoice discounts = baseInvoice();
    // 12000 thousandths of a metre at 8,50 € and 10 %: 102,00 € before the line's own discount.
    discounts.lines.push_back(line(2, QStringLiteral("Plinthes"), 12000, 850, 1000, QStringLiteral("MTR")));
    // 1250 is 12,5 % of 102,00, which is 12,75 off the line. statesTheDiscounts finds exactly that
    // as the line allowance amount.
    discounts.lines.back().discountRate = 1250;
    // The first field is the invoice-wide rate, which the XML states as CalculationPercent 5.00 on
    // each breakdown's allowance.
    discounts.discount = { 500, 0 };
    discounts.discountReason = QStringLiteral("Client fidèle");
    // Both breakdowns are S because the 20 % and 10 % lines are both standard rated.
    table.push_back({ QStringLiteral("discounts: a line's and the invoice's rate"), discounts, { "S", "S" },
        "", "", "FR" });

    EInvoice amountOff = baseInvoice();
    amountOff.lines.push_back(line(2, QStringLiteral("Rénovation"), 1000, 10001, 550));
    // Here the second field is set instead of the first. The discount is then a fixed amount that
    // has to be shared across the 20 % and 5,5 % breakdowns, instead of a rate applied to each.
    amountOff.discount = { 0, 1001 };
    table.push_back(
        { QStringLiteral("discount amount over two rates"), amountOff, { "S", "S" }, "", "", "FR" });
    return table;
}

struct Case {
    QString name;
    EInvoice invoice;
};

// Every row must lack nothing, which initTestCase verifies before writing it, and must pass the
// schema and all three rule sets. The position of a row in this vector is its file number, so row
// k is written as case-k.xml.
std::vector<Case> invoiceTable()
{
    std::vector<Case> table;
    table.push_back({ QStringLiteral("one rate"), baseInvoice() });

    EInvoice mixed = baseInvoice();
    mixed.nature = OperationNature::Goods;
    // Four different unit codes over three rates. The 0,99 € line at 10 % gives a VAT amount under
    // one cent per unit, which tests the rounding.
    mixed.lines = { line(1, QStringLiteral("Lames de chêne"), 12750, 4590, 2000, QStringLiteral("MTK")),
        line(2, QStringLiteral("Rénovation énergétique"), 2500, 3333, 550, QStringLiteral("HUR")),
        line(3, QStringLiteral("Travaux d'entretien"), 1000, 99, 1000, QStringLiteral("LS")),
        line(4, QStringLiteral("Vernis"), 2000, 1599, 2000, QStringLiteral("LTR")) };
    table.push_back({ QStringLiteral("mixed 20, 10 and 5,5 %"), mixed });

    EInvoice everyRate = baseInvoice();
    everyRate.nature = OperationNature::Mixed;
    // Covers a 2,1 % rate, a 0 % line without a category, a negative unit price, a negative
    // quantity, and a quantity of 1 thousandth (0,001 kg at 9,99 €). All of them must still
    // produce totals that the rule sets accept.
    everyRate.lines = { line(1, QStringLiteral("Livre technique"), 1000, 4200, 550),
        line(2, QStringLiteral("Journal professionnel"), 3000, 120, 210, QStringLiteral("C62")),
        line(3, QStringLiteral("Fourniture exonérée"), 1000, 1000, 0),
        line(4, QStringLiteral("Déplacement"), 1500, 5000, 2000, QStringLiteral("DAY")),
        line(5, QStringLiteral("Remise commerciale"), 1000, -1500, 2000),
        line(6, QStringLiteral("Bois rendu"), -2000, 800, 2000, QStringLiteral("MTQ")),
        line(7, QStringLiteral("Chevilles"), 1, 999, 2000, QStringLiteral("KGM")),
        line(8, QStringLiteral("Plinthe"), 4250, 350, 2000, QStringLiteral("MTR")) };
    table.push_back({ QStringLiteral("every rate, negative lines"), everyRate });

    EInvoice franchise = baseInvoice();
    franchise.vatApplies = false;
    // A 10 % line on an invoice without VAT. The "any rate without VAT" row shows that rates are
    // not checked when VAT does not apply.
    franchise.lines.push_back(line(2, QStringLiteral("Conseil"), 1500, 6000, 1000, QStringLiteral("HUR")));
    table.push_back({ QStringLiteral("VAT not applicable (293 B)"), franchise });

    EInvoice partPaid = baseInvoice();
    partPaid.paidCents = 3000;
    table.push_back({ QStringLiteral("paid in part"), partPaid });

    EInvoice fullyPaid = baseInvoice();
    fullyPaid.dueDate = QDate();
    // Set after the lines are final, so the paid amount matches this invoice's gross. Nothing is
    // then left to pay, which is what allows the empty due date.
    fullyPaid.paidCents = gross(fullyPaid);
    table.push_back({ QStringLiteral("paid in full, no due date"), fullyPaid });

    EInvoice privateClient = baseInvoice();
    privateClient.buyerIsProfessional = false;
    privateClient.buyer.name = QStringLiteral("Mme Odile Weber");
    privateClient.buyer.siren.clear();
    privateClient.buyer.vatNumber.clear();
    // A bare LF as line break, and a due date replaced by payment terms. Without the terms, the
    // due date item would be reported as missing.
    privateClient.buyer.address = QStringLiteral("5 place Kléber\n67000 Strasbourg");
    privateClient.buyer.email = QStringLiteral("odile.weber@example.fr");
    privateClient.dueDate = QDate();
    privateClient.paymentTerms = QStringLiteral("Paiement à réception");
    table.push_back({ QStringLiteral("private client, payment terms"), privateClient });

    EInvoice goods = baseInvoice();
    goods.nature = OperationNature::Goods;
    // The delivery date comes before the issue date. The delivery address has to split into
    // postcode and town, or the "delivery address" item would appear.
    goods.deliveryDate = QDate(2027, 9, 10);
    goods.deliveryAddress = QStringLiteral("Chantier Martin\r\n8 rue des Vosges\r\n68200 Mulhouse");
    goods.buyer.siret = QStringLiteral("55210055400013");
    goods.lines = { line(1, QStringLiteral("Escalier en hêtre"), 1000, 245000, 2000) };
    table.push_back({ QStringLiteral("goods, delivery date and address"), goods });

    EInvoice services = baseInvoice();
    services.vatOnDebits = true;
    // The IBAN keeps its blanks here; the row checks only that schema and rules accept the XML
    // written from it.
    services.iban = QStringLiteral("FR76 3000 6000 0112 3456 7890 189");
    services.bic = QStringLiteral("AGRIFRPP");
    table.push_back({ QStringLiteral("services, VAT on debits, transfer"), services });

    EInvoice mixedNature = baseInvoice();
    mixedNature.nature = OperationNature::Mixed;
    mixedNature.lines.push_back(line(2, QStringLiteral("Lasure"), 2000, 2490, 2000, QStringLiteral("LTR")));
    table.push_back({ QStringLiteral("mixed nature"), mixedNature });

    EInvoice marked = baseInvoice();
    marked.seller.name = QStringLiteral("Dupont & Fils <Ébénisterie>");
    marked.buyer.name = QStringLiteral("Café « L'Étoile » & Cie");
    // The angle brackets and ampersand in the names and address, and the empty line in the
    // address, must all come out as well-formed XML that the schema accepts.
    marked.buyer.address
        = QStringLiteral("Bâtiment <B> & C\r\n2 rue de l'Hôpital\r\n\r\n67000 Strasbourg Cedex");
    marked.lines = { line(1,
        QStringLiteral("Table \"Ø 120\" en noyer & érable < 3 cm\r\nfinition huilée\r\n— ponçage"), 1000,
        89000, 2000) };
    // The reference also carries markup characters, so escaping is exercised in the line's own
    // identifier as well as in free text.
    marked.lines[0].reference = QStringLiteral("T&<1>");
    marked.penaltyText = QStringLiteral("Pénalités : 3 × taux légal\r\n(art. L441-10 < C. com.)");
    table.push_back({ QStringLiteral("accents, markup characters and line breaks"), marked });

    // Each VAT situation is also written and run through the schema and the rule sets here.
    // codesEachVatSituation checks only the XML codes, not the rules.
    for (const Situation &situation : situationTable())
        table.push_back({ situation.name, situation.invoice });

    EInvoice many = baseInvoice();
    many.lines.clear();
    for (int k = 1; k <= 200; ++k)
        many.lines.push_back(line(k, QStringLiteral("Article n° %1").arg(k), 250 * k, 1000 + 37 * k,
            vatRates[k % 4], QLatin1String(eInvoiceUnits[k % std::size(eInvoiceUnits)])));
    table.push_back({ QStringLiteral("200 lines"), many });

    EInvoice creditNote = baseInvoice();
    creditNote.number = QStringLiteral("AV-2027-0001");
    // Type code 381, with the preceding invoice's number and issue date stated, and payment terms
    // in place of the cleared due date.
    creditNote.typeCode = 381;
    creditNote.dueDate = QDate();
    creditNote.paymentTerms = QStringLiteral("Avoir sur la facture n° F2027-0042, à déduire ou à rembourser");
    creditNote.precedingInvoices = { { QStringLiteral("F2027-0042"), QDate(2027, 9, 15) } };
    table.push_back({ QStringLiteral("credit note of an invoice"), creditNote });

    EInvoice deposit = baseInvoice();
    // Type code 386. The single lump-sum line uses unit LS instead of C62.
    deposit.typeCode = 386;
    deposit.lines = { line(1, QStringLiteral("Acompte sur le devis n° 12 du 01/09/2027"), 1000, 30000) };
    deposit.lines[0].unitCode = QStringLiteral("LS");
    table.push_back({ QStringLiteral("deposit invoice"), deposit });

    // 1 000 € excl. VAT at 20 %, after two deposit invoices of 240 € and
    // 120 € incl. VAT and 100 € paid.
    EInvoice final = baseInvoice();
    final.lines = { line(1, QStringLiteral("Escalier en chêne"), 1000, 100000) };
    final.precedingInvoices = { { QStringLiteral("F2027-0030"), QDate(2027, 8, 1) },
        { QStringLiteral("F2027-0036"), QDate(2027, 8, 20) } };
    // 240 + 120 = 360 € of deposits. With the 100 € paid, the XML states 460,00 prepaid and 740,00
    // due out of 1200,00, as the matching amounts row checks.
    final.depositCents = 36000;
    final.paidCents = 10000;
    table.push_back({ QStringLiteral("final invoice after deposits"), final });
    return table;
}

// Invoices that lack one item each, with the item missingForEInvoice names
// and a part of the verdict of the rule that refuses the XML: the list of
// what is missing asks for nothing the rules do not need. The one exception,
// the due date or payment terms of what is left to pay (EN 16931 BR-CO-25,
// and French law), is not among the compiled rules.
struct Fault {
    // Used as the QtTest row tag, and written as fault-k.xml at the row's position.
    QString name;
    EInvoice invoice;
    // The single item that missingForEInvoice must return for this invoice: the whole list must
    // equal exactly this one string.
    QString missing;
    // A substring searched for in every verdict line of the file. It can therefore match the
    // schema line as well as a rule set's failed assertion, since both go into the same list.
    QString rule;
};

// Each row starts from a fresh baseInvoice and applies one change. These invoices are written and
// checked in initTestCase like the cases, but are not required to lack nothing there;
// rulesRefuseWhatIsMissing compares their list instead.
std::vector<Fault> faultTable()
{
    std::vector<Fault> table;
    auto add = [&table](const char *name, const std::function<void(EInvoice &)> &change, const char *missing,
                   const char *rule) {
        EInvoice invoice = baseInvoice();
        change(invoice);
        table.push_back(
            { QString::fromUtf8(name), invoice, QString::fromUtf8(missing), QString::fromUtf8(rule) });
    };
    add(
        "company SIREN",
        [](EInvoice &i) {
            // The SIRET is cleared too; otherwise the remaining SIRET would be checked against an
            // empty SIREN and could add a second item.
            i.seller.siren.clear();
            i.seller.siret.clear();
        },
        "le SIREN de l'entreprise (9 chiffres)", "BR-FR-10");
    add(
        "company SIRET", [](EInvoice &i) { i.seller.siret = QStringLiteral("55210055400013"); },
        "le SIRET de l'entreprise (14 chiffres commençant par le SIREN)", "BR-FR-09");
    add(
        "company VAT number", [](EInvoice &i) { i.seller.vatNumber.clear(); },
        "le numéro de TVA intracommunautaire de l'entreprise", "BR-S-02");
    add(
        "company VAT number, export",
        [](EInvoice &i) {
            i.seller.vatNumber.clear();
            // With the G category the seller VAT number is needed for a different rule than in the
            // standard case, so a second rule identifier is expected.
            i.lines[0].category = QStringLiteral("G");
            i.lines[0].vatRate = 0;
        },
        "le numéro de TVA intracommunautaire de l'entreprise", "BR-G-02");
    add(
        "client VAT number, intra-EU supply",
        [](EInvoice &i) {
            i.lines[0].category = QStringLiteral("K-B");
            i.lines[0].vatRate = 0;
            i.buyer.vatNumber.clear();
        },
        "le numéro de TVA intracommunautaire du client", "BR-IC-02");
    add(
        "company e-mail", [](EInvoice &i) { i.seller.email.clear(); }, "l'adresse e-mail de l'entreprise",
        "BR-FR-13");
    add(
        "client e-mail", [](EInvoice &i) { i.buyer.email.clear(); }, "l'adresse e-mail du client",
        "BR-FR-12");
    add(
        "client SIREN", [](EInvoice &i) { i.buyer.siren = QStringLiteral("5521"); },
        "le SIREN du client (9 chiffres)", "BR-FR-32");
    add(
        "invoice number", [](EInvoice &i) { i.number = QStringLiteral("F 12"); },
        "un numéro de facture d'au plus 35 lettres, chiffres ou signes + - _ /", "BR-FR-02");
    add(
        "due date before issue", [](EInvoice &i) { i.dueDate = QDate(2027, 9, 1); },
        "une date d'échéance qui ne précède pas la date de la facture", "BR-FR-CO-07");
    add(
        "line name", [](EInvoice &i) { i.lines[0].description.clear(); }, "la désignation de la ligne 1",
        "BR-25");
    add(
        "line unit", [](EInvoice &i) { i.lines[0].unitCode = QStringLiteral("pièce"); },
        "l'unité de la ligne 1", "unitCode");
    add(
        "line rate", [](EInvoice &i) { i.lines[0].vatRate = 1900; }, "le taux de TVA de la ligne 1",
        "BR-FR-16");
    add(
        "issue date",
        [](EInvoice &i) {
            // The date must be from 2000 on. The due date is cleared and the gross paid in full,
            // so that no due-date item joins the list and it stays at exactly one entry.
            i.issueDate = QDate(1999, 12, 1);
            i.dueDate = QDate();
            i.paidCents = 11999;
        },
        "la date de la facture", "BR-FR-03");
    return table;
}

// Runs a program to its end; its output on failure.
QString run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    // Error output is merged into standard output, so a failing xmllint or java reports why in the
    // single returned text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 300000 ms, that is five minutes, for a whole Saxon run over the folder. It
    // returns false both on timeout and when the program fails to start, and both cases give exit
    // code -1.
    if (!process.waitForFinished(300000)) {
        *exitCode = -1;
        return QStringLiteral("%1 did not run: %2").arg(program, process.errorString());
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// QMultiHash returns a key's values newest first. Reversing them gives the order they were
// inserted, which is the order the tests' expected lists follow: first note first, first breakdown
// first.
QStringList values(const QMultiHash<QString, QString> &texts, const QString &path)
{
    QStringList found = texts.values(path);
    std::reverse(found.begin(), found.end());
    return found;
}

// Paths in the texts hash begin below the root element, so none of these constants names it. The
// trailing slash lets a child element name be appended directly.
const QString summation = QStringLiteral("SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
                                         "SpecifiedTradeSettlementHeaderMonetarySummation/");
const QString breakdown
    = QStringLiteral("SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/ApplicableTradeTax/");
const QString notes = QStringLiteral("ExchangedDocument/IncludedNote/");

// The same k indexes cases both here and in passesSchemaAndRules_data. Only this naming ties a row
// to its verdicts in failures.
QString caseFile(size_t k)
{
    return QStringLiteral("case-%1.xml").arg(k);
}

QString faultFile(size_t k)
{
    return QStringLiteral("fault-%1.xml").arg(k);
}

using Change = std::function<void(EInvoice &)>;
} // namespace

// Both declarations are needed so that QTest data columns can hold an EInvoice and a Change.
Q_DECLARE_METATYPE(EInvoice)
Q_DECLARE_METATYPE(Change)

class TestFacturXml : public QObject {
    Q_OBJECT

private:
    // Removed together with the test object. It holds invoices/ with every written file, plus one
    // report folder per rule set.
    QTemporaryDir folder;
    // Built once, when the object is constructed. initTestCase and the _data functions therefore
    // see the same rows in the same order, and the file numbers stay valid between them.
    const std::vector<Case> cases = invoiceTable();
    const std::vector<Fault> faults = faultTable();
    // The verdicts of the schema and of each rule set, by file name.
    QHash<QString, QStringList> failures;

    void writeAndCheckSchema(const QString &fileName, const EInvoice &invoice);

private slots:
    void initTestCase();
    void passesSchemaAndRules_data();
    void passesSchemaAndRules();
    void statesThePageAmounts_data();
    void statesThePageAmounts();
    void writesTheFrenchMentions();
    void keepsTextsAndDropsForbiddenCharacters();
    void rulesRefuseWhatIsMissing_data();
    void rulesRefuseWhatIsMissing();
    void splitsAddresses_data();
    void splitsAddresses();
    void completeInvoiceLacksNothing();
    void namesWhatIsMissing_data();
    void namesWhatIsMissing();
    void codesEachVatSituation_data();
    void codesEachVatSituation();
    void statesTheDiscounts();
    void mentionsNameTheNature();
};

void TestFacturXml::writeAndCheckSchema(const QString &fileName, const EInvoice &invoice)
{
    // Every file goes into the single invoices/ folder, because Saxon is later run once per rule
    // set over that whole folder.
    const QString path = folder.filePath(QStringLiteral("invoices/") + fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(facturXml(invoice));
    file.close();
    // Creates the entry with an empty list. A file that passes the schema is still visited by the
    // rule-set loop, which iterates only over existing keys.
    failures[fileName];
    int exitCode = 0;
    // --noout prints nothing for a valid file. A non-zero exit signals a schema error, with the
    // messages in the merged output.
    const QString output = run(QStringLiteral("xmllint"),
        { QStringLiteral("--noout"), QStringLiteral("--schema"),
            rulesFolder + QStringLiteral("/en16931/Factur-X_EN16931.xsd"), path },
        &exitCode);
    if (exitCode != 0)
        failures[fileName] << QStringLiteral("schema: ") + output;
}

// Runs in a fixed order: tools are checked, every case and fault file is written and checked
// against the schema, then one Java process per rule set transforms the whole folder. Each report
// keeps its input's file name, so failedAssertions can read it by the same key. A failure here
// stops every test function of this class.
void TestFacturXml::initTestCase()
{
    QVERIFY(folder.isValid());
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()
        || !QFile::exists(saxonJar))
        QFAIL("xmllint, java or Saxon-HE is missing: run scripts/install-deps.sh");

    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("invoices"))));
    // Each case must lack nothing before it is written. The QVERIFY2 names the row and the missing
    // items, and ends initTestCase at the first such row.
    for (size_t k = 0; k < cases.size(); ++k) {
        const QStringList missing = missingForEInvoice(cases[k].invoice);
        QVERIFY2(missing.isEmpty(), qPrintable(cases[k].name + QStringLiteral(": ") + missing.join(", ")));
        writeAndCheckSchema(caseFile(k), cases[k].invoice);
    }
    // Faults are written without checking what is missing: their list is expected to hold one
    // item.
    for (size_t k = 0; k < faults.size(); ++k)
        writeAndCheckSchema(faultFile(k), faults[k].invoice);

    for (const QString &ruleSet : ruleSets) {
        const QString reports = folder.filePath(ruleSet);
        QVERIFY(QDir().mkpath(reports));
        int exitCode = 0;
        // -s: names a folder, so Saxon transforms every file in it in a single start. This is far
        // cheaper than one Java process per invoice.
        const QString output = run(java,
            { QStringLiteral("-cp"), saxonJar, QStringLiteral("net.sf.saxon.Transform"),
                QStringLiteral("-s:") + folder.filePath(QStringLiteral("invoices")),
                QStringLiteral("-o:") + reports,
                QStringLiteral("-xsl:") + rulesFolder + QStringLiteral("/schematron/") + ruleSet },
            &exitCode);
        // A non-zero exit means the transform itself failed. Failed rules are not read from the
        // exit code but from the reports below.
        QVERIFY2(exitCode == 0, qPrintable(ruleSet + QStringLiteral(": ") + output));
        // Appends to the schema verdict of each file, so one list holds every refusal of that file
        // from all sources.
        for (auto it = failures.begin(); it != failures.end(); ++it)
            for (const QString &failure : failedAssertions(reports + QLatin1Char('/') + it.key()))
                it.value() << ruleSet + QStringLiteral(": ") + failure;
    }
}

void TestFacturXml::passesSchemaAndRules_data()
{
    QTest::addColumn<QString>("file");
    for (size_t k = 0; k < cases.size(); ++k)
        QTest::newRow(qPrintable(cases[k].name)) << caseFile(k);
}

void TestFacturXml::passesSchemaAndRules()
{
    QFETCH(QString, file);
    // Fails if the file was never written, not only if it was refused.
    QVERIFY(failures.contains(file));
    QVERIFY2(failures.value(file).isEmpty(), qPrintable(failures.value(file).join(QLatin1Char('\n'))));
}

void TestFacturXml::rulesRefuseWhatIsMissing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<EInvoice>("invoice");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("rule");
    for (size_t k = 0; k < faults.size(); ++k)
        QTest::newRow(qPrintable(faults[k].name))
            << faultFile(k) << faults[k].invoice << faults[k].missing << faults[k].rule;
}

void TestFacturXml::rulesRefuseWhatIsMissing()
{
    QFETCH(QString, file);
    QFETCH(EInvoice, invoice);
    QFETCH(QString, missing);
    QFETCH(QString, rule);
    // The list of what is missing must be exactly this one item, with nothing more. At least one
    // verdict line of the same invoice must then name the rule, so the list and the rules agree on
    // that invoice.
    QCOMPARE(missingForEInvoice(invoice), QStringList { missing });
    const QStringList refused = failures.value(file);
    QVERIFY2(
        std::any_of(refused.begin(), refused.end(), [&rule](const QString &f) { return f.contains(rule); }),
        qPrintable(QStringLiteral("%1 not among:\n%2").arg(rule, refused.join(QLatin1Char('\n')))));
}

void TestFacturXml::statesThePageAmounts_data()
{
    QTest::addColumn<EInvoice>("invoice");
    // The five totals in this order, each expected exactly once in the monetary summation.
    QTest::addColumn<QStringList>("expected"); // net, VAT, gross, paid, due
    // Triples in breakdown order. The mixed row expects its breakdowns at 20, 10 and then 5,5 %.
    QTest::addColumn<QStringList>("rates"); // rate, base, VAT of each rate

    // 3 × 33,33 € at 20 %: the VAT of the rate is rounded once, 20,00 €.
    EInvoice oneRate = baseInvoice();
    // 99,99 at 20 % is 19,998, rounded to 20,00; gross 119,99 and nothing paid, so all of it is
    // due.
    QTest::newRow("one rate") << oneRate << QStringList { "99.99", "20.00", "119.99", "0.00", "119.99" }
                              << QStringList { "20.00", "99.99", "20.00" };

    EInvoice mixed = baseInvoice();
    mixed.lines = { line(1, QStringLiteral("a"), 2500, 3333, 2000),
        line(2, QStringLiteral("b"), 1000, 99, 550), line(3, QStringLiteral("c"), 1000, 1000, 1000),
        line(4, QStringLiteral("d"), 1000, -500, 2000) };
    mixed.paidCents = 5000;
    // 2,5 × 33,33 = 83,325 → 83,33; 83,33 - 5 = 78,33 at 20 % → 15,666 → 15,67;
    // 0,99 at 5,5 % → 0,05445 → 0,05; 10 at 10 % → 1.
    QTest::newRow("mixed rates, paid in part")
        << mixed << QStringList { "89.32", "16.72", "106.04", "50.00", "56.04" }
        << QStringList { "20.00", "78.33", "15.67", "10.00", "10.00", "1.00", "5.50", "0.99", "0.05" };

    EInvoice franchise = baseInvoice();
    franchise.vatApplies = false;
    franchise.lines.push_back(line(2, QStringLiteral("b"), 1000, 1000, 550));
    // Without VAT the 20 % and 5,5 % lines merge into one breakdown at 0.00, whose base is the
    // whole 109,99.
    QTest::newRow("VAT not applicable")
        << franchise << QStringList { "109.99", "0.00", "109.99", "0.00", "109.99" }
        << QStringList { "0.00", "109.99", "0.00" };

    // The deposit invoices deducted count as paid, with what was paid.
    EInvoice final = baseInvoice();
    final.lines = { line(1, QStringLiteral("a"), 1000, 100000) };
    final.depositCents = 36000;
    final.paidCents = 10000;
    QTest::newRow("final invoice after deposits")
        << final << QStringList { "1000.00", "200.00", "1200.00", "460.00", "740.00" }
        << QStringList { "20.00", "1000.00", "200.00" };
}

void TestFacturXml::statesThePageAmounts()
{
    QFETCH(EInvoice, invoice);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, rates);
    const QMultiHash<QString, QString> texts = xmlTextsByPath(facturXml(invoice));
    const QStringList totals { "TaxBasisTotalAmount", "TaxTotalAmount", "GrandTotalAmount",
        "TotalPrepaidAmount", "DuePayableAmount" };
    for (qsizetype k = 0; k < totals.size(); ++k)
        QCOMPARE(values(texts, summation + totals.at(k)), QStringList { expected.at(k) });
    // No row here has an invoice discount, so the line total equals the net. statesTheDiscounts
    // shows them differing once there is an allowance.
    QCOMPARE(values(texts, summation + QStringLiteral("LineTotalAmount")), QStringList { expected.at(0) });

    QStringList stated;
    const QStringList rate = values(texts, breakdown + QStringLiteral("RateApplicablePercent"));
    const QStringList base = values(texts, breakdown + QStringLiteral("BasisAmount"));
    const QStringList vat = values(texts, breakdown + QStringLiteral("CalculatedAmount"));
    // The three lists are read separately, so their sizes must match before they are zipped into
    // triples.
    QCOMPARE(base.size(), rate.size());
    QCOMPARE(vat.size(), rate.size());
    for (qsizetype k = 0; k < rate.size(); ++k)
        stated << rate.at(k) << base.at(k) << vat.at(k);
    QCOMPARE(stated, rates);
}

void TestFacturXml::writesTheFrenchMentions()
{
    EInvoice invoice = baseInvoice();
    QMultiHash<QString, QString> texts = xmlTextsByPath(facturXml(invoice));
    // Three notes in this order for a professional client, and the contents follow the same order.
    // The middle note is the fixed 40 € recovery indemnity.
    QCOMPARE(values(texts, notes + QStringLiteral("SubjectCode")), (QStringList { "PMD", "PMT", "AAB" }));
    QCOMPARE(values(texts, notes + QStringLiteral("Content")),
        (QStringList { invoice.penaltyText,
            QStringLiteral("Indemnité forfaitaire pour frais de recouvrement : 40 €"),
            invoice.discountText }));
    QCOMPARE(
        values(texts,
            QStringLiteral("ExchangedDocumentContext/BusinessProcessSpecifiedDocumentContextParameter/ID")),
        QStringList { "S1" });
    QCOMPARE(values(texts,
                 QStringLiteral("ExchangedDocumentContext/GuidelineSpecifiedDocumentContextParameter/ID")),
        QStringList { "urn:cen.eu:en16931:2017" });

    // Three changes at once to the same invoice: the note, the process ID and the breakdown must
    // all react to them in a single XML.
    invoice.buyerIsProfessional = false;
    invoice.nature = OperationNature::Goods;
    invoice.vatApplies = false;
    texts = xmlTextsByPath(facturXml(invoice));
    // The second note remains but no longer states the 40 € indemnity. The .at(1) needs at least
    // two notes to remain.
    QVERIFY(!values(texts, notes + QStringLiteral("Content")).at(1).contains(QStringLiteral("40 €")));
    QCOMPARE(
        values(texts,
            QStringLiteral("ExchangedDocumentContext/BusinessProcessSpecifiedDocumentContextParameter/ID")),
        QStringList { "B1" });
    QCOMPARE(values(texts, breakdown + QStringLiteral("ExemptionReason")),
        QStringList { "TVA non applicable, art. 293 B du CGI" });
    QCOMPARE(values(texts, breakdown + QStringLiteral("ExemptionReasonCode")),
        QStringList { "VATEX-FR-FRANCHISE" });
    // The franchise breakdown comes out with category E, VATEX-FR-FRANCHISE and its reason, as in
    // the situation table's first row.
    QCOMPARE(values(texts, breakdown + QStringLiteral("CategoryCode")), QStringList { "E" });
}

void TestFacturXml::keepsTextsAndDropsForbiddenCharacters()
{
    EInvoice invoice = baseInvoice();
    // Quotes, markup, CR, tab, a character outside the BMP, U+FFFD and a private-use character are
    // all valid XML 1.0 characters. They must all come back unchanged.
    const QString allowed = QStringLiteral("Table \"Ø\" & <chêne> 'x'\r\n\tfin\rligne\n😀 \uFFFD\uE000");
    // C0 controls, NUL, the noncharacters U+FFFE and U+FFFF, and lone surrogates, none of which
    // XML 1.0 allows.
    const QString forbidden = QString(QChar(0x01)) + QChar(0x1F) + QChar(0xFFFE) + QChar(0xFFFF)
        + QChar(0xD800) + QChar(0xDC00) + QChar(0x00);
    // Each forbidden character inserted after one allowed character.
    QString description;
    // The first seven characters of allowed are plain ASCII ("Table \""), so the seven forbidden
    // ones are inserted before the emoji. D800 and DC00 end up separated by a space and never form
    // a pair.
    for (qsizetype k = 0; k < allowed.size(); ++k)
        description += allowed.at(k) + (k < forbidden.size() ? QString(forbidden.at(k)) : QString());
    invoice.lines[0].description = description;

    const QByteArray bytes = facturXml(invoice);
    QXmlStreamReader reader(bytes);
    // Reading to the end is what reports any parse error, so hasError then tells whether the whole
    // document is well-formed.
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(
        values(xmlTextsByPath(bytes),
            QStringLiteral(
                "SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/SpecifiedTradeProduct/Name")),
        QStringList { allowed });
    // The filter on its own has to give the same text as the round trip through the XML.
    QCOMPARE(xmlAllowedText(description), allowed);
}

void TestFacturXml::splitsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("city");

    // By these rows, the postcode line is the last line that begins with five digits followed by a
    // town. Lines after it join the address lines, blanks are trimmed, and empty lines are
    // dropped.
    QTest::newRow("street and town") << "12 rue du Dôme\r\n67000 Strasbourg"
                                     << QStringList { "12 rue du Dôme" } << "67000"
                                     << "Strasbourg";
    QTest::newRow("three lines, LF") << "Bâtiment B\n3 allée des Tilleuls\n68100 Mulhouse"
                                     << QStringList { "Bâtiment B", "3 allée des Tilleuls" } << "68100"
                                     << "Mulhouse";
    QTest::newRow("country line dropped")
        << "1 rue X\r\n75001 Paris\r\nfrance" << QStringList { "1 rue X" } << "75001"
        << "Paris";
    // Leading and trailing blanks and empty lines vanish. The blanks between postcode and town
    // also vanish, while those inside the town name are kept.
    QTest::newRow("blank lines and blanks") << "  \r\n 1 rue X \r\n\r\n\t 75001   Paris Cedex 01 \r\n"
                                            << QStringList { "1 rue X" } << "75001"
                                            << "Paris Cedex 01";
    QTest::newRow("CR alone") << "1 rue X\r75001 Paris" << QStringList { "1 rue X" } << "75001"
                              << "Paris";
    // The street line also begins with five digits and a word, but the later line is taken as
    // postcode and town.
    QTest::newRow("street number like a postcode")
        << "12345 route de Lyon\r\n69000 Lyon" << QStringList { "12345 route de Lyon" } << "69000"
        << "Lyon";
    QTest::newRow("postcode then a line")
        << "1 rue X\r\n67000 Strasbourg\r\nCS 10001" << QStringList { "1 rue X", "CS 10001" } << "67000"
        << "Strasbourg";
    QTest::newRow("no postcode") << "1 rue X\r\nStrasbourg" << QStringList { "1 rue X" } << ""
                                 << "Strasbourg";
    // A four-digit number is no postcode, so the whole last line becomes the town and the postcode
    // stays empty.
    QTest::newRow("four-digit postcode") << "1 rue X\r\n6700 Strasbourg" << QStringList { "1 rue X" } << ""
                                         << "6700 Strasbourg";
    // Five digits alone are not taken as a postcode either; they become the town.
    QTest::newRow("postcode without city") << "1 rue X\r\n67000" << QStringList { "1 rue X" } << ""
                                           << "67000";
    QTest::newRow("empty") << "" << QStringList {} << ""
                           << "";
}

void TestFacturXml::splitsAddresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, postcode);
    QFETCH(QString, city);
    const PostalAddress address = splitPostalAddress(text);
    QCOMPARE(address.lines, lines);
    QCOMPARE(address.postcode, postcode);
    QCOMPARE(address.city, city);
    // Every row expects FR, even where a country line was dropped.
    QCOMPARE(address.country, QStringLiteral("FR"));
}

void TestFacturXml::completeInvoiceLacksNothing()
{
    QCOMPARE(missingForEInvoice(baseInvoice()), QStringList {});
}

void TestFacturXml::namesWhatIsMissing_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("missing");

    // Each row gives the change to apply to a fresh baseInvoice and the full list expected, in the
    // order missingForEInvoice gives it.
    auto row = [](const char *name, Change change, QStringList missing) {
        QTest::newRow(name) << change << missing;
    };
    // Blanks and a control character only: the name counts as missing, as if it were empty.
    row("company name", [](EInvoice &i) { i.seller.name = QStringLiteral(" \x01 "); },
        { "le nom de l'entreprise" });
    row("company SIREN blank",
        [](EInvoice &i) {
            i.seller.siren.clear();
            i.seller.siret.clear();
        },
        { "le SIREN de l'entreprise (9 chiffres)" });
    row("company SIREN short", [](EInvoice &i) { i.seller.siren = QStringLiteral("73282932"); },
        { "le SIREN de l'entreprise (9 chiffres)" });
    row("company SIRET of another SIREN",
        [](EInvoice &i) { i.seller.siret = QStringLiteral("55210055400013"); },
        { "le SIRET de l'entreprise (14 chiffres commençant par le SIREN)" });
    // A SIRET made only of blanks counts as absent, and an absent SIRET is allowed.
    row("company SIRET blank is fine", [](EInvoice &i) { i.seller.siret = QStringLiteral("  "); }, {});
    row("company VAT number", [](EInvoice &i) { i.seller.vatNumber.clear(); },
        { "le numéro de TVA intracommunautaire de l'entreprise" });
    // The same digits without the leading country letters are refused.
    row("company VAT number without country",
        [](EInvoice &i) { i.seller.vatNumber = QStringLiteral("44732829320"); },
        { "le numéro de TVA intracommunautaire de l'entreprise" });
    row("company address without town",
        [](EInvoice &i) { i.seller.address = QStringLiteral("12 rue du Dôme"); },
        { "l'adresse de l'entreprise (code postal et ville)" });
    row("company e-mail", [](EInvoice &i) { i.seller.email = QStringLiteral("contact"); },
        { "l'adresse e-mail de l'entreprise" });
    // 121 + 5 = 126 characters, refused while the base address passes.
    row("company e-mail too long",
        [](EInvoice &i) { i.seller.email = QString(121, QLatin1Char('a')) + "@x.fr"; },
        { "l'adresse e-mail de l'entreprise" });
    row("client name", [](EInvoice &i) { i.buyer.name.clear(); }, { "le nom du client" });
    // A professional client needs a SIREN; the next row shows that a private one does not.
    row("professional client SIREN", [](EInvoice &i) { i.buyer.siren.clear(); },
        { "le SIREN du client (9 chiffres)" });
    row("private client without SIREN",
        [](EInvoice &i) {
            i.buyerIsProfessional = false;
            i.buyer.siren.clear();
        },
        {});
    // A private client may omit the SIREN, but a SIREN that is given is still checked.
    row("private client with a wrong SIREN",
        [](EInvoice &i) {
            i.buyerIsProfessional = false;
            i.buyer.siren = QStringLiteral("12345");
        },
        { "le SIREN du client (9 chiffres)" });
    // 13 digits, one short of a SIRET.
    row("client SIRET", [](EInvoice &i) { i.buyer.siret = QStringLiteral("5521005540001"); },
        { "le SIRET du client (14 chiffres commençant par le SIREN)" });
    row("client VAT number", [](EInvoice &i) { i.buyer.vatNumber = QStringLiteral("96552100554"); },
        { "le numéro de TVA intracommunautaire du client" });
    row("client address", [](EInvoice &i) { i.buyer.address.clear(); },
        { "l'adresse du client (code postal et ville)" });
    row("client e-mail", [](EInvoice &i) { i.buyer.email.clear(); }, { "l'adresse e-mail du client" });
    row("delivery address", [](EInvoice &i) { i.deliveryAddress = QStringLiteral("Chantier"); },
        { "l'adresse de livraison (code postal et ville)" });
    const QStringList badNumber { "un numéro de facture d'au plus 35 lettres, chiffres ou signes + - _ /" };
    row(
        "number with a blank", [](EInvoice &i) { i.number = QStringLiteral("F 12"); }, badNumber);
    row(
        "number with an accent", [](EInvoice &i) { i.number = QStringLiteral("Facturé1"); }, badNumber);
    // 36 characters are refused and 35 accepted, so 35 is the upper bound.
    row(
        "number of 36 characters", [](EInvoice &i) { i.number = QString(36, QLatin1Char('7')); }, badNumber);
    row("number of 35 characters", [](EInvoice &i) { i.number = QString(35, QLatin1Char('7')); }, {});
    row(
        "number empty", [](EInvoice &i) { i.number.clear(); }, badNumber);
    row("issue date",
        [](EInvoice &i) {
            // Payment terms are given in place of the due date, so only the missing issue date
            // remains.
            i.issueDate = QDate();
            i.dueDate = QDate();
            i.paymentTerms = "30 jours";
        },
        { "la date de la facture" });
    // The last day of 1999 is refused, the same bound the fault table uses.
    row("issue date before 2000", [](EInvoice &i) { i.issueDate = QDate(1999, 12, 31); },
        { "la date de la facture" });
    row("due date before issue", [](EInvoice &i) { i.dueDate = QDate(2027, 9, 14); },
        { "une date d'échéance qui ne précède pas la date de la facture" });
    row("due date on issue day", [](EInvoice &i) { i.dueDate = i.issueDate; }, {});
    // With something still due, a due date or terms is needed. The next row, with the gross paid,
    // needs neither.
    row("neither due date nor terms", [](EInvoice &i) { i.dueDate = QDate(); },
        { "la date d'échéance ou les conditions de paiement" });
    row("nothing due needs no terms",
        [](EInvoice &i) {
            i.dueDate = QDate();
            i.paidCents = 11999;
        },
        {});
    // A delivery date in 2100 is refused.
    row("delivery date", [](EInvoice &i) { i.deliveryDate = QDate(2100, 1, 1); }, { "la date de livraison" });
    // A line break alone counts as empty text.
    row("penalty text", [](EInvoice &i) { i.penaltyText = QStringLiteral("\r\n"); },
        { "le texte des pénalités de retard" });
    row("discount text", [](EInvoice &i) { i.discountText.clear(); }, { "le texte de l'escompte" });
    row("no line",
        [](EInvoice &i) {
            i.lines.clear();
            i.paidCents = 0;
        },
        { "au moins une ligne" });
    row("line faults named by position",
        [](EInvoice &i) { i.lines.push_back(line(7, QString(), 1000, 100, 1900, QStringLiteral("H87"))); },
        { "la désignation de la ligne 2", "l'unité de la ligne 2", "le taux de TVA de la ligne 2" });
    row("any rate without VAT",
        [](EInvoice &i) {
            i.vatApplies = false;
            // Once VAT does not apply, a rate that would be refused is accepted.
            i.lines[0].vatRate = 1900;
        },
        {});
    row("foreign client without SIREN",
        [](EInvoice &i) {
            foreignBuyer(i, QStringLiteral("DE"), QStringLiteral("DE123456789"),
                QStringLiteral("Friedrichstraße 10\r\n10117 Berlin"));
        },
        {});
    // A German client's number must have the German form; a DE prefix alone is not enough.
    row("foreign client, VAT number of another form",
        [](EInvoice &i) {
            foreignBuyer(i, QStringLiteral("DE"), QStringLiteral("DE12345"),
                QStringLiteral("Friedrichstraße 10\r\n10117 Berlin"));
        },
        { "le numéro de TVA intracommunautaire du client" });
    // A valid French number is refused for a client in Germany.
    row("French VAT number for a German client",
        [](EInvoice &i) {
            foreignBuyer(i, QStringLiteral("DE"), QStringLiteral("FR96552100554"),
                QStringLiteral("Friedrichstraße 10\r\n10117 Berlin"));
        },
        { "le numéro de TVA intracommunautaire du client" });
    row("client outside the EU without number or postcode",
        [](EInvoice &i) {
            foreignBuyer(i, QStringLiteral("US"), QString(), QStringLiteral("1 Main Street\r\nSpringfield"));
        },
        {});
    // A client in Germany without a VAT number is accepted on its own, but not once a line is
    // reverse charged.
    row("reverse charge to a foreign client without VAT number",
        [](EInvoice &i) {
            foreignBuyer(
                i, QStringLiteral("DE"), QString(), QStringLiteral("Friedrichstraße 10\r\n10117 Berlin"));
            i.lines[0].category = QStringLiteral("AE");
        },
        { "le numéro de TVA intracommunautaire du client" });
    row("franchise company without VAT number",
        [](EInvoice &i) {
            i.vatApplies = false;
            i.seller.vatNumber.clear();
        },
        {});
    // A default invoice yields these 14 items in this order: seller, client, number, date, texts,
    // lines. No due-date item is expected.
    row("everything at once", [](EInvoice &i) { i = EInvoice(); },
        { "le nom de l'entreprise", "le SIREN de l'entreprise (9 chiffres)",
            "le numéro de TVA intracommunautaire de l'entreprise",
            "l'adresse de l'entreprise (code postal et ville)", "l'adresse e-mail de l'entreprise",
            "le nom du client", "le SIREN du client (9 chiffres)",
            "l'adresse du client (code postal et ville)", "l'adresse e-mail du client",
            "un numéro de facture d'au plus 35 lettres, chiffres ou signes + - _ /", "la date de la facture",
            "le texte des pénalités de retard", "le texte de l'escompte", "au moins une ligne" });
}

void TestFacturXml::namesWhatIsMissing()
{
    QFETCH(Change, change);
    QFETCH(QStringList, missing);
    EInvoice invoice = baseInvoice();
    change(invoice);
    // The whole list is compared, so an extra item, or one in another order, fails the row as
    // well.
    QCOMPARE(missingForEInvoice(invoice), missing);
}

void TestFacturXml::codesEachVatSituation_data()
{
    QTest::addColumn<EInvoice>("invoice");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("exemptionCode");
    QTest::addColumn<QString>("exemptionReason");
    QTest::addColumn<QString>("buyerCountry");
    for (const Situation &s : situationTable())
        QTest::newRow(qPrintable(s.name))
            << s.invoice << s.categories << s.exemptionCode << s.exemptionReason << s.buyerCountry;
}

void TestFacturXml::codesEachVatSituation()
{
    QFETCH(EInvoice, invoice);
    QFETCH(QStringList, categories);
    QFETCH(QString, exemptionCode);
    QFETCH(QString, exemptionReason);
    QFETCH(QString, buyerCountry);
    // Each situation must first lack nothing, so any refusal seen later comes from how the XML
    // codes it.
    QCOMPARE(missingForEInvoice(invoice), QStringList {});
    const QMultiHash<QString, QString> texts = xmlTextsByPath(facturXml(invoice));
    QCOMPARE(values(texts, breakdown + QStringLiteral("CategoryCode")), categories);
    const QStringList codes = values(texts, breakdown + QStringLiteral("ExemptionReasonCode"));
    const QStringList reasons = values(texts, breakdown + QStringLiteral("ExemptionReason"));
    // The expected code only has to be among the breakdowns' codes. An empty expected code expects
    // no empty entry.
    QCOMPARE(codes.contains(exemptionCode), !exemptionCode.isEmpty());
    QCOMPARE(reasons.contains(exemptionReason), !exemptionReason.isEmpty());
    // Each line says its own category.
    const QStringList lineCategories = values(texts,
        QStringLiteral(
            "SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/SpecifiedLineTradeSettlement/"
            "ApplicableTradeTax/CategoryCode"));
    // One category per line, and each must be one of the header breakdowns' categories.
    QCOMPARE(lineCategories.size(), qsizetype(invoice.lines.size()));
    for (const QString &category : lineCategories)
        QVERIFY(categories.contains(category));
    const QString agreement = QStringLiteral("SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/");
    QCOMPARE(values(texts, agreement + QStringLiteral("BuyerTradeParty/PostalTradeAddress/CountryID")),
        QStringList { buyerCountry });
    // A foreign client has no SIREN to state.
    QCOMPARE(
        values(texts, agreement + QStringLiteral("BuyerTradeParty/SpecifiedLegalOrganization/ID")).isEmpty(),
        buyerCountry != QLatin1String("FR"));
    // Without a VAT number the seller is registered for tax by its SIREN.
    QCOMPARE(values(texts, agreement + QStringLiteral("SellerTradeParty/SpecifiedTaxRegistration/ID")),
        QStringList { invoice.seller.vatNumber.isEmpty() ? QStringLiteral("732829320")
                                                         : compactIdentifier(invoice.seller.vatNumber) });
}

void TestFacturXml::statesTheDiscounts()
{
    // 3 × 33,33 = 99,99 at 20 %; 12 m × 8,50 = 102,00 at 10 %, less 12,5 %
    // = 89,25. Then 5 % off the invoice: 5,00 (4,9995) and 4,46 (4,4625).
    EInvoice invoice = situationTable().at(8).invoice;
    QCOMPARE(invoice.discountReason, QStringLiteral("Client fidèle"));
    const QMultiHash<QString, QString> texts = xmlTextsByPath(facturXml(invoice));
    QCOMPARE(values(texts, summation + QStringLiteral("LineTotalAmount")), QStringList { "189.24" });
    QCOMPARE(values(texts, summation + QStringLiteral("AllowanceTotalAmount")), QStringList { "9.46" });
    QCOMPARE(values(texts, summation + QStringLiteral("TaxBasisTotalAmount")), QStringList { "179.78" });
    // Each breakdown's base is its lines less its own share: 99,99 − 5,00 = 94,99 and 89,25 − 4,46
    // = 84,79.
    QCOMPARE(values(texts, breakdown + QStringLiteral("BasisAmount")), (QStringList { "94.99", "84.79" }));
    const QString header = QStringLiteral(
        "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradeAllowanceCharge/");
    // One header allowance per breakdown, each rounded separately, with the percent, reason and
    // rate repeated on each.
    QCOMPARE(values(texts, header + QStringLiteral("ActualAmount")), (QStringList { "5.00", "4.46" }));
    QCOMPARE(values(texts, header + QStringLiteral("CalculationPercent")), (QStringList { "5.00", "5.00" }));
    QCOMPARE(
        values(texts, header + QStringLiteral("Reason")), (QStringList { "Client fidèle", "Client fidèle" }));
    QCOMPARE(values(texts, header + QStringLiteral("CategoryTradeTax/RateApplicablePercent")),
        (QStringList { "20.00", "10.00" }));
    const QString lineAllowance
        = QStringLiteral("SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/"
                         "SpecifiedLineTradeSettlement/SpecifiedTradeAllowanceCharge/");
    // The line's 12,5 % comes out as its own allowance on that line, with 102,00 as basis.
    QCOMPARE(values(texts, lineAllowance + QStringLiteral("BasisAmount")), QStringList { "102.00" });
    QCOMPARE(values(texts, lineAllowance + QStringLiteral("ActualAmount")), QStringList { "12.75" });
}

void TestFacturXml::mentionsNameTheNature()
{
    EInvoice invoice = baseInvoice();
    // The base invoice states its nature, so this mention is not asked for.
    QVERIFY(!missingMentions(invoice).contains(
        QStringLiteral("la nature de l'opération (biens, services ou les deux)")));
    invoice.nature = OperationNature::Unstated;
    QVERIFY(missingMentions(invoice).contains(
        QStringLiteral("la nature de l'opération (biens, services ou les deux)")));
    // The e-invoice codes it as services, which its rules accept.
    QCOMPARE(missingForEInvoice(invoice), QStringList {});
}

// The tests need no GUI. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestFacturXml)
#include "test_facturx_xml.moc"
