// The printed document as a client receives it: pages rendered from the
// database, turned into a PDF by the real converter and read back word by word
// with poppler's pdftotext, whose boxes give where each word was printed.
#include "AppFixture.h"

#include "output/DocumentPage.h"
#include "storage/Database.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// A4 in points, and the 15 mm left blank on every side.
const double margin = 15 / 25.4 * 72;

// A word as pdftotext -bbox reports it; pages count from 1.
struct Word {
    // Page number of the word: readPdf counts page tags as it reads, so the first page is 1.
    int page = 0;
    // Bounding box in points, with y growing downward from the page top, as the margin checks in
    // checkSheet assume.
    QRectF box;
    // Word text with XML entities already decoded by xmlText.
    QString text;
};

// All that is read back from one PDF: the bbox words with their positions, the layout text of each
// page and pdfinfo's output, used together by checkSheet and the tests.
struct Printout {
    // Size from the last page tag read; checkSheet applies it to every page.
    QSizeF pageSize;
    int pages = 0;
    QList<Word> words;
    QStringList pageTexts; // pdftotext -layout, one text per page
    QString info; // pdfinfo
};

// Runs a tool and returns its standard output decoded as UTF-8; a run over three minutes, a crash
// or a nonzero exit ends the whole test program through qFatal with the tool's standard error.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString xmlText(QString text)
{
    // Decodes the five predefined XML entities of pdftotext's bbox output; &amp; goes last so that
    // "&amp;lt;" becomes "&lt;" and not "<".
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

Printout readPdf(const QString &pdf)
{
    Printout printout;
    // Static so each pattern is compiled once for all printouts; pageTag captures width and
    // height, wordTag the four box coordinates and the text.
    static const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re"));
    static const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    const QString boxes
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    // Read line by line, each page tag increments pages so later words carry that page's number;
    // lines matching neither tag are skipped.
    for (const QString &line : boxes.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch page = pageTag.match(line);
        if (page.hasMatch()) {
            ++printout.pages;
            printout.pageSize = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
            continue;
        }
        const QRegularExpressionMatch word = wordTag.match(line);
        if (word.hasMatch())
            printout.words.append({ printout.pages,
                QRectF(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
                    QPointF(word.captured(3).toDouble(), word.captured(4).toDouble())),
                xmlText(word.captured(5)) });
    }
    // In layout mode pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B"
    // and a trailing empty string that the next line removes.
    printout.pageTexts
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
              .split(QLatin1Char('\f'));
    printout.pageTexts.removeLast(); // after the last page's form feed
    // Thousands are parted by a narrow no-break space, read here as a blank.
    for (QString &text : printout.pageTexts)
        text.replace(QChar(0x202F), QLatin1Char(' '));
    // pdfinfo's output is kept whole; infoField picks fields out of it.
    printout.info = run(QStringLiteral("pdfinfo"), { pdf });
    return printout;
}

// The pages on which the word is printed.
QList<int> pagesOf(const Printout &printout, const QString &text)
{
    // Collects pages in order of first appearance without duplicates; the match is on whole words
    // as pdftotext splits them, not on parts of words.
    QList<int> pages;
    for (const Word &word : printout.words)
        if (word.text == text && !pages.contains(word.page))
            pages.append(word.page);
    return pages;
}

// The value of a field of pdfinfo, such as "Title".
QString infoField(const Printout &printout, const QString &field)
{
    // MultilineOption lets ^ and $ match at each line of pdfinfo's output; the field name is
    // inserted unescaped, and when nothing matches the captured value is an empty string.
    const QRegularExpression line(
        QStringLiteral("^%1: *(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(printout.info).captured(1);
}

// A company folder with the converter and a logo, a client and one document,
// printed as the workspace prints it.
class Sheet {
public:
    // Sets up the temporary company folder with the converter, a logos folder and an opened
    // base.db; the heading fields are set only on the in-memory company value that print passes to
    // writeDocumentPage.
    Sheet()
    {
        installConverter(dir());
        QDir().mkpath(dir() + QStringLiteral("logos"));
        db.setPath(dir() + QStringLiteral("base.db"));
        db.open();
        company.nom_entreprise = QStringLiteral("Atelier Dupont");
        company.adresse_entreprise = QStringLiteral("12 rue des Lilas\r\n75011 Paris");
        company.telephone_entreprise = QStringLiteral("01 23 45 67 89");
        company.email_entreprise = QStringLiteral("contact@atelier-dupont.fr");
        company.SIRET = QStringLiteral("12345678900011");
        company.SIREN = QStringLiteral("123456789");
        company.forme_entreprise = QStringLiteral("SARL");
    }

    // Folder path with its trailing slash, which every path built from it relies on.
    QString dir() const { return folder.path() + QLatin1Char('/'); }

    void setLogo(const QSize &size)
    {
        // A solid-coloured image of the given size saved as logos/1.png, with the heading naming
        // that file; a failed save fails the test through QVERIFY, which returns only from
        // setLogo.
        QImage logo(size, QImage::Format_RGB32);
        logo.fill(QColor(30, 60, 140));
        company.logo = QStringLiteral("1.png");
        QVERIFY(logo.save(dir() + QStringLiteral("logos/1.png")));
    }

    int addDocument(int est_devis, int tva, const QString &mode_tva, const QString &nom_client,
        const QString &infos_complementaires)
    {
        // Inserts a client, then a document billed to it with number 42 and an amount already paid
        // of 5000; returns the document's row id, which addLine, fillMentions and print take.
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                               "VALUES ('C7', :N, :A, 7, 1)"),
            { nom_client, QStringLiteral("3 avenue Foch\r\n69006 Lyon") });
        // Row id of the client just inserted, bound as the document's client.
        const int client = db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
        db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, "
                               "client, infos_complementaires, entreprise, deja_paye) "
                               "VALUES ('D', :E, :M, :T, 42, '2024-03-15', :C, :I, 1, 5000)"),
            { est_devis, mode_tva, tva, client, infos_complementaires });
        return db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
    }

    void addLine(int document, int ordre, const QString &reference, const QString &description)
    {
        // Quantity runs from 1 to 4 as ordre % 4 + 1 and unit price is 1000 + 3737 × ordre, so
        // ordre 1 gives 2 × 4737 and ordre 3 gives 4 × 12211, keeping each line's amount
        // different.
        db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                               "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
            { document, reference, description, ordre % 4 + 1, 1000 + ordre * 3737, ordre });
    }

    // Every mention filled: the company's registrations, bank and texts, the
    // client's, the document's dates and nature; the lines at every rate,
    // some with decimal quantities in other units.
    void fillMentions(int document)
    {
        // Company row with id 1, the entreprise that every client and document inserted by
        // addDocument points at.
        db.exec(
            QStringLiteral("INSERT INTO entreprise (id, nom, forme, tva_intracommunautaire, immatriculation, "
                           "iban, bic, penalites_retard, escompte) VALUES (1, 'Atelier Dupont', 'SARL', "
                           "'FR32123456789', 'RCS Paris 123 456 789', 'FR76 3000 6000 0112 3456 7890 189', "
                           "'BNPAFRPP', :P, :E)"),
            { QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal"),
                QStringLiteral("Pas d'escompte pour paiement anticipé") });
        // No WHERE: every client in the database gets these registrations and the delivery
        // address.
        db.exec(
            QStringLiteral("UPDATE client SET siren = '552100554', tva_intracommunautaire = 'FR96552100554', "
                           "adresse_livraison = :L"),
            { QStringLiteral("Chantier Pasteur\r\n14 rue Pasteur\r\n69007 Lyon") });
        db.exec(QStringLiteral("UPDATE facture_devis SET date_echeance = '2024-04-14', date_livraison = "
                               "'2024-03-08', nature = 'Mixte', tva_debits = 1 WHERE id = :I"),
            { document });
        // A line's ordre % 5 picks its rate and unit from these arrays: ordre 7 gives 7 % 5 = 2,
        // so rate 550 and unit MTK, with quantite_milliemes 4 × 1000 + (7 % 3) × 125 = 4125.
        const int rates[] = { 2000, 1000, 550, 210, 0 };
        const char *const units[] = { "C62", "HUR", "MTK", "KGM", "LS" };
        for (int r = 0; r < 5; ++r)
            db.exec(QStringLiteral(
                        "UPDATE ligne_facture_devis SET taux_tva = :T, quantite_milliemes = quantite * "
                        "1000 + (ordre % 3) * 125, unite = :U WHERE facture_devis = :F AND ordre % 5 = :R"),
                { rates[r], QLatin1String(units[r]), document, r });
    }

    static QString reference(int ordre)
    {
        // Three digits padded with zeros, so ordre 7 gives REF-007, one word found on exactly one
        // line.
        return QStringLiteral("REF-%1").arg(ordre, 3, 10, QLatin1Char('0'));
    }

    Printout print(int document)
    {
        // Writes the page from the database record into the folder, runs the converter's script
        // there and reads back the facture.pdf it leaves.
        writeDocumentPage(readInvoiceRecord(db, document), company, dir());
        run(dir() + QStringLiteral("html2pdf/lance.sh"), {});
        return readPdf(dir() + QStringLiteral("html2pdf/facture.pdf"));
    }

    QTemporaryDir folder;
    Database db;
    CompanyHeading company;
};

