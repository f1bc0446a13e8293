#include "output/DocumentPage.h"

#include "domain/Countries.h"
#include "domain/DocumentLifecycle.h"
#include "domain/VatCategories.h"
#include "output/DataSetLayout.h"
#include "output/LogoFile.h"
#include "output/VatMentions.h"
#include "storage/Conversions.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
// Each template ends with a line feed after its last line; the line feeds
// only separate template lines, the page gets CR LF when it is written out.
// The head of the page, up to the opening of its body, in two
// parts: the document's title and metadata come between them.
const char memo6[] = R"page(<!DOCTYPE html>
<html lang="en">

<head>
    <meta http-equiv="X-UA-Compatible" content="IE=edge">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
)page";
const char memo6Style[] = R"page(    <style>
        #haut_gauche {
            position: absolute;
            left: 50px;
            top: 100px;
        }

        #table_droit {
            position: absolute;
            left: 450px;
            top: 100px;
            border-collapse: collapse;
            border: 1px solid black;

        }

        #table_droit td,
        #table_droit th {
            border: 1px solid black;
            padding: 10px;
        }

        #client {
            width: 300px;
            position: absolute;
            left: 380px;
            top: 250px;
            border: 1px solid #ccc;
            padding: 10px;
        }

        h1 {
            text-align: center;
            position: relative;
            top: 200px;
        }

        #grd_table {
            border-collapse: collapse;
            border: 1px solid black;
            left: 100px;
)page"
                          "\t\t\tposition : relative;\n"
                          R"page(        }

        #grd_table td,
        #grd_table th {
            padding: 10px;
            border: 1px solid black;
        }

        .pre-wrap {
            width: 100px;
        }

        #content {
            position: absolute;
            top: 400px;
        }

        #tva {
            text-align: right;
            margin-right: 20px;
            margin-top: 20px;
        }

        #petit_tab {
            margin-top: 50px;
            margin-left: 500px;
            border: 1px solid black;
            border-collapse: collapse;

        }

        #petit_tab td,
        #petit_tab th {
            border: 1px solid black;
            padding: 5px;
        }

        #bas {
            position: absolute;
            top: 1075px;
            text-align: center;
            width: 750px;
        }
        #logo{
             max-width : 100px;
             max-height : 100px;
         }

         #infos_complementaires{
          margin: 0;
          padding: 0;
         }
    </style>
</head>
<body>
)page";

void appendTemplate(QStringList &page, const char *text)
{
    QString lines = QString::fromUtf8(text);
    lines.chop(1);
    page += lines.split(QLatin1Char('\n'));
}

// Data reaches the page as text, never as markup; line breaks are added after
// escaping so that they stay markup.
QString multiline(const QString &text)
{
    return nl2br(htmlEscape(text));
}

// Thousands apart, and the euro sign kept on the line of its number.
QString amountText(qint64 cents)
{
    return groupedCentsText(cents) + QStringLiteral("&nbsp;&euro;");
}

// The French label of a line's unit, as its column prints it; an unknown
// code as it is.
QString unitLabel(const QString &code)
{
    static const std::pair<const char *, const char *> labels[]
        = { { "C62", "pièce" }, { "HUR", "h" }, { "DAY", "jour" }, { "LS", "forfait" }, { "MTR", "m" },
              { "MTK", "m²" }, { "MTQ", "m³" }, { "KGM", "kg" }, { "LTR", "l" } };
    for (const auto &[unit, label] : labels)
        if (code == QLatin1String(unit))
            return QString::fromUtf8(label);
    return htmlEscape(code);
}

