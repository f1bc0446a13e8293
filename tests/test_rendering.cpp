/*
 * Tests the page that readInvoiceRecord and renderDocumentPage build from a stored invoice or
 * quote. It also tests writeDocumentPage, which writes that page into the html2pdf folder, and
 * documentFileName. Each test makes a Fixture with its own database in a temporary folder, stores
 * a client, a document and its lines as the workspace does, and renders with the fixture's company
 * heading and logo source. Amounts are stored as whole cents, quantities as whole units or in
 * thousandths, and VAT rates in hundredths of a percent. The page prints them French style, with a
 * decimal comma and euro entities.
 */
#include "ScriptedPlatform.h"
#include "output/DocumentFileName.h"
#include "output/DocumentPage.h"
#include "output/LogoFile.h"
#include "storage/Database.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A database of its own in a temporary application folder, with one company
// heading and helpers that store clients, documents and lines as the
// workspace does.
class Fixture {
public:
    // Opens the fixture's database in its own folder and fills the heading with fixed values that
    // the hand-written expected page repeats.
    Fixture()
    {
        db.setPath(folder.path() + QStringLiteral("/base.db"));
        db.open();
        // The stored logo name is never printed; only logoSource reaches the page.
        company.logo = QStringLiteral("3.png");
        logoSource = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        company.nom_entreprise = QStringLiteral("Acme");
        company.adresse_entreprise = QStringLiteral("1 rue de la Paix");
        company.telephone_entreprise = QStringLiteral("01 23 45 67 89");
        company.email_entreprise = QStringLiteral("contact@acme.fr");
        company.SIRET = QStringLiteral("12345678900011");
        company.SIREN = QStringLiteral("123456789");
        company.forme_entreprise = QStringLiteral("SARL");
    }

    // Returns the folder path with a trailing slash, as writeDocumentPage and the file paths built
    // below expect.
    QString dir() const { return folder.path() + QLatin1Char('/'); }

    // Stores a client of company 1 whose identifier is C followed by its number, and returns its
    // row id, which documents use to point at it. The number is the client code printed in the
    // page header.
    int addClient(int numero, const QString &nom, const QString &adresse)
    {
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                               "VALUES (:I, :N, :A, :U, 1)"),
            { QStringLiteral("C%1").arg(numero), nom, adresse, numero });
        return db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
    }

    // Holds a document's stored fields, defaulting to an invoice with VAT, number 42 and an ISO
    // date. deja_paye is in cents.
    struct Document {
        int est_devis = 0;
        int tva = 1;
        QString mode_tva = QStringLiteral("TVA 20 %");
        int numero = 42;
        QString date_ = QStringLiteral("2023-04-05");
        int client = 0;
        QString infos_complementaires;
        int deja_paye = 0;
    };

    // Stores the document for company 1 and returns its row id.
    int addDocument(const Document &d)
    {
        db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, "
                               "client, infos_complementaires, entreprise, deja_paye) "
                               "VALUES (:N, :E, :M, :T, :U, :D, :C, :I, 1, :P)"),
            { QStringLiteral("Document"), d.est_devis, d.mode_tva, d.tva, d.numero, d.date_, d.client,
                d.infos_complementaires, d.deja_paye });
        return db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
    }

    // Stores a line with a whole-unit quantity, a unit price in cents, and its place in the ordre
    // sort.
    void addLine(int document, const QString &reference, const QString &description, int quantite,
        int prix_unitaire, int ordre)
    {
        db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                               "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
            { document, reference, description, quantite, prix_unitaire, ordre });
    }

    // A line as the editor now writes it: a quantity in thousandths, a rate.
    void addRatedLine(int document, qint64 milli, int prix_unitaire, int taux, int ordre)
    {
        // A quantity of 2500 thousandths is 2,5 units. The rate is in hundredths of a percent:
        // 2000 is 20 % and 550 is 5,5 %. Reference and description are fixed.
        db.exec(QStringLiteral(
                    "INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                    "quantite_milliemes, prix_unitaire, taux_tva, ordre) VALUES (:F, 'R', 'D', :Q, :P, "
                    ":T, :O)"),
            { document, milli, prix_unitaire, taux, ordre });
    }

    // Reads the record back from the database and renders it without writing a file. It uses the
    // current heading and logoSource, so a test can change either one first.
    QByteArray render(int document)
    {
        return renderDocumentPage(readInvoiceRecord(db, document), company, logoSource);
    }

    QTemporaryDir folder;
    Database db;
    CompanyHeading company;
    // What writeDocumentPage makes of the company's logo file.
    QString logoSource;
};

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The page lines that follow the opening of the top-left block.
QByteArray afterHead(const QByteArray &page)
{
    // The marker ends in CRLF like every page line. When the marker is absent, the empty result
    // makes any non-empty startsWith check fail.
    const QByteArray marker = "<div id=\"haut_gauche\">\r\n";
    const qsizetype at = page.indexOf(marker);
    return at < 0 ? QByteArray() : page.mid(at + marker.size());
}

// The page as written out by hand: every template line and every data line of
// an invoice with two lines given in reverse order.
const char expectedInvoice[] = R"page(<!DOCTYPE html>
<html lang="en">

