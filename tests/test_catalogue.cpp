// A company's catalogue of articles: its rules, its CSV import and export,
// and the matching that completes a line from it, on a database of its own.

#include "TestFiles.h"

#include "domain/ArticleActions.h"
#include "domain/ArticleCsv.h"
#include "domain/ArticleMatching.h"
#include "domain/CatalogueLines.h"
#include "storage/Articles.h"
#include "storage/Database.h"
#include "storage/Lines.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Gives each test a fresh database file in its own temporary folder. folder is declared before db,
// so db is destroyed first, while the folder still exists.
struct Catalogue {
    Catalogue()
    {
        db.setPath(folder.path() + QStringLiteral("/base.db"));
        // The tests below insert into facture_devis and ligne_facture_devis right after
        // construction, so the database they open has those tables.
        db.open();
    }
    // Ends with a slash, so file names can be appended directly.
    QString dir() const { return folder.path() + QLatin1Char('/'); }

    // The company's articles as "reference|description|unit|cents|rate|family", in their order.
    QStringList listed(qint64 company)
    {
        QStringList rows;
        // The rows keep readArticles' order, because the comparisons check that order.
        for (const Article &a : readArticles(db, company))
            rows << QStringList { a.reference, a.description, a.unite, QString::number(a.prix_unitaire),
                QString::number(a.taux_tva), a.famille }
                        .join(QLatin1Char('|'));
        return rows;
    }

    QTemporaryDir folder;
    Database db;
};

// Default values the tests rely on: 10,00 €, company 1, 20 %, and unit C62, which the export
// writes as pièce.
Article article(const QString &reference, const QString &description, qint64 cents = 1000, qint64 company = 1,
    int rate = 2000, const QString &unit = QStringLiteral("C62"))
{
    Article a;
    a.entreprise = company;
    a.reference = reference;
    a.description = description;
    a.prix_unitaire = cents;
    a.taux_tva = rate;
    a.unite = unit;
    return a;
}

// The exact header the import expects, ended by CRLF like the rows the bad-file cases append.
const QByteArray header = QByteArrayLiteral("Référence;Description;Unité;Prix HT;Taux de TVA;Famille\r\n");
} // namespace

class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void articlesAreKeptPerCompanyInFrenchOrder();
    void idsAreNeverGivenAgain();
    void rulesRefuseWhatALineCannotCopy_data();
    void rulesRefuseWhatALineCannotCopy();
    void aGoodFileIsImported();
    void aBadValueIsNamedAndNothingIsImported_data();
    void aBadValueIsNamedAndNothingIsImported();
    void aReferenceOfTheCatalogueIsReplacedNotDoubled();
    void anExportIsImportedBackAsItWas();
    void matchingIgnoresCaseAndAccents_data();
    void matchingIgnoresCaseAndAccents();
    void aLineKeepsItsOwnCopy();
};

void CatalogueTest::articlesAreKeptPerCompanyInFrenchOrder()
{
    Catalogue c;
    // Added unsorted, with mixed case and an accent.
    for (const QString &reference :
        { QStringLiteral("zinc"), QStringLiteral("Établi"), QStringLiteral("ABC"), QStringLiteral("ecrou") })
        QVERIFY(addArticle(c.db, article(reference, QStringLiteral("d"))).isDone());
    // Company 2's article must not appear in company 1's list.
    QVERIFY(addArticle(c.db, article(QStringLiteral("Autre"), QStringLiteral("d"), 5, 2)).isDone());
    QStringList references;
    for (const Article &a : readArticles(c.db, 1))
        references << a.reference;
    // The order ignores case and accents: Établi sorts as etabli, after ecrou and before zinc.
    QCOMPARE(references, (QStringList { "ABC", "ecrou", "Établi", "zinc" }));
    // The same reference in another company is another article.
    QVERIFY(addArticle(c.db, article(QStringLiteral("zinc"), QStringLiteral("d"), 5, 2)).isDone());
    // Company 2 now holds Autre and zinc.
    QCOMPARE(readArticles(c.db, 2).size(), 2);

    // first() is ABC, by the order just checked.
    Article changed = readArticles(c.db, 1).first();
    changed.description = QStringLiteral("Autre texte");
    changed.entreprise = 2; // never moved to another company
    QVERIFY(modifyArticle(c.db, changed).isDone());
    QCOMPARE(readArticle(c.db, changed.id).description, QStringLiteral("Autre texte"));
    QCOMPARE(readArticle(c.db, changed.id).entreprise, qint64(1));
    // Removal leaves the three other articles of company 1.
    QVERIFY(removeArticle(c.db, changed.id).isDone());
    QCOMPARE(readArticles(c.db, 1).size(), 3);
}