QString description(int ordre)
{
    // Long enough to take two lines in its column; its last word is the line's own.
    return QStringLiteral("Pose de carrelage mural en faïence, fourniture et joints compris, lot n°%1")
        .arg(ordre);
}

// What every printed sheet keeps to, whatever it holds: nothing in the
// margins, no text over another, the legal band and the page's number on
// every page, euro signs never cut from their amounts, a continuation
// header on every page but the first.
void checkSheet(const Printout &printout)
{
    // A PDF with no page, or with a layout text count differing from the bbox page count, fails
    // before any layout rule is checked.
    QVERIFY(printout.pages > 0);
    QCOMPARE(printout.pageTexts.size(), printout.pages);
    const QSizeF page = printout.pageSize;

    // Nothing is printed in the 15 mm margins, but the footer's band and the
    // page number in the bottom one.
    const double tolerance = 0.5;
    for (const Word &word : printout.words) {
        // Names the word with its page and box, so a failure shows where it was printed.
        const QString where = QStringLiteral("'%1' on page %2 at %3,%4-%5,%6")
                                  .arg(word.text)
                                  .arg(word.page)
                                  .arg(word.box.left())
                                  .arg(word.box.top())
                                  .arg(word.box.right())
                                  .arg(word.box.bottom());
        QVERIFY2(word.box.left() >= margin - tolerance, qPrintable(where));
        QVERIFY2(word.box.right() <= page.width() - margin + tolerance, qPrintable(where));
        QVERIFY2(word.box.top() >= margin - tolerance, qPrintable(where));
        QVERIFY2(word.box.bottom() <= page.height() - margin + tolerance, qPrintable(where));
    }

    // No text is printed over another.
    for (qsizetype i = 0; i < printout.words.size(); ++i)
        for (qsizetype j = i + 1; j < printout.words.size(); ++j) {
            const Word &a = printout.words.at(i);
            const Word &b = printout.words.at(j);
            if (a.page != b.page)
                continue;
            const QRectF common = a.box.intersected(b.box);
            QVERIFY2(common.width() <= tolerance || common.height() <= tolerance,
                qPrintable(
                    QStringLiteral("'%1' and '%2' overlap on page %3").arg(a.text, b.text).arg(a.page)));
        }

    // Every page has the legal mentions in the band above its bottom margin,
    // and its number.
    for (int n = 1; n <= printout.pages; ++n) {
        const QString text = printout.pageTexts.at(n - 1);
        // The legal band text and "Page n / N" must be in each page's layout text, N being the
        // total page count.
        QVERIFY2(text.contains(QStringLiteral("SARL - SIREN : 123456789")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Page %1 / %2").arg(n).arg(printout.pages)), qPrintable(text));
    }
    // The company's SIREN, on the line of its legal form (a client's SIREN
    // is printed in its box).
    const auto onFormLine = [&printout](const Word &siren) {
        return std::any_of(printout.words.cbegin(), printout.words.cend(), [&siren](const Word &w) {
            return w.page == siren.page && w.text == QLatin1String("SARL")
                && qAbs(w.box.top() - siren.box.top()) < 1;
        });
    };
    for (const Word &word : printout.words)
        if (word.text == QLatin1String("SIREN") && onFormLine(word))
            QVERIFY(word.box.top() > page.height() - margin - 20 / 25.4 * 72);
    // The company SIREN count must equal the page count, and pagesOf below requires a SIREN word
    // on every page.
    QCOMPARE(std::count_if(printout.words.cbegin(), printout.words.cend(),
                 [&](const Word &w) { return w.text == QLatin1String("SIREN") && onFormLine(w); }),
        printout.pages);
    QCOMPARE(pagesOf(printout, QStringLiteral("SIREN")).size(), printout.pages);

    // Amounts are never cut: each euro sign follows its number on its line.
    for (const Word &euro : printout.words) {
        // Each euro sign needs a word on its line (tops within one point) ending in a digit, whose
        // right edge is between 0 and 6 points left of the sign.
        if (euro.text != QStringLiteral("€"))
            continue;
        const bool followsNumber
            = std::any_of(printout.words.cbegin(), printout.words.cend(), [&](const Word &w) {
                  return w.page == euro.page && qAbs(w.box.top() - euro.box.top()) < 1
                      && euro.box.left() - w.box.right() >= 0 && euro.box.left() - w.box.right() < 6
                      && !w.text.isEmpty() && w.text.back().isDigit();
              });
        QVERIFY2(followsNumber, qPrintable(QStringLiteral("a euro sign alone on page %1").arg(euro.page)));
    }

    // Pages after the first carry the type, number and client at their top.
    for (int n = 1; n <= printout.pages; ++n) {
        const QString text = printout.pageTexts.at(n - 1);
        // The continuation header is recognised by type, number 42 and dash; it must be on every
        // page after the first and absent from the first.
        const bool header = text.contains(QStringLiteral("Facture n° 42 – "))
            || text.contains(QStringLiteral("Devis n° 42 – "));
        QVERIFY2(header == (n > 1), qPrintable(text));
    }
}

} // namespace

// printedPages checks general layout over varied documents; printedSituations runs SQL changes
// after the lines are in and checks the texts of particular VAT and amount cases.
class PrintLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void printedPages_data();
    void printedPages();
    void printedSituations_data();
    void printedSituations();
};