<head>
    <meta http-equiv="X-UA-Compatible" content="IE=edge">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>Facture 42 – Acme</title>
    <meta name="author" content="Acme">
    <meta name="generator" content="Korvane">
    <style>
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
<img src="data:image/png;base64,iVBORw0KGgo=" id="logo"><br>
<b>Acme</b><br>
1 rue de la Paix<br>
01 23 45 67 89<br>
contact@acme.fr<br>
SIRET : 12345678900011<br>
</div>
<table id="table_droit"><tr><th colspan="3">Facture</th></tr>
<tr><td>N&deg; de Facture</td><td>Date</td><td>Code client</td></tr>
<tr><td>42</td><td>05/04/2023</td><td>7</td></tr></table>
<div id="suite">Facture n&deg;&nbsp;42 &ndash; Dupont SA</div>
<div id="client">
<b>Dupont SA</b><br>
3 avenue Foch
<span id="infos_complementaires"><br><br>Paiement à 30 jours</span>
</div>
<div id="content">
<table id="grd_table"><thead><tr><th class="reference">Référence</th><th>Description</th><th class="quantite">Quantité</th><th class="unite">Unité</th><th class="prix">Prix unitaire</th><th class="prix">Total</th></tr></thead>
<tr><td>REF-2</td><td>Déplacement</td>
<td class="nombre">1</td><td>pièce</td><td class="nombre">45,50&nbsp;&euro;</td><td class="nombre">45,50&nbsp;&euro;</td></tr>
<tr><td>REF-1</td><td>Conseil</td>
<td class="nombre">2</td><td>pièce</td><td class="nombre">150,00&nbsp;&euro;</td><td class="nombre">300,00&nbsp;&euro;</td></tr>
</table>
<table id="totaux"><tr><td>
<table id="recap_tva"><tr><th>Base HT</th><th>Taux</th><th>TVA</th></tr>
<tr><td>345,50&nbsp;&euro;</td><td>20&nbsp;%</td><td>69,10&nbsp;&euro;</td></tr>
</table>
</td><td>
<table id="petit_tab">
<tr><th>Total HT</th><td>345,50&nbsp;&euro;</td></tr>
<tr><th>Total TVA</th><td>69,10&nbsp;&euro;</td></tr>
<tr><th>Total TTC</th><td>414,60&nbsp;&euro;</td></tr>
<tr><th>Déjà payé</th><td>10,00&nbsp;&euro;</td></tr>
<tr><th>&Agrave; payer</th><td>404,60&nbsp;&euro;</td></tr>
</table>
</td></tr></table>
<div id="mentions">
<p>TVA 20 %</p>
</div>
</div>
<div id="bas"><span style="white-space: nowrap">SARL</span> - <span style="white-space: nowrap">SIREN : 123456789</span></div>
</body></html>
)page";

// Turns the bare line feeds of the hand-written page into the CRLF line ends the renderer writes.
// A literal that already held CRLF would get a doubled carriage return.
QByteArray withCrLf(const char *text)
{
    QByteArray bytes(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}
} // namespace

class RenderingTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void wholeInvoicePage();
    void amounts_data();
    void amounts();
    void logoLine_data();
    void logoLine();
    void multiLineTexts();
    void dataIsEscaped();
    void textOutsideWindows1252();
    void equalOrderKeepsDatabaseOrder();
    void missingClient();
    void badStoredDateStops();
    void writesThePageFile();
    void missingFolderIsAFileError();
    void vatPerRate_data();
    void vatPerRate();
    void filledInvoiceShowsEveryMention();
    void mentionsFollowTheClientAndTheTerms_data();
    void mentionsFollowTheClientAndTheTerms();
    void readableFileNames_data();
    void readableFileNames();
};

void RenderingTest::init()
{
    // Installs the scripted platform before every test function.
    installScriptedPlatform();
}

void RenderingTest::wholeInvoicePage()
{
    Fixture f;
    Fixture::Document d;
    // Client number 7 is the client code printed in the header table.
    d.client = f.addClient(7, QStringLiteral("Dupont SA"), QStringLiteral("3 avenue Foch"));
    d.infos_complementaires = QStringLiteral("Paiement à 30 jours");
    // 1000 cents is the 10,00 already paid.
    d.deja_paye = 1000;
    const int id = f.addDocument(d);
    // The lines are given with ordre 2 and then 1, so the page lists them in reverse. 2 × 150,00 =
    // 300,00, plus 45,50, gives 345,50 net, then 69,10 of VAT at 20 %, 414,60 gross and 404,60
    // still due.
    f.addLine(id, QStringLiteral("REF-1"), QStringLiteral("Conseil"), 2, 15000, 2);
    f.addLine(id, QStringLiteral("REF-2"), QStringLiteral("Déplacement"), 1, 4550, 1);
    // A line of another document stays out.
    f.addLine(f.addDocument(d), QStringLiteral("AUTRE"), QString(), 1, 100, 0);

    const QByteArray page = f.render(id);
    const QByteArray expected = withCrLf(expectedInvoice);
    // The page has 149 CRLF line ends, one for every template and data line of the expected page.
    QCOMPARE(page.count("\r\n"), 149);
    QCOMPARE(page, expected);
}