void CatalogueTest::idsAreNeverGivenAgain()
{
    Catalogue c;
    // id() on addArticle's outcome is the new article's id.
    const qint64 first = addArticle(c.db, article(QStringLiteral("A"), QStringLiteral("d"))).id();
    const qint64 second = addArticle(c.db, article(QStringLiteral("B"), QStringLiteral("d"))).id();
    // The newest article is removed, yet the next one added must get a higher id, not the freed
    // one.
    QVERIFY(removeArticle(c.db, second).isDone());
    const qint64 third = addArticle(c.db, article(QStringLiteral("C"), QStringLiteral("d"))).id();
    QVERIFY(first < second && second < third);
}

void CatalogueTest::rulesRefuseWhatALineCannotCopy_data()
{
    QTest::addColumn<Article>("typed");
    QTest::addColumn<QString>("refusal");
    // Each row pairs an article with the exact text addArticle gives. An empty text means the
    // article is accepted.
    QTest::newRow("no reference") << article(QString(), QStringLiteral("d"))
                                  << QStringLiteral("La référence de l'article doit être remplie !");
    QTest::newRow("reference taken") << article(QStringLiteral("VIS-4"), QStringLiteral("d"))
                                     << QStringLiteral("Un article de référence « VIS-4 » existe déjà !");
    QTest::newRow("no description") << article(QStringLiteral("N"), QString())
                                    << QStringLiteral("La description de l'article doit être remplie !");
    // 501 characters, one over the 500 a reference may have.
    QTest::newRow("reference too long")
        << article(QString(501, QLatin1Char('r')), QStringLiteral("d"))
        << QStringLiteral("Texte trop long : la référence compte 501 caractères, 500 au plus.");
    // A description with a line break is accepted, so the test expects two articles.
    QTest::newRow("description of several lines")
        << article(QStringLiteral("N"), QStringLiteral("a\r\nb")) << QString();
    // 700 is 7 %, which is not among the listed rates.
    QTest::newRow("rate a line cannot carry") << article(QStringLiteral("N"), QStringLiteral("d"), 1, 1,
        700) << QStringLiteral("Le taux de TVA 7 % n'est pas l'un des taux 20 %, 10 %, 5,5 %, 2,1 %, 0 % !");
    QTest::newRow("unknown unit") << article(
        QStringLiteral("N"), QStringLiteral("d"), 1, 1, 2000, QStringLiteral("BOX"))
                                  << QStringLiteral(
                                         "L'unité « BOX » n'est pas l'une des unités pièce, heure, "
                                         "jour, forfait, m, m², m³, kg, litre !");
}

void CatalogueTest::rulesRefuseWhatALineCannotCopy()
{
    QFETCH(Article, typed);
    QFETCH(QString, refusal);
    Catalogue c;
    // VIS-4 is stored first so the reference taken row has a reference to clash with.
    QVERIFY(addArticle(c.db, article(QStringLiteral("VIS-4"), QStringLiteral("Vis"))).isDone());
    const Outcome added = addArticle(c.db, typed);
    QCOMPARE(added.reason(), refusal);
    // A refusal must leave VIS-4 alone, while an accepted article makes two.
    QCOMPARE(readArticles(c.db, 1).size(), refusal.isEmpty() ? 2 : 1);
    // The same rules when an article is changed into it.
    if (!refusal.isEmpty() && !typed.reference.isEmpty()) {
        // For a refused row with a reference, VIS-4 is changed into the typed article under its
        // own id; the reference taken row stops before this check.
        Article other = readArticles(c.db, 1).first();
        const Article before = other;
        typed.id = other.id;
        if (typed.reference == other.reference)
            return; // its own reference is no other's
        QCOMPARE(modifyArticle(c.db, typed).reason(), refusal);
        // A refused change leaves the stored article equal to the copy taken before.
        QCOMPARE(readArticle(c.db, other.id), before);
    }
}