void PrintLayoutTest::printedPages_data()
{
    // Each row sets document kind, the tva flag, the VAT text, client name, notes, line count,
    // logo size and whether a long-word line and every mention are added.
    QTest::addColumn<int>("est_devis");
    QTest::addColumn<int>("tva");
    QTest::addColumn<QString>("mode_tva");
    QTest::addColumn<QString>("nom_client");
    QTest::addColumn<QString>("infos");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QSize>("logo"); // none when empty
    QTest::addColumn<bool>("longWords"); // a first line of words longer than their column
    QTest::addColumn<bool>("filled"); // every mention filled, lines at every rate

    const QString vat = QStringLiteral("TVA 20 %");
    const QString client = QStringLiteral("Dupont SA");
    const QString longClient
        = QStringLiteral("Société Coopérative Ouvrière de Production des Artisans Réunis du Grand Lyon");
    const QString longNotes
        = QStringLiteral("Chantier : 14 rue Pasteur, bâtiment B, 3e étage, accès par la cour.\r\n"
                         "Paiement à 30 jours fin de mois par virement ; pénalités de retard au taux légal.");
    // QString() notes and QSize() logo mean none; QSize() is invalid, which printedPages tests to
    // skip setLogo.
    QTest::newRow("one line") << 0 << 1 << vat << client << QString() << 1 << QSize() << false << false;
    QTest::newRow("tall client box, long notes")
        << 0 << 1 << vat << longClient << longNotes << 4 << QSize() << false << false;
    QTest::newRow("sixty lines") << 0 << 1 << vat << client << QString() << 60 << QSize() << false << false;
    QTest::newRow("sixty lines, every mention, mixed rates")
        << 0 << 1 << QStringLiteral("TVA acquittée sur les débits") << longClient << longNotes << 60
        << QSize() << false << true;
    // Around the foot of the first page, where the totals would be left
    // apart from the last lines.
    for (int lines = 14; lines <= 18; ++lines)
        QTest::addRow("%d lines", lines)
            << 0 << 1 << vat << longClient << longNotes << lines << QSize() << false << false;
    QTest::newRow("VAT not applicable")
        << 0 << 0 << QStringLiteral("TVA non applicable, article 293 B du CGI") << client << QString() << 2
        << QSize() << false << false;
    // The only quote row: est_devis 1 switches the expected words to TTC, "N° de devis" and a
    // Devis title.
    QTest::newRow("quote") << 1 << 1 << vat << client << longNotes << 3 << QSize() << false << false;
    // longWords adds a line at ordre 0 whose reference and description have no blanks at all, to
    // test words longer than their column.
    QTest::newRow("long words") << 0 << 1 << vat
                                << QStringLiteral(
                                       "Établissements_Très_Longs_Sans_Espace_Dans_Le_Nom_Du_Client")
                                << QString() << 2 << QSize() << true << false;
    // Logos of opposite proportions must still leave the sheet within checkSheet's rules.
    QTest::newRow("wide logo") << 0 << 1 << vat << client << QString() << 2 << QSize(400, 100) << false
                               << false;
    QTest::newRow("tall logo") << 0 << 1 << vat << client << QString() << 2 << QSize(100, 400) << false
                               << false;
}