void RenderingTest::amounts_data()
{
    QTest::addColumn<int>("est_devis");
    QTest::addColumn<int>("tva");
    QTest::addColumn<int>("quantite"); // 0: no line at all
    QTest::addColumn<int>("prix_unitaire");
    QTest::addColumn<int>("deja_paye");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("totals"); // HT, TVA, TTC
    QTest::addColumn<QStringList>("paidAndDue"); // empty on a quote

    const QStringList zeros { "0,00", "0,00", "0,00" };
    // The VAT is rounded to the nearest cent, 19,998 giving 20,00 (cut, it
    // once printed 19,99 and totals that did not add up).
    const QStringList vat { "99,99", "20,00", "119,99" };
    // With no line every total is zero, and an amount paid gives a negative amount due: 1234 cents
    // paid leaves -12,34.
    QTest::newRow("no lines") << 0 << 1 << 0 << 0 << 0 << "Facture" << zeros
                              << QStringList { "0,00", "0,00" };
    QTest::newRow("no lines, paid") << 0 << 1 << 0 << 0 << 1234 << "Facture" << zeros
                                    << QStringList { "12,34", "-12,34" };
    // 3 × 33,33 = 99,99 net; the VAT of 19,998 rounds to 20,00, for 119,99 gross. 100,00 paid
    // leaves 19,99 due and 200,00 paid leaves -80,01.
    QTest::newRow("3 x 33,33 with VAT")
        << 0 << 1 << 3 << 3333 << 0 << "Facture" << vat << QStringList { "0,00", "119,99" };
    QTest::newRow("3 x 33,33 with VAT, 100 paid")
        << 0 << 1 << 3 << 3333 << 10000 << "Facture" << vat << QStringList { "100,00", "19,99" };
    QTest::newRow("paid beyond the total")
        << 0 << 1 << 3 << 3333 << 20000 << "Facture" << vat << QStringList { "200,00", "-80,01" };
    // Only tva 1 adds VAT; with 0 or 2 the VAT stays at zero and the gross equals the net.
    QTest::newRow("tva 0") << 0 << 0 << 3 << 3333 << 0 << "Facture"
                           << QStringList { "99,99", "0,00", "99,99" } << QStringList { "0,00", "99,99" };
    QTest::newRow("tva 2 counts as no VAT")
        << 0 << 2 << 3 << 3333 << 0 << "Facture" << QStringList { "99,99", "0,00", "99,99" }
        << QStringList { "0,00", "99,99" };
    // Only est_devis 1 makes a quote, titled Devis, with no paid or due rows even when something
    // was paid. est_devis 2 is titled Facture but also leaves those rows out.
    QTest::newRow("quote") << 1 << 1 << 3 << 3333 << 10000 << "Devis" << vat << QStringList();
    QTest::newRow("est_devis 2") << 2 << 1 << 3 << 3333 << 10000 << "Facture" << vat << QStringList();
}

void RenderingTest::amounts()
{
    QFETCH(int, est_devis);
    QFETCH(int, tva);
    QFETCH(int, quantite);
    QFETCH(int, prix_unitaire);
    QFETCH(int, deja_paye);
    QFETCH(QString, title);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, paidAndDue);

    Fixture f;
    Fixture::Document d;
    d.est_devis = est_devis;
    d.tva = tva;
    d.deja_paye = deja_paye;
    const int id = f.addDocument(d);
    // Without a line the table closes right after its header row, as checked below.
    if (quantite != 0)
        f.addLine(id, QStringLiteral("R"), QStringLiteral("D"), quantite, prix_unitaire, 1);
    const QByteArray page = f.render(id);

    QVERIFY(page.contains("<th colspan=\"3\">" + utf8(title) + "</th></tr>\r\n"));
    QVERIFY(page.contains(utf8("<title>" + title + " 42 – Acme</title>")));
    // The number heading differs in case between the two kinds of document.
    const QByteArray numberHeading
        = title == QLatin1String("Devis") ? "N&deg; de devis" : "N&deg; de Facture";
    QVERIFY(page.contains("<td>" + numberHeading + "</td>"));

    if (quantite != 0)
        QVERIFY(
            page.contains(utf8(QStringLiteral("<td class=\"nombre\">3</td><td>pièce</td><td class=\"nombre\">"
                                              "33,33&nbsp;&euro;</td><td class=\"nombre\">99,99&nbsp;&euro;"
                                              "</td></tr>\r\n</table>\r\n"))));
    else
        QVERIFY(page.contains("</tr></thead>\r\n</table>\r\n"));

    // The totals block must appear as one contiguous run of lines, with the paid and due rows only
    // when expected.
    QByteArray block = "<table id=\"petit_tab\">\r\n<tr><th>Total HT</th><td>" + utf8(totals[0])
        + "&nbsp;&euro;</td></tr>\r\n<tr><th>Total TVA</th><td>" + utf8(totals[1])
        + "&nbsp;&euro;</td></tr>\r\n<tr><th>Total TTC</th><td>" + utf8(totals[2])
        + "&nbsp;&euro;</td></tr>\r\n";
    if (!paidAndDue.isEmpty())
        block += utf8(QStringLiteral("<tr><th>Déjà payé</th><td>")) + utf8(paidAndDue[0])
            + "&nbsp;&euro;</td></tr>\r\n<tr><th>&Agrave; payer</th><td>" + utf8(paidAndDue[1])
            + "&nbsp;&euro;</td></tr>\r\n";
    block += "</table>\r\n</td></tr></table>\r\n";
    // A quote ends with the block its client signs, after its totals.
    if (title == QLatin1String("Devis"))
        QVERIFY(page.indexOf("<div id=\"bon_pour_accord\"") > page.indexOf(block));
    // On failure, the page from the totals table onward is printed.
    QVERIFY2(page.contains(block), page.mid(page.indexOf("<table id=\"petit_tab\">")).constData());
    QCOMPARE(page.contains(utf8(QStringLiteral("Déjà payé"))), !paidAndDue.isEmpty());
    QCOMPARE(page.contains("&Agrave; payer"), !paidAndDue.isEmpty());
}