void CatalogueTest::aGoodFileIsImported()
{
    Catalogue c;
    // A spreadsheet's byte order mark, a header in its own case and accents,
    // quotes around a ';', a quote and a line break, blanks around values,
    // a unit by code or by caption, rates with or without "%", a blank line.
    const QByteArray file = QByteArrayLiteral("\xEF\xBB\xBF")
        + "reference;DESCRIPTION;unite;prix ht;taux de tva;famille\n"
        + "VIS-4; Vis inox 4 mm ;pièce;0,12;20;Fournitures\n"
        + "\"MO;1\";\"Main d'œuvre \"\"qualifiée\"\"\nsur site\";HUR; 45 ;10 %;Main d'œuvre\r\n" + "\n"
        + "FORF;Déplacement;forfait;-5.5;5,5;\n";
    writeFile(c.dir() + QStringLiteral("articles.csv"), file);
    // Imports into company 1 from the file just written.
    const Outcome imported = importArticleFile(c.db, 1, c.dir() + QStringLiteral("articles.csv"));
    QVERIFY2(imported.isDone(), qPrintable(imported.reason()));
    // The catalogue was empty, so all three rows count as added.
    QCOMPARE(imported.report(), QStringLiteral("3 article(s) ajouté(s), 0 article(s) remplacé(s)."));
    // 0,12 gives 12 cents, ' 45 ' gives 4500 and -5.5 gives -550. Rates 20, 10 % and 5,5 give
    // 2000, 1000 and 550. pièce gives C62, forfait gives LS, and HUR is kept. Blanks around the
    // description are trimmed, its doubled quotes become single, and its quoted line break stays.
    QCOMPARE(c.listed(1),
        (QStringList { "FORF|Déplacement|LS|-550|550|",
            "MO;1|Main d'œuvre \"qualifiée\"\nsur site|HUR|4500|1000|Main d'œuvre",
            "VIS-4|Vis inox 4 mm|C62|12|2000|Fournitures" }));
}