void PrintLayoutTest::printedPages()
{
    QFETCH(int, est_devis);
    QFETCH(int, tva);
    QFETCH(QString, mode_tva);
    QFETCH(QString, nom_client);
    QFETCH(QString, infos);
    QFETCH(int, lineCount);
    QFETCH(QSize, logo);
    QFETCH(bool, longWords);
    QFETCH(bool, filled);

    Sheet sheet;
    if (logo.isValid())
        sheet.setLogo(logo);
    const int id = sheet.addDocument(est_devis, tva, mode_tva, nom_client, infos);
    if (longWords)
        sheet.addLine(id, 0, QStringLiteral("REFERENCE-SANS-AUCUN-ESPACE-0123456789"),
            QStringLiteral("https://www.exemple.fr/catalogue/carrelage/faience-murale-blanche-20x20-mate"));
    for (int ordre = 1; ordre <= lineCount; ++ordre)
        sheet.addLine(id, ordre, Sheet::reference(ordre), description(ordre));
    if (filled)
        sheet.fillMentions(id);
    const Printout printout = sheet.print(id);
    checkSheet(printout);
    // QVERIFY in checkSheet returns only from checkSheet, so the test stops here itself rather
    // than piling more failures on a broken sheet.
    if (QTest::currentTestFailed())
        return;

    // Each line stays whole on one page, under the header row of its page.
    for (int ordre = 1; ordre <= lineCount; ++ordre) {
        // A line is whole on one page when its reference is on exactly one page and its
        // description's last word on that same page; "Référence" there shows the table header was
        // printed on it.
        const QList<int> start = pagesOf(printout, Sheet::reference(ordre));
        QCOMPARE(start.size(), 1);
        QCOMPARE(pagesOf(printout, description(ordre).section(QLatin1Char(' '), -1)), start);
        QVERIFY(pagesOf(printout, QStringLiteral("Référence")).contains(start.first()));
    }

    // The VAT mention and the totals are on the page of the last line.
    const QList<int> lastPage = pagesOf(printout, Sheet::reference(lineCount));
    QCOMPARE(lastPage, QList<int> { printout.pages });
    QCOMPARE(pagesOf(printout, mode_tva.section(QLatin1Char(' '), -1)), lastPage);
    QCOMPARE(pagesOf(printout, QStringLiteral("HT")), lastPage);
    QCOMPARE(pagesOf(printout, est_devis == 1 ? QStringLiteral("TTC") : QStringLiteral("payer")), lastPage);

    if (filled) {
        // Each mention is printed; those of the heading on the first page,
        // the bank account with the legal ones on every page, the payment
        // terms with the totals.
        const QString first = printout.pageTexts.first();
        for (const char *mention : { "N° TVA intracommunautaire : FR32123456789", "RCS Paris 123 456 789",
                 "Échéance", "14/04/2024", "08/03/2024", "SIREN : 552100554", "N° TVA : FR96552100554",
                 "Adresse de livraison :", "69007 Lyon" })
            QVERIFY2(first.contains(QString::fromUtf8(mention)), mention);
        for (const QString &text : printout.pageTexts)
            QVERIFY2(
                text.contains(QStringLiteral("IBAN : FR76 3000 6000 0112 3456 7890 189")), qPrintable(text));
        const QString last = printout.pageTexts.last();
        // The VAT summary: a row of base, rate and VAT for each rate.
        for (const char *rate : { "20", "10", "5,5", "2,1", "0" })
            QVERIFY2(
                QRegularExpression(QStringLiteral("€ +%1 ?% +[0-9 ]+,[0-9]{2} €").arg(QLatin1String(rate)))
                    .match(last)
                    .hasMatch(),
                rate);
        for (const char *mention : { "Échéance : 14/04/2024", "trois fois le taux d'intérêt légal",
                 "Indemnité forfaitaire pour frais de recouvrement : 40 €",
                 "Pas d'escompte pour paiement anticipé", "Nature de l'opération : Mixte",
                 "Option pour le paiement de la taxe d'après les débits" })
            QVERIFY2(last.contains(QString::fromUtf8(mention)), mention);
    }

    // The quote's words, and the PDF's properties.
    const QString type = est_devis == 1 ? QStringLiteral("Devis") : QStringLiteral("Facture");
    // The first page carries the number label of its type.
    QVERIFY(printout.pageTexts.first().contains(
        est_devis == 1 ? QStringLiteral("N° de devis") : QStringLiteral("N° de Facture")));
    // pdfinfo's Title is built from the type, number 42 and company name; Author is the company
    // name and Creator the program name.
    QCOMPARE(infoField(printout, QStringLiteral("Title")), type + QStringLiteral(" 42 – Atelier Dupont"));
    QCOMPARE(infoField(printout, QStringLiteral("Author")), QStringLiteral("Atelier Dupont"));
    QCOMPARE(infoField(printout, QStringLiteral("Creator")), QStringLiteral("Korvane"));
}