void RenderingTest::logoLine_data()
{
    QTest::addColumn<QString>("logoSource");
    QTest::addColumn<QByteArray>("firstLines");
    // An empty logo source leaves out the img line, so the company name is the block's first line.
    QTest::newRow("none") << "" << QByteArray("<b>Acme</b><br>\r\n");
    QTest::newRow("picture") << "data:image/jpeg;base64,/9j/4AAQ"
                             << QByteArray("<img src=\"data:image/jpeg;base64,/9j/4AAQ\" id=\"logo\"><br>\r\n"
                                           "<b>Acme</b><br>\r\n");
}

void RenderingTest::logoLine()
{
    QFETCH(QString, logoSource);
    QFETCH(QByteArray, firstLines);
    Fixture f;
    f.logoSource = logoSource;
    const QByteArray page = f.render(f.addDocument({}));
    QVERIFY(afterHead(page).startsWith(firstLines));
    QCOMPARE(page.contains("<img"), firstLines.startsWith("<img"));
    // The stored name never reaches the page, whose converter would resolve it.
    QVERIFY(!page.contains(utf8(f.company.logo)));
}

void RenderingTest::multiLineTexts()
{
    // Texts typed on several lines keep their line feed after each "<br>".
    Fixture f;
    // Line breaks are stored as CRLF. Each becomes <br> followed by a bare line feed, while the
    // page's own lines end in CRLF.
    f.company.adresse_entreprise = QStringLiteral("a\r\nb");
    Fixture::Document d;
    d.client = f.addClient(1, QStringLiteral("Client"), QStringLiteral("c\r\nd"));
    d.infos_complementaires = QStringLiteral("e\r\nf");
    const int id = f.addDocument(d);
    f.addLine(id, QStringLiteral("g\r\nh"), QStringLiteral("i\r\nj"), 1, 100, 0);
    const QByteArray page = f.render(id);
    QVERIFY(page.contains("\r\na<br>\nb<br>\r\n01 23 45 67 89<br>\r\n"));
    QVERIFY(page.contains("<b>Client</b><br>\r\nc<br>\nd\r\n<span"));
    QVERIFY(page.contains("<span id=\"infos_complementaires\"><br><br>e<br>\nf</span>\r\n"));
    QVERIFY(page.contains("<tr><td>g<br>\nh</td><td>i<br>\nj</td>\r\n"));
}

void RenderingTest::dataIsEscaped()
{
    // Every text of the data prints as typed, never as markup.
    const QString raw = QStringLiteral("X<&\">");
    // Each field's value is the raw text followed by the field's name, so every escaped occurrence
    // traces back to its field. The characters <, &, " and > become entity references.
    const QString shown = QStringLiteral("X&lt;&amp;&quot;&gt;");
    const QStringList fields { "nom_entreprise", "adresse_entreprise", "telephone_entreprise",
        "email_entreprise", "SIRET", "SIREN", "forme_entreprise", "nom_client", "adresse_client",
        "infos_complementaires", "mode_tva", "reference", "description" };
    const auto value = [&](const char *field) { return raw + QLatin1String(field); };

    Fixture f;
    // The values are brace-initialised in the order of the heading's fields, starting with the
    // logo.
    f.company = { value("logo"), value("nom_entreprise"), value("adresse_entreprise"),
        value("telephone_entreprise"), value("email_entreprise"), value("SIRET"), value("SIREN"),
        value("forme_entreprise") };
    Fixture::Document d;
    d.client = f.addClient(1, value("nom_client"), value("adresse_client"));
    d.infos_complementaires = value("infos_complementaires");
    d.mode_tva = value("mode_tva");
    const int id = f.addDocument(d);
    f.addLine(id, value("reference"), value("description"), 1, 100, 0);
    const QByteArray page = f.render(id);

    for (const QString &field : fields)
        QVERIFY2(page.contains(utf8(shown + field)), qPrintable(field));
    // No raw < from the data survives anywhere on the page.
    QVERIFY(!page.contains("X<"));
    // The logo's stored name is not printed at all.
    QVERIFY(!page.contains(utf8(shown + QStringLiteral("logo"))));
    QVERIFY(page.contains("<b>X&lt;&amp;&quot;&gt;nom_client</b><br>\r\n"));

    // Escaping comes before the line breaks, which stay markup.
    Fixture g;
    Fixture::Document e;
    // The markup in the address is escaped first, and only then is its line break turned into a
    // <br>, which stays unescaped.
    e.client = g.addClient(1, QStringLiteral("Dupont & <Fils>"), QStringLiteral("<i>\r\nici"));
    const QByteArray other = g.render(g.addDocument(e));
    QVERIFY(other.contains("<b>Dupont &amp; &lt;Fils&gt;</b><br>\r\n&lt;i&gt;<br>\nici\r\n"));
}