// A rate or a discount as printed, "20 %", "5,5 %", with a no-break space.
QString percentText(int hundredths)
{
    return vatRateText(hundredths).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

// A stored date as the mentions print it, "14/01/2027"; an empty text when
// there is none. A text that is not a date raises ConversionError.
QString mentionDate(const QString &stored)
{
    return trimmed(stored).isEmpty() ? QString()
                                     : StringToDate(stored).date().toString(QStringLiteral("dd/MM/yyyy"));
}

// One line of the page for a mention that has a value: the caption, then
// the escaped value.
void addMention(QStringList &page, const QString &caption, const QString &value, const QString &end)
{
    if (!trimmed(value).isEmpty())
        page << caption + htmlEscape(trimmed(value)) + end;
}

// The payment and sale mentions of an invoice, each only when its data is
// there: a data set that never fills them prints none.
QStringList invoiceMentions(const Document &document, const Company &company, const Client &client)
{
    QStringList mentions;
    const QString dueDate = mentionDate(document.date_echeance);
    if (!dueDate.isEmpty()) {
        mentions << (document.date_echeance == document.date_ ? QStringLiteral("Paiement à réception")
                                                              : QStringLiteral("Échéance : ") + dueDate);
    }
    if (!trimmed(company.penalites_retard).isEmpty())
        mentions << htmlEscape(trimmed(company.penalites_retard));
    // The indemnity and the discount terms concern business clients only.
    if (!dueDate.isEmpty() && client.professionnel == 1)
        mentions << QStringLiteral("Indemnité forfaitaire pour frais de recouvrement : 40 &euro;");
    if (!trimmed(company.escompte).isEmpty() && client.professionnel == 1)
        mentions << htmlEscape(trimmed(company.escompte));
    if (!trimmed(document.nature).isEmpty())
        mentions << QStringLiteral("Nature de l'opération : ") + htmlEscape(trimmed(document.nature));
    if (document.tva_debits == 1)
        mentions << QStringLiteral("Option pour le paiement de la taxe d'après les débits");
    return mentions;
}

// The title, which the converter makes the PDF's title ("Facture 42 – Atelier
// Dupont"), and the PDF's author and creator. The converter copies them into
// the PDF's XMP metadata as they are: a control character there, from a name
// that another program wrote into the database, would make that XML
// unreadable.
QStringList headMetadata(const QString &type, const QString &number, const QString &nom_entreprise)
{
    const QString company = htmlEscape(cleanText(nom_entreprise, TextLines::Single));
    return { QStringLiteral("    <title>%1 %2 – %3</title>").arg(type, htmlEscape(number), company),
        QStringLiteral("    <meta name=\"author\" content=\"%1\">").arg(company),
        QStringLiteral("    <meta name=\"generator\" content=\"Korvane\">") };
}

// The caption of the number's cell.
QString numberCaption(const Document &document)
{
    if (document.est_devis == 1)
        return QStringLiteral("N&deg; de devis");
    if (document.type_document == CreditNote)
        return QStringLiteral("N&deg; d'avoir");
    return QStringLiteral("N&deg; de Facture");
}

// The invoice a credit note cancels, under the client.
QStringList creditedInvoice(const InvoiceRecord &record)
{
    QStringList lines;
    for (const InvoiceRecord::Reference &invoice : record.credited)
        lines << QStringLiteral("<br><br><b>Avoir n&deg; %1 sur la facture n&deg; %2 du %3</b>")
                     .arg(htmlEscape(record.printedNumber()), htmlEscape(invoice.numberText),
                         mentionDate(invoice.date));
    return lines;
}

// Under a quote's totals: until when it holds, and the block its client
// fills in and signs to accept it.
QStringList quoteAcceptance(const Document &quote)
{
    QStringList block;
    const QString validUntil = mentionDate(quote.date_echeance);
    if (!validUntil.isEmpty())
        block << QStringLiteral("<p id=\"validite\">Devis valable jusqu'au ") + validUntil
                + QStringLiteral("</p>");
    block << QStringLiteral("<div id=\"bon_pour_accord\" style=\"border: 1px solid black; padding: 8px; "
                            "width: 300px; height: 110px; margin-left: auto; margin-top: 20px;\">")
          << QStringLiteral("<b>Bon pour accord</b><br>Date :<br><br>Signature :</div>");
    return block;
}
} // namespace

QString htmlEscape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString nl2br(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return result;
}

