#include "output/DocumentPage.h"

#include "output/DataSetLayout.h"
#include "output/LogoFile.h"
#include "storage/Conversions.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

namespace {
// Each template ends with a line feed after its last line; the line feeds
// only separate template lines, the page gets CR LF when it is written out.
// The head of the page, up to the opening of the top-left block, in two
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
<div id="haut_gauche">
)page";

// Closes the title row of the top-right table and gives its header row, whose
// first cell names the number of a quote or of an invoice, and opens the
// value row.
const char memo7[] = R"page(</tr>
        <tr>
)page";
const char memo7Dates[] = R"page(            <td>Date</td>
            <td>Code client</td>
        </tr>
        <tr>
)page";

// Opens the block of the lines and the table of lines with its header row.
// The header row is a group of its own, which a paged printout repeats at
// the top of every page the table runs onto.
const char memo8[] = R"page(<div id="content">
        <table id="grd_table">
            <thead><tr>
                <th style="width: 100px;">
                    Référence
                </th>
                <th style="width: 100px;">
                    Description
                </th>
                <th style="width: 25px;">
                    Quantité
                </th>
                <th style="width: 60px;">
                    Prix unitaire
                </th>
                <th style="width: 40px;">
                    Total
                </th>
            </tr></thead>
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

QString amountText(qint64 cents)
{
    return centsText(cents) + QStringLiteral(" &euro;");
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
QStringList headMetadata(const QString &type, const QString &numero, const QString &nom_entreprise)
{
    const QString company = htmlEscape(cleanText(nom_entreprise, TextLines::Single));
    return { QStringLiteral("    <title>%1 %2 – %3</title>").arg(type, htmlEscape(numero), company),
        QStringLiteral("    <meta name=\"author\" content=\"%1\">").arg(company),
        QStringLiteral("    <meta name=\"generator\" content=\"Korvane\">") };
}
// What the document is, as its title names it.
QString documentTitle(const Document &document)
{
    if (document.est_devis == 1)
        return QStringLiteral("Devis");
    if (document.type_document == CreditNote)
        return QStringLiteral("Avoir");
    if (document.type_document == DepositInvoice)
        return QStringLiteral("Facture d'acompte");
    return QStringLiteral("Facture");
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

// The rows of the totals that deduct each deposit invoice of a final
// invoice.
QStringList depositRows(const InvoiceRecord &record)
{
    QStringList rows;
    for (const InvoiceRecord::Reference &deposit : record.deposits)
        rows << QStringLiteral("<tr><th>Acompte n&deg; %1 du %2</th><td>- %3</td></tr>")
                    .arg(htmlEscape(deposit.numberText), date_fr(deposit.date),
                        amountText(deposit.grossCents));
    return rows;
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

QByteArray draftMarkedPage(const QByteArray &page)
{
    // Fixed, the mark is printed on every page of the draft.
    static const QByteArray mark = QByteArrayLiteral(
        "<div id=\"brouillon\" style=\"position: fixed; top: 420px; left: 60px; font-size: 110px; "
        "font-weight: bold; color: rgba(200, 0, 0, 0.25); transform: rotate(-30deg); z-index: 10;\">"
        "BROUILLON</div>\r\n");
    QByteArray marked = page;
    const qsizetype body = marked.indexOf("<body>");
    if (body >= 0)
        marked.insert(body + qsizetype(sizeof("<body>") - 1) + 2, mark);
    return marked;
}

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

QByteArray renderDocumentPage(
    const InvoiceRecord &record, const CompanyHeading &company, const QString &logoSource)
{
    const Document &document = record.document;
    const QString &mode_tva = document.mode_tva;
    const QString &date_ = document.date_;
    const QString numero = record.printedNumber();
    const QString &infos_complementaires = document.infos_complementaires;
    const int est_devis = document.est_devis;
    const qint64 deja_paye_centimes = document.deja_paye;
    const int tva = document.tva;

    // A client deleted since reads as code 0 with an empty name and address.
    const Client &client = record.client;
    // What the workspace does not hold of the company: its registrations,
    // bank account and payment texts.
    const Company &registered = record.company;
    const QString dueDate = est_devis == 0 ? mentionDate(document.date_echeance) : QString();
    const QString deliveryDate
        = document.date_livraison == document.date_ ? QString() : mentionDate(document.date_livraison);
    QStringList extraHeaders;
    QStringList extraValues;
    if (!dueDate.isEmpty()) {
        extraHeaders << QStringLiteral("            <td>&Eacute;ch&eacute;ance</td>");
        extraValues << QStringLiteral("<td>") + dueDate + QStringLiteral("</td>");
    }
    if (!deliveryDate.isEmpty()) {
        extraHeaders << QStringLiteral("            <td>Livraison</td>");
        extraValues << QStringLiteral("<td>") + deliveryDate + QStringLiteral("</td>");
    }
    const int numero_client = client.numero;
    const QString &nom_client = client.nom;
    const QString &adresse_client = client.adresse;

    QStringList page;
    appendTemplate(page, memo6);
    page += headMetadata(documentTitle(document), numero, company.nom_entreprise);
    appendTemplate(page, memo6Style);
    if (!logoSource.isEmpty())
        page << QStringLiteral("<img src=\"") + htmlEscape(logoSource)
                + QStringLiteral("\" id=\"logo\"><br>");
    page << QStringLiteral("<b>") + htmlEscape(company.nom_entreprise) + QStringLiteral("</b><br>");
    page << multiline(company.adresse_entreprise) + QStringLiteral("<br>");
    page << htmlEscape(company.telephone_entreprise) + QStringLiteral("<br>");
    page << htmlEscape(company.email_entreprise) + QStringLiteral("<br>");
    page << QStringLiteral("SIRET : ") + htmlEscape(company.SIRET) + QStringLiteral("<br>");
    addMention(page, QStringLiteral("N&deg; TVA intracommunautaire : "), registered.tva_intracommunautaire,
        QStringLiteral("<br>"));
    addMention(page, QString(), registered.immatriculation, QStringLiteral("<br>"));
    page.last() += QStringLiteral("</div>");
    page << QStringLiteral("<table id=\"table_droit\"><tr><th colspan=\"%1\" style=\"text-align : center\">")
                .arg(3 + extraHeaders.size());
    page << documentTitle(document);
    page << QStringLiteral("</th>");
    appendTemplate(page, memo7);
    page << QStringLiteral("            <td>") + numberCaption(document) + QStringLiteral("</td>");
    appendTemplate(page, memo7Dates);
    if (!extraHeaders.isEmpty()) {
        // The dates come after the client code, in cells of the header row
        // that the template has closed.
        page.removeLast();
        page.removeLast();
        page << extraHeaders << QStringLiteral("        </tr>") << QStringLiteral("        <tr>");
    }
    page << QStringLiteral("<td>") + htmlEscape(numero) + QStringLiteral("</td>");
    page << QStringLiteral("<td>") + date_fr(date_) + QStringLiteral("</td>");
    page << QStringLiteral("<td>") + QString::number(numero_client) + QStringLiteral("</td>");
    page << extraValues;
    page << QStringLiteral("</tr></table>");
    page << QStringLiteral("<div id=\"client\">");
    page << QStringLiteral("<b>") + htmlEscape(nom_client) + QStringLiteral("</b><br>");
    page << multiline(adresse_client);
    addMention(page, QStringLiteral("<br>SIREN : "), client.siren, QString());
    addMention(page, QStringLiteral("<br>N&deg; TVA : "), client.tva_intracommunautaire, QString());
    if (!trimmed(client.adresse_livraison).isEmpty())
        page << QStringLiteral("<br><br>Adresse de livraison :<br>")
                + multiline(trimmed(client.adresse_livraison));
    page << creditedInvoice(record);
    page << QStringLiteral("<span id=\"infos_complementaires\"><br><br>") + multiline(infos_complementaires)
            + QStringLiteral("</span>");
    page << QStringLiteral("</div>");
    const QList<Line> &lines = record.lines;
    const DocumentTotals &totals = record.totals;
    // The rate of each line is printed only when it tells lines apart.
    const bool rateColumn = tva == 1 && totals.rates.size() > 1;

    appendTemplate(page, memo8);
    // Before the header of the line total, the template's last four lines.
    if (rateColumn)
        page.insert(page.size() - 4, QStringLiteral("                <th>TVA</th>"));

    // Each line's amount is rounded to the cent once; the totals add those.
    for (const Line &line : lines) {
        page << QStringLiteral("<tr><td class=\"pre-wrap\">");
        page << multiline(line.reference);
        page << QStringLiteral("</td><td class=\"pre-wrap\">");
        page << multiline(line.description);
        page << QStringLiteral("</td><td>") + quantityText(line.quantite_milliemes);
        page << QStringLiteral("</td><td>") + amountText(line.prix_unitaire);
        if (rateColumn)
            page << QStringLiteral("</td><td>") + vatRateText(line.taux_tva);
        page << QStringLiteral("</td><td>")
                + amountText(lineAmount(line.quantite_milliemes, line.prix_unitaire))
                + QStringLiteral("</td></tr>");
    }

    page << QStringLiteral("</table>");
    page << QStringLiteral("<div id=\"tva\">") + htmlEscape(mode_tva) + QStringLiteral("</div>");
    page << QStringLiteral("<table id=\"petit_tab\"><tr><th>Total HT</th><td>");
    page << amountText(totals.netCents);
    if (rateColumn) {
        for (const RateTotal &rate : totals.rates) {
            page << QStringLiteral("</td></tr><tr><th>TVA ") + vatRateText(rate.vatRate)
                    + QStringLiteral("</th><td>");
            page << amountText(rate.vatCents);
        }
    } else {
        page << QStringLiteral("</td></tr><tr><th>TVA</th><td>");
        page << amountText(totals.vatCents);
    }
    page << QStringLiteral("</td></tr><tr><th>Total TTC</th><td>");
    page << amountText(totals.grossCents);
    page << QStringLiteral("</td></tr>");
    if (est_devis == 0 && document.type_document != CreditNote) {
        page << depositRows(record);
        page << QStringLiteral("<tr><th>Déjà payé</th><td>") + amountText(deja_paye_centimes)
                + QStringLiteral("</td></tr>");
        page << QStringLiteral("<tr><th>&Agrave; payer</th><td>")
                + amountText(totals.grossCents - deja_paye_centimes - record.depositsCents())
                + QStringLiteral("</td></tr>");
    }
    const QStringList mentions
        = est_devis == 0 ? invoiceMentions(document, registered, client) : QStringList();
    if (est_devis == 1) {
        page << QStringLiteral("</table>") << quoteAcceptance(document)
             << QStringLiteral("</div><div id=\"bas\">");
    } else if (mentions.isEmpty()) {
        page << QStringLiteral("</table></div><div id=\"bas\">");
    } else {
        page << QStringLiteral("</table>") << QStringLiteral("<div id=\"mentions\">");
        for (const QString &mention : mentions)
            page << QStringLiteral("<p>") + mention + QStringLiteral("</p>");
        page << QStringLiteral("</div></div><div id=\"bas\">");
    }
    page << htmlEscape(company.forme_entreprise) + QStringLiteral(" - SIREN : ") + htmlEscape(company.SIREN);
    // The band may wrap between two mentions, never inside one: an IBAN cut
    // in two, or a line starting with ": BNPAFRPP", would be misread.
    const QString whole = QStringLiteral("<span style=\"white-space: nowrap\">");
    addMention(page, QStringLiteral(" - ") + whole + QStringLiteral("IBAN : "), registered.iban,
        QStringLiteral("</span>"));
    addMention(page, QStringLiteral(" - ") + whole + QStringLiteral("BIC : "), registered.bic,
        QStringLiteral("</span>"));
    page << QStringLiteral("</div></body></html>");

    const QString crlf = QStringLiteral("\r\n");
    return (page.join(crlf) + crlf).toUtf8();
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