void RenderingTest::textOutsideWindows1252()
{
    // The text mixes Windows-1252 characters with others outside that set, and all of them are
    // written as their UTF-8 bytes. The page has no byte-order mark and no charset declaration,
    // and the fixed heading of the line table is UTF-8 as well.
    const QString text = QStringLiteral("€ — ☃ 日本");
    Fixture f;
    Fixture::Document d;
    d.client = f.addClient(1, text, QString());
    const QByteArray page = f.render(f.addDocument(d));
    QVERIFY(page.startsWith("<!DOCTYPE html>\r\n")); // no byte-order mark
    QVERIFY(page.contains("<b>\xe2\x82\xac \xe2\x80\x94 \xe2\x98\x83 \xe6\x97\xa5\xe6\x9c\xac</b><br>\r\n"));
    QVERIFY(page.contains("R\xc3\xa9"
                          "f\xc3\xa9rence"));
    QVERIFY(!page.contains("charset"));
}

void RenderingTest::equalOrderKeepsDatabaseOrder()
{
    Fixture f;
    const int id = f.addDocument({});
    // Three lines share ordre 5 and are stored as B, C, A. Sorting by ordre keeps them in that
    // stored order between the lines with ordre 1 and 9.
    f.addLine(id, QStringLiteral("B"), QString(), 1, 100, 5);
    f.addLine(id, QStringLiteral("C"), QString(), 1, 100, 5);
    f.addLine(id, QStringLiteral("A"), QString(), 1, 100, 5);
    f.addLine(id, QStringLiteral("first"), QString(), 1, 100, 1);
    f.addLine(id, QStringLiteral("last"), QString(), 1, 100, 9);
    const QByteArray whole = f.render(id);
    const qsizetype table = whole.indexOf("<table id=\"grd_table\">");
    // Cuts the page down to the line table and takes the first cell of each data row. Header cells
    // are th, so <tr><td> matches data rows only.
    const QByteArray page = whole.mid(table, whole.indexOf("</table>", table) - table);
    QStringList references;
    const QByteArray cell = "<tr><td>";
    for (qsizetype at = page.indexOf(cell); at >= 0; at = page.indexOf(cell, at + 1)) {
        const qsizetype start = at + cell.size();
        references << QString::fromUtf8(page.mid(start, page.indexOf("</td>", start) - start));
    }
    QCOMPARE(references, (QStringList { "first", "B", "C", "A", "last" }));
}

void RenderingTest::missingClient()
{
    Fixture f;
    Fixture::Document d;
    // No client has id 999, so the client code prints as 0 and the name and address come out
    // empty.
    d.client = 999;
    const QByteArray page = f.render(f.addDocument(d));
    QVERIFY(page.contains("<td>05/04/2023</td><td>0</td></tr></table>\r\n"));
    QVERIFY(page.contains("<div id=\"client\">\r\n<b></b><br>\r\n\r\n</div>"));
}

void RenderingTest::badStoredDateStops()
{
    Fixture f;
    Fixture::Document d;
    // A date not in the stored ISO form causes a conversion error that names the value.
    d.date_ = QStringLiteral("05/04/2023");
    const int id = f.addDocument(d);
    // The output folder exists, so an absent file shows that nothing was written before the error.
    QDir().mkpath(f.dir() + QStringLiteral("html2pdf"));
    try {
        writeDocumentPage(readInvoiceRecord(f.db, id), f.company, f.dir());
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("'05/04/2023' n'est pas une date correcte"));
    }
    QVERIFY(!QFile::exists(f.dir() + QStringLiteral("html2pdf/facture_devis.html")));
}

void RenderingTest::writesThePageFile()
{
    Fixture f;
    QDir().mkpath(f.dir() + QStringLiteral("html2pdf"));
    const QString path = f.dir() + QStringLiteral("html2pdf/facture_devis.html");
    // Leaves a longer file from before. The comparison below reads the whole file, so any leftover
    // tail would fail it.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(20000, 'x'));
    old.close();

    // The page names only a logo that the folder logos holds.
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(QDir().mkpath(f.dir() + QStringLiteral("logos")));
    // The picture is saved under the name the heading stores, so writeDocumentPage finds it in the
    // logos folder.
    QVERIFY(logo.save(f.dir() + QStringLiteral("logos/3.png"), "PNG"));
    const int id = f.addDocument({});
    writeDocumentPage(readInvoiceRecord(f.db, id), f.company, f.dir());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The expected bytes use the same data URI derived from the saved picture, so the written file
    // must equal render() exactly.
    f.logoSource = logoDataUri(f.dir() + QStringLiteral("logos"), QStringLiteral("3.png"));
    QVERIFY(f.logoSource.startsWith(QStringLiteral("data:image/png;base64,iVBORw0KGgo")));
    QCOMPARE(written.readAll(), f.render(id));
}