void CatalogueTest::aBadValueIsNamedAndNothingIsImported_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    const QByteArray good = "A;Article;pièce;1;20;\r\n";
    // Every error ends with this sentence: a file with any bad value changes nothing.
    const QString nothing = QStringLiteral(" Aucun article n'a été importé.");
    QTest::newRow("price with letters")
        << header + good + "B;b;pièce;douze;20;\r\n"
        << "Ligne 3, colonne « Prix HT » : le prix « douze » n'est pas un nombre "
           "d'au plus deux décimales."
            + nothing;
    QTest::newRow("price of three decimals")
        << header + good + "B;b;pièce;1,005;20;\r\n"
        << "Ligne 3, colonne « Prix HT » : le prix « 1,005 » n'est pas un "
           "nombre d'au plus deux décimales."
            + nothing;
    // A blank between thousands is refused in a price.
    QTest::newRow("price with a thousands separator")
        << header + good + "B;b;pièce;1 200,00;20;\r\n"
        << "Ligne 3, colonne « Prix HT » : le prix « 1 200,00 » "
           "n'est pas un nombre d'au plus deux décimales."
            + nothing;
    // 21474836,48 € is 2147483648 cents, one above the largest 32-bit signed value, so the message
    // names 21474836,47 as the limit.
    QTest::newRow("price beyond 32 bits") << header + good + "B;b;pièce;21474836,48;20;\r\n"
                                          << "Ligne 3, colonne « Prix HT » : le prix « 21474836,48 » dépasse "
                                             "21474836,47 €."
            + nothing;
    QTest::newRow("rate not French")
        << header + good + "B;b;pièce;1;7;\r\n"
        << "Ligne 3, colonne « Taux de TVA » : le taux de TVA « 7 » n'est pas l'un "
           "des taux 20 %, 10 %, 5,5 %, 2,1 %, 0 %."
            + nothing;
    QTest::newRow("unknown unit")
        << header + good + "B;b;boîte;1;20;\r\n"
        << "Ligne 3, colonne « Unité » : l'unité « boîte » n'est pas l'une des unités "
           "pièce, heure, jour, forfait, m, m², m³, kg, litre."
            + nothing;
    QTest::newRow("empty reference") << header + good + " ;b;pièce;1;20;\r\n"
                                     << "Ligne 3, colonne « Référence » : la référence est vide." + nothing;
    QTest::newRow("empty description")
        << header + good + "B;;pièce;1;20;\r\n"
        << "Ligne 3, colonne « Description » : la description est vide." + nothing;
    QTest::newRow("reference twice in the file")
        << header + good + "B;b;pièce;1;20;\r\na;c;pièce;1;20;\r\nB;d;pièce;1;20;\r\n"
        << "Ligne 5, colonne « Référence » : la référence « B » figure déjà plus haut dans le fichier."
            + nothing;
    // 5001 characters, one over the 5000 a description may have.
    QTest::newRow("description too long")
        << header + good + "B;" + QByteArray(5001, 'x') + ";pièce;1;20;\r\n"
        << "Ligne 3, colonne « Description » : la description compte 5001 caractères, 5000 au plus."
            + nothing;
    // Without the final ';' the empty family column is lost, leaving five fields instead of six.
    QTest::newRow("a column missing") << header + good + "B;b;pièce;1;20\r\n"
                                      << "Ligne 3 : 5 colonne(s) au lieu de 6." + nothing;
    // The line a record starts on, after a quoted line break.
    QTest::newRow("line counted past a quoted break")
        << header + "A;\"deux\nlignes\";pièce;1;20;\r\nB;b;pièce;x;20;\r\n"
        << "Ligne 4, colonne « Prix HT » : le prix « x » n'est pas un nombre d'au plus deux décimales."
            + nothing;
    // The quote opened in the description is never closed, so the rest of the file falls inside
    // it.
    QTest::newRow("quote never closed") << header + good + "B;\"b;pièce;1;20;\r\n"
                                        << "Ligne 3 : un guillemet ouvert n'est jamais fermé." + nothing;
    QTest::newRow("no header") << good
                               << "Ligne 1 : la première ligne doit être « Référence;Description;Unité;Prix "
                                  "HT;Taux de TVA;Famille »."
            + nothing;
    QTest::newRow("empty file") << QByteArray()
                                << "Ligne 1 : le fichier est vide, il doit commencer par la ligne « "
                                   "Référence;Description;Unité;Prix HT;Taux de TVA;Famille »."
            + nothing;
    // The two accented bytes are not valid UTF-8, and the error names the line holding them.
    QTest::newRow("saved in Windows-1252")
        << header + good
            + "B;Fen\xEAtre;pi\xE8"
              "ce;1;20;\r\n"
        << "Ligne 3 : le texte n'est pas en UTF-8 (enregistrez le fichier au "
           "format « CSV UTF-8 »)."
            + nothing;
}

void CatalogueTest::aBadValueIsNamedAndNothingIsImported()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    Catalogue c;
    // The good line of every file would replace A. The listing taken before is compared afterwards
    // to catch any partial change.
    QVERIFY(addArticle(c.db, article(QStringLiteral("A"), QStringLiteral("Ancien"))).isDone());
    const QStringList before = c.listed(1);
    writeFile(c.dir() + QStringLiteral("articles.csv"), file);
    const Outcome imported = importArticleFile(c.db, 1, c.dir() + QStringLiteral("articles.csv"));
    QCOMPARE(imported.reason(), error);
    QCOMPARE(c.listed(1), before);
}