namespace {
// A rate as the lines and the VAT summary print it: with the category's
// code when VAT is not charged at that rate in the usual way, "0 % (AE)",
// which the category's legal text under the totals explains.
QString rateLabel(const VatCategory &category, int rate)
{
    const QString code = QLatin1String(category.code);
    if (code == QLatin1String("S") || code == QLatin1String("Z"))
        return percentText(rate);
    return percentText(rate) + QStringLiteral(" (") + code + QLatin1Char(')');
}

// The blocks of the page, in their order. Each adds its own lines; the page's
// stylesheet (html2pdf/page.css) places them.

// The company: logo, name, address, contacts and registrations.
void addCompanyBlock(
    QStringList &page, const CompanyHeading &company, const Company &registered, const QString &logoSource)
{
    page << QStringLiteral("<div id=\"haut_gauche\">");
    if (!logoSource.isEmpty())
        page << QStringLiteral("<img src=\"") + htmlEscape(logoSource)
                + QStringLiteral("\" id=\"logo\"><br>");
    page << QStringLiteral("<b>") + htmlEscape(company.nom_entreprise) + QStringLiteral("</b><br>");
    page << multiline(company.adresse_entreprise) + QStringLiteral("<br>");
    addMention(page, QString(), company.telephone_entreprise, QStringLiteral("<br>"));
    addMention(page, QString(), company.email_entreprise, QStringLiteral("<br>"));
    addMention(page, QStringLiteral("SIRET : "), company.SIRET, QStringLiteral("<br>"));
    addMention(page, QStringLiteral("N&deg; TVA intracommunautaire : "), registered.tva_intracommunautaire,
        QStringLiteral("<br>"));
    addMention(page, QString(), registered.immatriculation, QStringLiteral("<br>"));
    page << QStringLiteral("</div>");
}

// The document's box: its type, number, date and client code, then its due
// and delivery dates when it has them.
void addDocumentBox(QStringList &page, const InvoiceRecord &record, const QString &type)
{
    const Document &document = record.document;
    const bool quote = document.est_devis == 1;
    QStringList headers { numberCaption(document), QStringLiteral("Date"), QStringLiteral("Code client") };
    QStringList values { htmlEscape(record.printedNumber()), mentionDate(document.date_),
        QString::number(record.client.numero) };
    const QString dueDate = quote ? QString() : mentionDate(document.date_echeance);
    if (!dueDate.isEmpty()) {
        headers << QStringLiteral("&Eacute;ch&eacute;ance");
        values << dueDate;
    }
    const QString deliveryDate
        = document.date_livraison == document.date_ ? QString() : mentionDate(document.date_livraison);
    if (!deliveryDate.isEmpty()) {
        headers << QStringLiteral("Livraison");
        values << deliveryDate;
    }
    page << QStringLiteral("<table id=\"table_droit\"><tr><th colspan=\"%1\">%2</th></tr>")
                .arg(headers.size())
                .arg(type);
    page << QStringLiteral("<tr><td>") + headers.join(QStringLiteral("</td><td>"))
            + QStringLiteral("</td></tr>");
    page << QStringLiteral("<tr><td>") + values.join(QStringLiteral("</td><td>"))
            + QStringLiteral("</td></tr></table>");
}

// What the top of every page after the first repeats: the type, number and
// client. The stylesheet moves it to the top margin of those pages, with
// the page's number.
void addContinuationHeader(QStringList &page, const InvoiceRecord &record, const QString &type)
{
    page << QStringLiteral("<div id=\"suite\">%1 n&deg;&nbsp;%2 &ndash; %3</div>")
                .arg(type, htmlEscape(record.printedNumber()),
                    htmlEscape(cleanText(record.client.nom, TextLines::Single)));
}

// The client's address block, where a window envelope shows it, then its
// identifiers, its delivery address, the invoice a credit note cancels and
// the document's notes.
void addClientBlock(QStringList &page, const InvoiceRecord &record)
{
    const Client &client = record.client;
    const QString &notes = record.document.infos_complementaires;
    page << QStringLiteral("<div id=\"client\">");
    page << QStringLiteral("<b>") + htmlEscape(client.nom) + QStringLiteral("</b><br>");
    page << multiline(client.adresse);
    if (trimmed(client.pays) != QLatin1String("FR") && !trimmed(client.pays).isEmpty())
        page << QStringLiteral("<br>") + htmlEscape(countryName(trimmed(client.pays)));
    addMention(page, QStringLiteral("<br>SIREN : "), client.siren, QString());
    addMention(page, QStringLiteral("<br>N&deg; TVA : "), client.tva_intracommunautaire, QString());
    if (!trimmed(client.adresse_livraison).isEmpty())
        page << QStringLiteral("<br><br>Adresse de livraison :<br>")
                + multiline(trimmed(client.adresse_livraison));
    page << creditedInvoice(record);
    if (!trimmed(notes).isEmpty())
        page << QStringLiteral("<span id=\"infos_complementaires\"><br><br>") + multiline(notes)
                + QStringLiteral("</span>");
    page << QStringLiteral("</div>");
}

// The table of lines. The rate column is printed only when it tells lines
// apart, the discount column only when a line has one. The header row is a
// group of its own, which a paged printout repeats at the top of every page
// the table runs onto.
void addLines(QStringList &page, const InvoiceRecord &record)
{
    const bool vatApplies = record.document.tva == 1;
    const bool rateColumn = vatApplies && record.totals.rates.size() > 1;
    const bool discountColumn = std::any_of(
        record.lines.cbegin(), record.lines.cend(), [](const Line &line) { return line.remise != 0; });
    QString header
        = QStringLiteral("<table id=\"grd_table\"><thead><tr><th class=\"reference\">Référence</th>"
                         "<th>Description</th><th class=\"quantite\">Quantité</th>"
                         "<th class=\"unite\">Unité</th><th class=\"prix\">Prix unitaire</th>");
    if (rateColumn)
        header += QStringLiteral("<th class=\"taux\">TVA</th>");
    if (discountColumn)
        header += QStringLiteral("<th class=\"taux\">Remise</th>");
    page << header + QStringLiteral("<th class=\"prix\">Total</th></tr></thead>");
    for (const Line &line : record.lines) {
        const VatCategory &category = lineVatCategory(line.categorie_tva, line.taux_tva, vatApplies);
        page << QStringLiteral("<tr><td>") + multiline(line.reference) + QStringLiteral("</td><td>")
                + multiline(line.description) + QStringLiteral("</td>");
        QString numbers = QStringLiteral("<td class=\"nombre\">") + quantityText(line.quantite_milliemes)
            + QStringLiteral("</td><td>") + unitLabel(line.unite)
            + QStringLiteral("</td><td class=\"nombre\">") + amountText(line.prix_unitaire)
            + QStringLiteral("</td>");
        if (rateColumn)
            numbers += QStringLiteral("<td class=\"nombre\">")
                + rateLabel(category, chargedVatRate(category, line.taux_tva)) + QStringLiteral("</td>");
        if (discountColumn)
            numbers += QStringLiteral("<td class=\"nombre\">")
                + (line.remise == 0 ? QString() : percentText(line.remise)) + QStringLiteral("</td>");
        const AmountLine amount { line.quantite_milliemes, line.prix_unitaire, 0, {}, line.remise };
        page << numbers + QStringLiteral("<td class=\"nombre\">") + amountText(lineNetAmount(amount))
                + QStringLiteral("</td></tr>");
    }
    page << QStringLiteral("</table>");
}

// For each rate (and VAT situation), its base, rate and VAT: printed
// whenever VAT applies, even at a single rate.
void addVatSummary(QStringList &page, const InvoiceRecord &record)
{
    if (record.document.tva != 1)
        return;
    page << QStringLiteral("<table id=\"recap_tva\"><tr><th>Base HT</th><th>Taux</th><th>TVA</th></tr>");
    for (const RateTotal &rate : record.totals.rates) {
        const QString shown = rateLabel(vatCategoryOf(rate.category), rate.vatRate);
        page << QStringLiteral("<tr><td>") + amountText(rate.baseCents) + QStringLiteral("</td><td>") + shown
                + QStringLiteral("</td><td>") + amountText(rate.vatCents) + QStringLiteral("</td></tr>");
    }
    page << QStringLiteral("</table>");
}

// The totals, the discount of the document first when it has one; on an
// invoice, what was paid and what is left to pay, last.
void addTotals(QStringList &page, const InvoiceRecord &record)
{
    const Document &document = record.document;
    const DocumentTotals &totals = record.totals;
    const auto row = [&page](const QString &caption, qint64 cents) {
        page << QStringLiteral("<tr><th>") + caption + QStringLiteral("</th><td>") + amountText(cents)
                + QStringLiteral("</td></tr>");
    };
    page << QStringLiteral("<table id=\"petit_tab\">");
    if (totals.discountCents != 0) {
        row(QStringLiteral("Total des lignes HT"), totals.linesCents);
        QString caption = QStringLiteral("Remise");
        if (document.remise_pourcent != 0)
            caption += QStringLiteral(" ") + percentText(document.remise_pourcent);
        if (!trimmed(document.remise_motif).isEmpty())
            caption
                += QStringLiteral(" (") + htmlEscape(trimmed(document.remise_motif)) + QStringLiteral(")");
        row(caption, -totals.discountCents);
    }
    row(QStringLiteral("Total HT"), totals.netCents);
    row(QStringLiteral("Total TVA"), totals.vatCents);
    row(QStringLiteral("Total TTC"), totals.grossCents);
    // A credit note is paid back or set against its invoice, never paid.
    if (document.est_devis == 0 && document.type_document != CreditNote) {
        for (const InvoiceRecord::Reference &deposit : record.deposits)
            page << QStringLiteral("<tr><th>Acompte n&deg; %1 du %2</th><td>- %3</td></tr>")
                        .arg(htmlEscape(deposit.numberText), mentionDate(deposit.date),
                            amountText(deposit.grossCents));
        row(QStringLiteral("Déjà payé"), document.deja_paye);
        row(QStringLiteral("&Agrave; payer"),
            totals.grossCents - document.deja_paye - record.depositsCents());
    }
    page << QStringLiteral("</table>");
}

// The VAT texts, then the payment and sale mentions of an invoice.
void addMentions(QStringList &page, const InvoiceRecord &record)
{
    QStringList mentions;
    for (const QString &text : vatMentions(record))
        mentions << htmlEscape(text);
    if (record.document.est_devis == 0)
        mentions << invoiceMentions(record.document, record.company, record.client);
    if (mentions.isEmpty())
        return;
    page << QStringLiteral("<div id=\"mentions\">");
    for (const QString &mention : mentions)
        page << QStringLiteral("<p>") + mention + QStringLiteral("</p>");
    page << QStringLiteral("</div>");
}

// The legal band at the foot of every page: the legal form, the SIREN and
// the bank account, parted by dashes, none left hanging. The band may wrap
// between two mentions, never inside one: an IBAN cut in two, or a line
// starting with ": BNPAFRPP", would be misread.
void addFooter(QStringList &page, const CompanyHeading &company, const Company &registered)
{
    QStringList parts;
    const auto add = [&parts](const QString &caption, const QString &value) {
        if (!trimmed(value).isEmpty())
            parts << QStringLiteral("<span style=\"white-space: nowrap\">") + caption
                    + htmlEscape(trimmed(value)) + QStringLiteral("</span>");
    };
    add(QString(), company.forme_entreprise);
    add(QStringLiteral("SIREN : "), company.SIREN);
    add(QStringLiteral("IBAN : "), registered.iban);
    add(QStringLiteral("BIC : "), registered.bic);
    page << QStringLiteral("<div id=\"bas\">") + parts.join(QStringLiteral(" - ")) + QStringLiteral("</div>");
}
} // namespace