void RenderingTest::missingFolderIsAFileError()
{
    Fixture f;
    const int id = f.addDocument({});
    try {
        // Without the html2pdf folder the write fails with a FileError naming the page path in
        // native separators.
        writeDocumentPage(readInvoiceRecord(f.db, id), f.company, f.dir());
        QFAIL("no error");
    } catch (const FileError &e) {
        QCOMPARE(e.message(),
            QStringLiteral("Impossible d'écrire la page du document dans le fichier '%1'")
                .arg(QDir::toNativeSeparators(f.dir() + "html2pdf/facture_devis.html")));
    }
}

void RenderingTest::vatPerRate_data()
{
    QTest::addColumn<QStringList>("lines"); // "thousandths price rate"
    QTest::addColumn<QStringList>("lineAmounts");
    QTest::addColumn<QStringList>("vatRows"); // "base=rate=VAT" of the VAT summary
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("gross");

    // Each line is given as thousandths, price and rate: 3000 3333 2000 is 3 units at 33,33 and 20
    // %. With a single rate the line table has no rate column, but the summary still prints the
    // rate.
    QTest::newRow("one rate: its rate printed, no rate column")
        << QStringList { "3000 3333 2000" } << QStringList { "99,99" } << QStringList { "99,99=20=20,00" }
        << "99,99"
        << "119,99";
    // 2,5 × 33,33 = 83,325, rounded half away from zero to 83,33. Its VAT of 16,665 rounds to
    // 16,67, for 100,00 gross.
    QTest::newRow("2,5 x 33,33: line rounded half away from zero")
        << QStringList { "2500 3333 2000" } << QStringList { "83,33" } << QStringList { "83,33=20=16,67" }
        << "83,33"
        << "100,00";
    // 0,99 at 5,5 % gives 0,05445 of VAT, printed as 0,05.
    QTest::newRow("5,5 % on 0,99") << QStringList { "1000 99 550" } << QStringList { "0,99" }
                                   << QStringList { "0,99=5,5=0,05" } << "0,99"
                                   << "1,04";
    // The summary has one row per rate, highest first. 51,00 at 20 % gives 10,20. 1,5 × 9,99 =
    // 14,985 becomes 14,99, which at 10 % gives 1,50. 100,00 at 5,5 % gives 5,50. Net 165,99, VAT
    // 17,20, gross 183,19.
    QTest::newRow("mixed rates: one row per rate, highest first")
        << QStringList { "1000 10000 550", "2000 2550 2000", "1500 999 1000" }
        << QStringList { "100,00", "51,00", "14,99" }
        << QStringList { "51,00=20=10,20", "14,99=10=1,50", "100,00=5,5=5,50" } << "165,99"
        << "183,19";
    // A quantity of -1 makes a line of -12,50, so the 20 % base is 50,00 - 12,50 = 37,50, with
    // 7,50 of VAT. The 0 % rate still gets its own row.
    QTest::newRow("a negative line lowers its rate's base")
        << QStringList { "1000 5000 2000", "-1000 1250 2000", "1000 1000 0" }
        << QStringList { "50,00", "-12,50", "10,00" } << QStringList { "37,50=20=7,50", "10,00=0=0,00" }
        << "47,50"
        << "55,00";
    // 0,001 × 1,00 rounds to 0,00, yet the rate keeps its row in the summary.
    QTest::newRow("a thousandth of a unit")
        << QStringList { "1 100 2000" } << QStringList { "0,00" } << QStringList { "0,00=20=0,00" } << "0,00"
        << "0,00";
    // Thousands are grouped with a narrow no-break space. Net 55 897,58 - 1 000 000,00 = -944
    // 102,42; VAT 11 179,52 - 100 000,00 = -88 820,48; gross -1 032 922,90.
    QTest::newRow("thousands apart") << QStringList { "1000 5589758 2000", "-1000 100000000 1000" }
                                     << QStringList { "55\u202F897,58", "-1\u202F000\u202F000,00" }
                                     << QStringList { "55\u202F897,58=20=11\u202F179,52",
                                            "-1\u202F000\u202F000,00=10=-100\u202F000,00" }
                                     << "-944\u202F102,42"
                                     << "-1\u202F032\u202F922,90";
}