void PrintLayoutTest::printedSituations_data()
{
    QTest::addColumn<int>("tva");
    QTest::addColumn<QString>("mode_tva");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("filled"); // every mention filled, lines at every rate
    QTest::addColumn<QStringList>("changes"); // statements run once the lines are in; :F is the document
    QTest::addColumn<int>("pages"); // 0 when any count will do
    QTest::addColumn<QStringList>("printed"); // on the last page; a blank stands for any blanks
    QTest::addColumn<QStringList>("onceLines"); // lines printed exactly once in the whole printout
    QTest::addColumn<QStringList>("absent");

    const QString vat = QStringLiteral("TVA 20 %");
    // Replaces each description with a short text ending in its ordre, so each line takes one row
    // of the table.
    const QString shortLines
        = QStringLiteral("UPDATE ligne_facture_devis SET description = 'Pose de carrelage, lot ' || ordre");
    // Sets every rate to 0 and spreads the VAT categories over the lines by ordre % 6; twelve
    // lines give each category twice, while onceLines requires each legal text only once.
    const QString categories = QStringLiteral(
        "UPDATE ligne_facture_devis SET taux_tva = 0, categorie_tva = CASE ordre % 6 WHEN 0 THEN 'AE' "
        "WHEN 1 THEN 'K-B' WHEN 2 THEN 'K-S' WHEN 3 THEN 'G' WHEN 4 THEN 'E-261-4' ELSE 'Z' END");
    // Gives every client the country DE, a VAT number and an empty SIREN, the address lines joined
    // with CR LF as elsewhere.
    const QString german = QStringLiteral(
        "UPDATE client SET pays = 'DE', siren = '', tva_intracommunautaire = 'DE123456789', adresse = "
        "'Friedrichstraße 10' || char(13, 10) || '10117 Berlin'");

    QTest::newRow("fifteen ordinary lines, every mention: one page")
        << 1 << QStringLiteral("TVA acquittée sur les débits") << 15 << true << QStringList { shortLines }
        << 1 << QStringList { "Échéance : 14/04/2024", "Nature de l'opération : Mixte" } << QStringList()
        << QStringList();
    QTest::newRow("every VAT situation, each text once")
        << 1 << QString() << 12 << false << QStringList { categories } << 0
        << QStringList { "0 % (AE)", "0 % (K)", "0 % (G)", "0 % (E)" }
        << QStringList { "Autoliquidation", "Exonération de TVA, article 262 ter I du CGI",
               "Autoliquidation — article 283-2 du CGI", "Exonération de TVA, article 262 I du CGI",
               "Exonération de TVA, article 261-4 du CGI" }
        << QStringList();
    // Three lines at tva 0: 2 × 4737 + 3 × 8474 + 4 × 12211 = 83740, printed as Total TTC 837,40 €
    // with no Base HT and the short franchise text once.
    QTest::newRow("franchise, no text of its own")
        << 0 << QString() << 3 << false << QStringList() << 1 << QStringList { "Total TTC 837,40 €" }
        << QStringList { "TVA non applicable, art. 293 B du CGI" } << QStringList { "Base HT" };
    QTest::newRow("franchise citing its article")
        << 0 << QStringLiteral("TVA non applicable, article 293 B du CGI") << 3 << false << QStringList() << 1
        << QStringList() << QStringList { "TVA non applicable, article 293 B du CGI" }
        << QStringList { "art. 293 B" };
    QTest::newRow("discounts on a line and on the document")
        << 1 << vat << 3 << false
        << QStringList { QStringLiteral("UPDATE ligne_facture_devis SET remise = 1000 WHERE ordre = 1"),
               QStringLiteral(
                   "UPDATE facture_devis SET remise_pourcent = 500, remise_motif = 'Client fidèle'") }
        << 1
        << QStringList { "Remise", "10 % 85,27 €", "Total des lignes HT 827,93 €",
               "Remise 5 % (Client fidèle) -41,40 €", "786,53 € 20 % 157,31 €", "Total HT 786,53 €",
               "Total TTC 943,84 €", "À payer 893,84 €" }
        << QStringList() << QStringList();
    // The changes run in order, altering the client and then giving every line category AE; the
    // total VAT must be 0,00 €.
    QTest::newRow("German business, reverse charge")
        << 1 << QString() << 2 << false
        << QStringList { german, QStringLiteral("UPDATE ligne_facture_devis SET categorie_tva = 'AE'") } << 1
        << QStringList { "Total TVA 0,00 €" }
        << QStringList { "Allemagne", "N° TVA : DE123456789", "Autoliquidation" }
        << QStringList { "SIREN : 5" };
    // The document's tva_debits flag wins over a receipts text: the debits option is printed and
    // "encaissements" appears nowhere.
    QTest::newRow("VAT on debits and a receipts text")
        << 1 << QStringLiteral("TVA acquittée sur les encaissements") << 2 << false
        << QStringList { QStringLiteral("UPDATE facture_devis SET tva_debits = 1") } << 1
        << QStringList { "Option pour le paiement de la taxe d'après les débits" } << QStringList()
        << QStringList { "encaissements" };
    // One line at ordre 1: quantity 2 at 12 345 678,90 € gives 24 691 357,80 €, and with 20 % VAT
    // a total of 29 629 629,36 €, blanks parting the thousands.
    QTest::newRow("thousands")
        << 1 << vat << 1 << false
        << QStringList { QStringLiteral("UPDATE ligne_facture_devis SET prix_unitaire = 1234567890") } << 1
        << QStringList { "12 345 678,90 € 24 691 357,80 €", "Total TTC 29 629 629,36 €" } << QStringList()
        << QStringList();
}