QByteArray renderDocumentPage(
    const InvoiceRecord &record, const CompanyHeading &company, const QString &logoSource)
{
    const QString type = documentTitle(record.document);
    QStringList page;
    appendTemplate(page, memo6);
    page += headMetadata(type, record.printedNumber(), company.nom_entreprise);
    appendTemplate(page, memo6Style);
    addCompanyBlock(page, company, record.company, logoSource);
    addDocumentBox(page, record, type);
    addContinuationHeader(page, record, type);
    addClientBlock(page, record);
    page << QStringLiteral("<div id=\"content\">");
    addLines(page, record);
    // The VAT summary and the totals side by side, in the two cells of a row.
    page << QStringLiteral("<table id=\"totaux\"><tr><td>");
    addVatSummary(page, record);
    page << QStringLiteral("</td><td>");
    addTotals(page, record);
    page << QStringLiteral("</td></tr></table>");
    if (record.document.est_devis == 1)
        page << quoteAcceptance(record.document);
    addMentions(page, record);
    page << QStringLiteral("</div>");
    addFooter(page, company, record.company);
    page << QStringLiteral("</body></html>");

    const QString crlf = QStringLiteral("\r\n");
    return (page.join(crlf) + crlf).toUtf8();
}

QByteArray draftMarkedPage(const QByteArray &page)
{
    // Fixed, the mark is printed on every page of the draft.
    static const QByteArray mark = QByteArrayLiteral(
        "<div id=\"brouillon\" style=\"position: fixed; top: 420px; left: 30px; font-size: 96px; "
        "font-weight: bold; color: rgba(200, 0, 0, 0.25); transform: rotate(-30deg); z-index: 10;\">"
        "BROUILLON</div>\r\n");
    QByteArray marked = page;
    const qsizetype body = marked.indexOf("<body>");
    if (body >= 0)
        marked.insert(body + qsizetype(sizeof("<body>") - 1) + 2, mark);
    return marked;
}

void writeDocumentPage(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    QByteArray (*finish)(const QByteArray &page))
{
    // The converter would fetch whatever the page names: the logo is in the
    // page itself, as the bytes checked here.
    const QString logo
        = trimmed(company.logo).isEmpty() ? QString() : logoDataUri(dir + logoFolder, company.logo);
    const QByteArray rendered = renderDocumentPage(record, company, logo);
    const QByteArray page = finish ? finish(rendered) : rendered;
    const QString path = dir + QStringLiteral("html2pdf/facture_devis.html");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
        throw FileError(QStringLiteral("Impossible d'écrire la page du document dans le fichier '%1'")
                            .arg(QDir::toNativeSeparators(path)));
}