void RenderingTest::vatPerRate()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, lineAmounts);
    QFETCH(QStringList, vatRows);
    QFETCH(QString, net);
    QFETCH(QString, gross);

    Fixture f;
    const int id = f.addDocument(Fixture::Document());
    int ordre = 0;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        f.addRatedLine(id, parts[0].toLongLong(), parts[1].toInt(), parts[2].toInt(), ++ordre);
    }
    const QString page = QString::fromUtf8(f.render(id));

    // The rate column appears only when the summary has more than one row.
    const bool rateColumn = vatRows.size() > 1;
    QCOMPARE(page.contains(QStringLiteral("<th class=\"taux\">TVA</th>")), rateColumn);
    const auto cell = [](const QString &text) { return QStringLiteral("<td class=\"nombre\">") + text; };
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // 2000 / 100.0 prints 20 and 550 prints 5.5, which the page shows as 5,5 with a comma.
        const QString rate = QString::number(lines[k].split(QLatin1Char(' '))[2].toInt() / 100.0);
        const QString rateCell = rateColumn
            ? cell(QString(rate).replace(QLatin1Char('.'), QLatin1Char(','))) + QStringLiteral("&nbsp;%</td>")
            : QString();
        // Each line ends with its rate cell, when the column exists, followed by its amount cell.
        QVERIFY2(page.contains(rateCell + cell(lineAmounts[k]) + QStringLiteral("&nbsp;&euro;</td></tr>")),
            qPrintable(lineAmounts[k]));
    }
    // The VAT summary: base, rate and VAT of each rate, highest first.
    QString summary = QStringLiteral("<tr><th>Base HT</th><th>Taux</th><th>TVA</th></tr>\r\n");
    for (const QString &row : vatRows) {
        const QStringList parts = row.split(QLatin1Char('='));
        summary
            += QStringLiteral("<tr><td>%1&nbsp;&euro;</td><td>%2&nbsp;%</td><td>%3&nbsp;&euro;</td></tr>\r\n")
                   .arg(parts[0], parts[1], parts[2]);
    }
    summary += QStringLiteral("</table>");
    QVERIFY2(page.contains(summary), qPrintable(page.mid(page.indexOf(QStringLiteral("recap_tva")))));
    QVERIFY(
        page.contains(QStringLiteral("<tr><th>Total HT</th><td>") + net + QStringLiteral("&nbsp;&euro;")));
    QVERIFY(
        page.contains(QStringLiteral("<tr><th>Total TTC</th><td>") + gross + QStringLiteral("&nbsp;&euro;")));
}

namespace {
// A company, a client and an invoice with every mention filled.
int fillEveryMention(Fixture &f)
{
    // Stores company 1 with every legal mention. The registration text holds markup and the
    // discount terms hold an ampersand, so their escaping shows on the page.
    f.db.exec(QStringLiteral(
                  "INSERT INTO entreprise (id, nom, forme, siren, tva_intracommunautaire, immatriculation, "
                  "iban, bic, delai_paiement, penalites_retard, escompte) VALUES (1, 'Acme', 'SARL', "
                  "'732829320', 'FR44732829320', :R, 'FR7630006000011234567890189', 'BNPAFRPP', 30, :P, :E)"),
        { QStringLiteral("RCS Strasbourg <B> 732 829 320"), QStringLiteral("Pénalités : 3 × taux légal"),
            QStringLiteral("Pas d'escompte & rien") });
    const int client
        = f.addClient(7, QStringLiteral("Dupont SA"), QStringLiteral("3 avenue Foch\r\n75016 Paris"));
    // Makes the client professional and gives it a delivery address holding quotes and a line
    // break.
    f.db.exec(
        QStringLiteral("UPDATE client SET siren = '552100554', tva_intracommunautaire = 'FR03552100554', "
                       "adresse_livraison = :L, professionnel = 1 WHERE id = :I"),
        { QStringLiteral("Chantier \"Nord\"\r\n67000 Strasbourg"), client });
    Fixture::Document d;
    d.client = client;
    const int id = f.addDocument(d);
    // Sets the due and delivery dates, the nature of the operation and the option for VAT on
    // debits.
    f.db.exec(QStringLiteral(
                  "UPDATE facture_devis SET date_echeance = '2023-05-05', date_livraison = '2023-04-01', "
                  "nature = 'Prestation de services', tva_debits = 1 WHERE id = :I"),
        { id });
    // Adds 2,5 × 33,33 at 20 % and 1 × 0,99 at 5,5 %, giving the summary rows 83,33 with 16,67 and
    // 0,99 with 0,05.
    f.addRatedLine(id, 2500, 3333, 2000, 1);
    f.addRatedLine(id, 1000, 99, 550, 2);
    return id;
}
} // namespace

void RenderingTest::filledInvoiceShowsEveryMention()
{
    Fixture f;
    const QString page = QString::fromUtf8(f.render(fillEveryMention(f)));
    // The due and delivery dates each add a header column, five in all, printed as day/month/year.
    // The footer's SIREN comes from the heading, while IBAN and BIC come from the stored company.
    const QStringList expected {
        QStringLiteral("N&deg; TVA intracommunautaire : FR44732829320<br>"),
        QStringLiteral("RCS Strasbourg &lt;B&gt; 732 829 320<br>"),
        QStringLiteral("<th colspan=\"5\""),
        QStringLiteral("<td>&Eacute;ch&eacute;ance</td>"),
        QStringLiteral("<td>Livraison</td>"),
        QStringLiteral("<td>05/05/2023</td>"),
        QStringLiteral("<td>01/04/2023</td>"),
        QStringLiteral("<br>SIREN : 552100554"),
        QStringLiteral("<br>N&deg; TVA : FR03552100554"),
        QStringLiteral("Adresse de livraison :<br>Chantier &quot;Nord&quot;<br>\n67000 Strasbourg"),
        QStringLiteral("<td>83,33&nbsp;&euro;</td><td>20&nbsp;%</td><td>16,67&nbsp;&euro;</td>"),
        QStringLiteral("<td>0,99&nbsp;&euro;</td><td>5,5&nbsp;%</td><td>0,05&nbsp;&euro;</td>"),
        QStringLiteral("<td>pièce</td>"),
        QStringLiteral("<p>Échéance : 05/05/2023</p>"),
        QStringLiteral("<p>Pénalités : 3 × taux légal</p>"),
        QStringLiteral("<p>Indemnité forfaitaire pour frais de recouvrement : 40 &euro;</p>"),
        QStringLiteral("<p>Pas d'escompte &amp; rien</p>"),
        QStringLiteral("<p>Nature de l'opération : Prestation de services</p>"),
        QStringLiteral("<p>Option pour le paiement de la taxe d'après les débits</p>"),
        QStringLiteral("<span style=\"white-space: nowrap\">SARL</span> - <span style=\"white-space: "
                       "nowrap\">SIREN : 123456789</span> - <span style=\"white-space: nowrap\">IBAN : "
                       "FR7630006000011234567890189</span> - <span style=\"white-space: nowrap\">BIC : "
                       "BNPAFRPP</span>"),
    };
    for (const QString &mention : expected)
        QVERIFY2(page.contains(mention), qPrintable(mention));
}