void PrintLayoutTest::printedSituations()
{
    QFETCH(int, tva);
    QFETCH(QString, mode_tva);
    QFETCH(int, lineCount);
    QFETCH(bool, filled);
    QFETCH(QStringList, changes);
    QFETCH(int, pages);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, onceLines);
    QFETCH(QStringList, absent);

    Sheet sheet;
    // Always an invoice (est_devis 0) for one client, with no notes.
    const int id = sheet.addDocument(0, tva, mode_tva, QStringLiteral("Dupont SA"), QString());
    for (int ordre = 1; ordre <= lineCount; ++ordre)
        sheet.addLine(id, ordre, Sheet::reference(ordre), description(ordre));
    if (filled)
        sheet.fillMentions(id);
    for (const QString &change : changes)
        sheet.db.exec(change, change.contains(QLatin1String(":F")) ? QVariantList { id } : QVariantList {});
    const Printout printout = sheet.print(id);
    checkSheet(printout);
    if (QTest::currentTestFailed())
        return;

    // Zero leaves the page count free, for rows whose lines may spread over several pages.
    if (pages != 0)
        QCOMPARE(printout.pages, pages);
    const QString last = printout.pageTexts.last();
    for (const QString &text : printed) {
        const QRegularExpression spaced(
            QRegularExpression::escape(text).replace(QStringLiteral("\\ "), QStringLiteral(" +")));
        QVERIFY2(spaced.match(last).hasMatch(), qPrintable(text + QStringLiteral("\n") + last));
    }
    // Every page's text as one list of lines, so a text repeated on two pages counts twice.
    const QStringList lines = printout.pageTexts.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &text : onceLines)
        QVERIFY2(
            std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.trimmed() == text; })
                == 1,
            qPrintable(text));
    // Pages are joined with nothing between them, and any occurrence anywhere fails the row.
    for (const QString &text : absent)
        QVERIFY2(!printout.pageTexts.join(QString()).contains(text), qPrintable(text));
}

QTEST_MAIN(PrintLayoutTest)
#include "test_print_layout.moc"