void CatalogueTest::aReferenceOfTheCatalogueIsReplacedNotDoubled()
{
    Catalogue c;
    // VIS-4 is stored in both companies; the import into company 1 must change only its own.
    QVERIFY(addArticle(c.db, article(QStringLiteral("VIS-4"), QStringLiteral("Vis"), 10)).isDone());
    QVERIFY(
        addArticle(c.db, article(QStringLiteral("VIS-4"), QStringLiteral("Autre société"), 10, 2)).isDone());
    // The id is kept to check that the import changes this row rather than adding another.
    const qint64 id = readArticles(c.db, 1).first().id;
    writeFile(
        c.dir() + QStringLiteral("a.csv"), header + "VIS-4;Vis inox;kg;0,15;10;F\r\nNEUF;Neuf;m;2;0;\r\n");
    const Outcome imported = importArticleFile(c.db, 1, c.dir() + QStringLiteral("a.csv"));
    // VIS-4 counts as replaced and NEUF as added.
    QCOMPARE(imported.report(), QStringLiteral("1 article(s) ajouté(s), 1 article(s) remplacé(s)."));
    // kg gives KGM and m gives MTR; 0,15 gives 15 cents, 10 gives 1000, 2 gives 200 and 0 gives 0.
    QCOMPARE(c.listed(1), (QStringList { "NEUF|Neuf|MTR|200|0|", "VIS-4|Vis inox|KGM|15|1000|F" }));
    // VIS-4 sorts after NEUF, so last() is the replaced article, still under its old id.
    QCOMPARE(readArticles(c.db, 1).last().id, id);
    // Company 2's VIS-4 keeps its description, price and default unit.
    QCOMPARE(c.listed(2), QStringList { "VIS-4|Autre société|C62|10|2000|" });
}

void CatalogueTest::anExportIsImportedBackAsItWas()
{
    Catalogue c;
    // The reference holds a quote, and the description holds blanks, a ';' and a CRLF. The price
    // is -0,01 €, the rate 2,1 % and the unit MTK.
    Article odd = article(
        QStringLiteral("Q\"1"), QStringLiteral(" ; deux\r\nlignes "), -1, 1, 210, QStringLiteral("MTK"));
    odd.famille = QStringLiteral("Élec");
    // C has the largest 32-bit price, 2147483647 cents.
    for (const Article &a : { odd, article(QStringLiteral("B"), QStringLiteral("Bé"), 123456, 1, 0),
             article(QStringLiteral("C"), QStringLiteral("c"), 2147483647, 1, 550, QStringLiteral("HUR")) })
        QVERIFY(addArticle(c.db, a).isDone());
    const QStringList before = c.listed(1);
    const QString path = c.dir() + QStringLiteral("export.csv");
    QVERIFY(exportArticleFile(c.db, c.dir() + QStringLiteral("app/"), 1, path).isDone());
    // The export starts with the UTF-8 byte order mark and the same header the import reads, ended
    // by CRLF.
    QVERIFY(readFile(path).startsWith("\xEF\xBB\xBF"
                                      "Référence;Description;Unité;Prix HT;Taux de TVA;Famille\r\n"));
    // B's row shows the export form: the unit by caption (C62 as pièce), the price with a comma
    // and two decimals, the rate as 0 and the family empty.
    QVERIFY(readFile(path).contains("\r\nB;Bé;pièce;1234,56;0;\r\n"));
    // Every article is removed, so the import adds each row instead of replacing it.
    for (const Article &a : readArticles(c.db, 1))
        QVERIFY(removeArticle(c.db, a.id).isDone());
    const Outcome imported = importArticleFile(c.db, 1, path);
    QVERIFY2(imported.isDone(), qPrintable(imported.reason()));
    // The blanks around a description are trimmed as the tab trims them.
    QStringList expected = before;
    // Only the description's outer blanks change on the way back; its CRLF and inner '; ' survive.
    expected.replaceInStrings(QStringLiteral(" ; deux\r\nlignes "), QStringLiteral("; deux\r\nlignes"));
    QCOMPARE(c.listed(1), expected);
}

void CatalogueTest::matchingIgnoresCaseAndAccents_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found"); // references, in the order offered
    // Reference prefixes come first. VIS-4 and VIS-6 start with vis, while BOIS-1 matches only
    // through the Vis in its description and comes after them, though it is first in the
    // catalogue.
    QTest::newRow("reference prefix, case") << "vis" << QStringList { "VIS-4", "VIS-6", "BOIS-1" };
    QTest::newRow("accents on the catalogue's side") << "eclairage" << QStringList { "LED-2" };
    QTest::newRow("accents on the typed side") << "ÉCLAIRAGE" << QStringList { "LED-2" };
    // oeuvre matches Œuvre, the ligature counting as oe.
    QTest::newRow("ligature") << "oeuvre" << QStringList { "MO-1" };
    QTest::newRow("description only") << "inox" << QStringList { "VIS-4", "VIS-6" };
    // Each typed word must be found in the reference or the description: only VIS-6 holds both 6
    // and inox.
    QTest::newRow("words in any order, across fields") << "6 inox" << QStringList { "VIS-6" };
    // A match may fall inside a reference, not only at its start.
    QTest::newRow("inside a reference") << "-4" << QStringList { "VIS-4" };
    QTest::newRow("nothing") << "zzz" << QStringList {};
    // Blanks alone match nothing rather than everything.
    QTest::newRow("blanks only") << "  " << QStringList {};
}