void RenderingTest::mentionsFollowTheClientAndTheTerms_data()
{
    QTest::addColumn<int>("professionnel");
    QTest::addColumn<QString>("dueDate");
    QTest::addColumn<int>("est_devis");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");

    const QString indemnity = QStringLiteral("Indemnité forfaitaire");
    const QString discount = QStringLiteral("Pas d'escompte &amp; rien");
    // A consumer client gets neither the recovery indemnity nor the discount terms.
    QTest::newRow("consumer: no indemnity, no discount terms")
        << 0 << "2023-05-05" << 0 << QStringList { QStringLiteral("Échéance : 05/05/2023") }
        << QStringList { indemnity, discount };
    // A due date equal to the invoice date prints payment on receipt instead of a due date line.
    QTest::newRow("due on the invoice date")
        << 1 << "2023-04-05" << 0 << QStringList { QStringLiteral("<p>Paiement à réception</p>"), indemnity }
        << QStringList { QStringLiteral("Échéance :") };
    // An empty due date drops the due date from the header and the mentions, and the indemnity
    // with it, while the discount terms stay.
    QTest::newRow("no due date: no terms, no indemnity")
        << 1 << "" << 0 << QStringList { discount }
        << QStringList { indemnity, QStringLiteral("ch&eacute;ance") };
    // A quote's date of validity is its due date.
    QTest::newRow("quote: no invoice mention")
        << 1 << "2023-05-05" << 1
        << QStringList { QStringLiteral("Devis valable jusqu'au 05/05/2023"),
               QStringLiteral("Bon pour accord") }
        << QStringList { indemnity, discount, QStringLiteral("Nature de l'op"),
               QStringLiteral("ch&eacute;ance") };
}

void RenderingTest::mentionsFollowTheClientAndTheTerms()
{
    QFETCH(int, professionnel);
    QFETCH(QString, dueDate);
    QFETCH(int, est_devis);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);

    Fixture f;
    const int id = fillEveryMention(f);
    // The update applies to every client, which here is only the one fillEveryMention stored.
    f.db.exec(QStringLiteral("UPDATE client SET professionnel = :P"), { professionnel });
    f.db.exec(QStringLiteral("UPDATE facture_devis SET date_echeance = :D, est_devis = :E WHERE id = :I"),
        { dueDate, est_devis, id });
    const QString page = QString::fromUtf8(f.render(id));
    for (const QString &text : shown)
        QVERIFY2(page.contains(text), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!page.contains(text), qPrintable(text));
}

void RenderingTest::readableFileNames_data()
{
    QTest::addColumn<int>("est_devis");
    QTest::addColumn<QString>("client"); // empty: the client is gone
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invoice") << 0 << "Dupont SA"
                             << ".pdf"
                             << "Facture 42 - Dupont SA.pdf";
    QTest::newRow("quote, its XML") << 1 << "Dupont SA"
                                    << ".xml"
                                    << "Devis 42 - Dupont SA.xml";
    QTest::newRow("characters no file system takes") << 0 << "A/B\\C: *D?\"E\" <F>|G\tH"
                                                     << ".pdf"
                                                     << "Facture 42 - A_B_C_ _D__E_ _F__G H.pdf";
    // The surrounding blanks are dropped and the line break becomes a single space.
    QTest::newRow("a name on two lines, blanks around") << 0 << "  Dupont\r\net fils  "
                                                        << ".pdf"
                                                        << "Facture 42 - Dupont et fils.pdf";
    // Accents and dots stay, so the name's final dot sits right before the extension's dot.
    QTest::newRow("dots and accents kept") << 0 << "Café S.A."
                                           << ".pdf"
                                           << "Facture 42 - Café S.A..pdf";
    // With no client row the name has no dash and client part.
    QTest::newRow("client gone") << 0 << ""
                                 << ".pdf"
                                 << "Facture 42.pdf";
}

void RenderingTest::readableFileNames()
{
    QFETCH(int, est_devis);
    QFETCH(QString, client);
    QFETCH(QString, ending);
    QFETCH(QString, expected);
    Fixture f;
    Fixture::Document d;
    d.est_devis = est_devis;
    // Id 999 matches no client row.
    d.client = client.isEmpty() ? 999 : f.addClient(7, client, QStringLiteral("3 avenue Foch"));
    const InvoiceRecord record = readInvoiceRecord(f.db, f.addDocument(d));
    QCOMPARE(documentFileName(record, ending), expected);
}

QTEST_GUILESS_MAIN(RenderingTest)
#include "test_rendering.moc"