void CatalogueTest::matchingIgnoresCaseAndAccents()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // In catalogue order, as readArticles gives it.
    const ArticleMatcher matcher({ article(QStringLiteral("BOIS-1"), QStringLiteral("Vis à bois")),
        article(QStringLiteral("LED-2"), QStringLiteral("Éclairage LED")),
        article(QStringLiteral("MO-1"), QStringLiteral("Main d'Œuvre")),
        article(QStringLiteral("VIS-4"), QStringLiteral("Vis inox 4 mm")),
        article(QStringLiteral("VIS-6"), QStringLiteral("Vis inox 6 mm")) });
    QStringList offered;
    // matches returns indexes into articles(), here capped at 50.
    for (const int k : matcher.matches(typed, 50))
        offered << matcher.articles().at(k).reference;
    QCOMPARE(offered, found);
    // With a limit of 1, at most one index comes back.
    QCOMPARE(matcher.matches(typed, 1).size(), std::min<qsizetype>(1, found.size()));
}

void CatalogueTest::aLineKeepsItsOwnCopy()
{
    Catalogue c;
    // A document and a line at ordre 4 are inserted directly, so the added lines have a position
    // to follow.
    c.db.exec(QStringLiteral("INSERT INTO facture_devis (nom, entreprise) VALUES ('F1', 1)"));
    const qint64 document = c.db.scalarId(QStringLiteral("SELECT id FROM facture_devis"));
    // :F is bound to the document's id given in the list.
    c.db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, ordre) VALUES (:F, 4)"),
        { document });
    const Article pose
        = article(QStringLiteral("MO-1"), QStringLiteral("Pose"), 4500, 1, 1000, QStringLiteral("HUR"));
    QVERIFY(addArticle(c.db, pose).isDone());
    // The same article twice gives two lines, each with its own copy of the article's values.
    QVERIFY(addArticleLines(c.db, document, { readArticles(c.db, 1).first(), readArticles(c.db, 1).first() })
                .isDone());
    Article changed = readArticles(c.db, 1).first();
    // Raising the price and then removing the article must leave the lines' copies unchanged.
    changed.prix_unitaire = 9900;
    QVERIFY(modifyArticle(c.db, changed).isDone());
    QVERIFY(removeArticle(c.db, changed.id).isDone());
    // The line inserted by SQL plus the two added.
    const QList<Line> lines = readLines(c.db, document);
    QCOMPARE(lines.size(), 3);
    // The SQL line at ordre 4 comes first, so the copies are at indexes 1 and 2.
    for (const Line &line : lines.mid(1)) {
        QCOMPARE(line.reference, QStringLiteral("MO-1"));
        QCOMPARE(line.description, QStringLiteral("Pose"));
        QCOMPARE(line.prix_unitaire, 4500);
        QCOMPARE(line.taux_tva, 1000);
        QCOMPARE(line.unite, QStringLiteral("HUR"));
        // A quantity of one: 1000 thousandths, also stored as the whole 1 in quantite.
        QCOMPARE(line.quantite_milliemes, 1000);
        QCOMPARE(line.quantite, 1);
    }
    // The new lines follow the highest ordre, 4, as 5 and 6.
    QCOMPARE(lines.at(1).ordre, 5);
    QCOMPARE(lines.at(2).ordre, 6);
    // A document id that does not exist is refused.
    QCOMPARE(addArticleLines(c.db, document + 1, { pose }).isDone(), false);
}

QTEST_GUILESS_MAIN(CatalogueTest)
#include "test_catalogue.moc"
