// Texts are kept without control characters and Unicode non-characters: one
// function cleans them, at every way in (the store functions, the import,
// the schema step), and a name looked up is cleaned the same way.
#include "AppFixture.h"

#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Database.h"
#include "storage/DatabaseFile.h"
#include "storage/Documents.h"
#include "storage/Lines.h"
#include "storage/PlatformTables.h"
#include "storage/Schema.h"
#include "storage/StoredText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Lets TextLines be used as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TextLines)

namespace {
// Puts any single code point between two UTF-8 parts; fromUcs4 turns a code point above U+FFFF
// into two UTF-16 units, so 0x1F600 yields a QString of length 2.
QString withCodePoint(const char *before, char32_t c, const char *after)
{
    return QString::fromUtf8(before) + QString::fromUcs4(&c, 1) + QString::fromUtf8(after);
}

// A pasted vertical tab, a non-character and a C1 control in one name.
const QString dirtyName = QStringLiteral("Atelier\vDupont") + QChar(0xFFFE) + QChar(0x85);
// Single-line cleaning of dirtyName: the vertical tab becomes a space, U+FFFE is dropped and the
// C1 control U+0085 becomes a space, which gives the trailing space.
const QString cleanName = QStringLiteral("Atelier Dupont ");
// An address of several lines, with a form feed in it.
const QString dirtyAddress = QStringLiteral("1 rue du Dôme\r\n\f67000\tStrasbourg") + QChar(0xFFFF);
// Multi-line cleaning keeps CR, LF and the tab, turns the form feed into a space and drops U+FFFF.
const QString cleanAddress = QStringLiteral("1 rue du Dôme\r\n 67000\tStrasbourg");

// Texts written around the store functions, as another program would.
void writeDirtyRows(Database &db)
{
    // Rows are written with plain SQL, so no store function cleans them; only the import or the
    // schema step can, which is what the tests that call this check.
    db.exec(QStringLiteral("INSERT INTO entreprise (nom, adresse, email) VALUES (:N, :A, :E)"),
        { dirtyName, dirtyAddress, QStringLiteral("a\tb@c.example") });
    // The client identifier "C" + U+0001 + U+FDD0 must become "C ": the control turns into a space
    // and the non-character is dropped.
    db.exec(
        QStringLiteral("INSERT INTO client (identifiant, nom, adresse, entreprise) VALUES (:I, :N, :A, 1)"),
        { QStringLiteral("C\x01") + QChar(0xFDD0), dirtyName, dirtyAddress });
    db.exec(QStringLiteral("INSERT INTO facture_devis (nom, infos_complementaires, entreprise) VALUES (:N, "
                           ":I, 1)"),
        { QStringLiteral("Facture\v1"), dirtyAddress });
    // The expected values show that reference is cleaned as multi-line (it keeps CR LF, and ESC
    // becomes a space) and unite as single-line (LF becomes a space).
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, unite) "
                           "VALUES (1, :R, :D, :U)"),
        { QStringLiteral("REF\r\n\x1b"), dirtyAddress, QStringLiteral("HUR\n") });
}

// What writeDirtyRows wrote, as the program keeps it.
void expectCleanRows(Database &db)
{
    const Company company = readCompany(db, qint64(1));
    QCOMPARE(company.nom, cleanName);
    QCOMPARE(company.adresse, cleanAddress);
    QCOMPARE(company.email, QStringLiteral("a b@c.example"));
    const Client client = readClient(db, qint64(1));
    QCOMPARE(client.identifiant, QStringLiteral("C "));
    QCOMPARE(client.nom, cleanName);
    QCOMPARE(client.adresse, cleanAddress);
    const Document document = readDocument(db, qint64(1));
    QCOMPARE(document.nom, QStringLiteral("Facture 1"));
    QCOMPARE(document.infos_complementaires, cleanAddress);
    // value(0) returns a default Line when no line is read, so a missing line makes the
    // comparisons below fail rather than crash.
    const Line line = readLines(db, 1).value(0);
    QCOMPARE(line.reference, QStringLiteral("REF\r\n "));
    QCOMPARE(line.description, cleanAddress);
    QCOMPARE(line.unite, QStringLiteral("HUR "));
    // Nothing that reads back as another character is left either.
    QCOMPARE(db.scalarInt(QStringLiteral("SELECT count(*) FROM entreprise WHERE instr(nom, :R) > 0"),
                 { QString(QChar(0xFFFD)) }),
        0);
}
} // namespace

// Each *_data slot fills the table that the slot of the same name then runs once per row.
class TextCleaningTest : public QObject {
    Q_OBJECT
private slots:
    void cleaning_data();
    void cleaning();
    void storedBytesAreCleanedAlike_data();
    void storedBytesAreCleanedAlike();
    void malformedBytesBecomeReplacementCharacters_data();
    void malformedBytesBecomeReplacementCharacters();
    void storeFunctionsWriteCleanTexts();
    void companyWithNonCharactersIsOpened();
    void importCleansTexts();
    void schemaStepCleansTexts();
};

// Rows give the text, the line mode and the expected result. Controls become spaces,
// non-characters and lone surrogates are dropped, and tab, CR and LF survive only in Multiple
// mode. For example, "A\tB\r\nC" on one line becomes "A B  C": the tab, the CR and the LF each
// become a space, so two spaces stand between B and C.
void TextCleaningTest::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextLines>("lines");
    QTest::addColumn<QString>("expected");
    const TextLines one = TextLines::Single;
    const TextLines several = TextLines::Multiple;
    QTest::newRow("plain") << "Atelier Dupont" << one << "Atelier Dupont";
    QTest::newRow("accents, quotes and pictures kept")
        << withCodePoint("Zèbre « & » ", 0x1F600, "") << one << withCodePoint("Zèbre « & » ", 0x1F600, "");
    QTest::newRow("French typography kept")
        << "« 12 € »\u00a0h\u2019eure" << several << "« 12 € »\u00a0h\u2019eure";
    QTest::newRow("private use and CJK kept") << "\ue000\u4e2d\uffef" << one << "\ue000\u4e2d\uffef";
    QTest::newRow("vertical tab") << "Atelier\vDupont" << one << "Atelier Dupont";
    QTest::newRow("vertical tab in an address") << "1 rue\v75000" << several << "1 rue 75000";
    QTest::newRow("tab and line breaks on one line") << "A\tB\r\nC" << one << "A B  C";
    QTest::newRow("tab and line breaks kept on several") << "A\tB\r\nC\n" << several << "A\tB\r\nC\n";
    QTest::newRow("NUL") << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << several << "A B";
    // ESC (0x1B) and DEL (0x7F) are each replaced by one space, while the printable "[31m" between
    // them stays.
    QTest::newRow("escape and delete") << "\x1b[31mX\x7f" << one << " [31mX ";
    // Each of the three C1 controls becomes a space, so the result is "A" followed by three
    // spaces.
    QTest::newRow("C1 controls") << QStringLiteral("A") + QChar(0x80) + QChar(0x85) + QChar(0x9F) << several
                                 << "A   ";
    QTest::newRow("U+FFFE and U+FFFF")
        << QStringLiteral("A") + QChar(0xFFFE) + QStringLiteral("B") + QChar(0xFFFF) << one << "AB";
    QTest::newRow("U+FDD0 to U+FDEF")
        << QStringLiteral("A") + QChar(0xFDD0) + QChar(0xFDEF) + QStringLiteral("B") << one << "AB";
    // U+FDCF and U+FDF0 sit just outside the U+FDD0 to U+FDEF block, and U+FFFD is an ordinary
    // character, so all three are kept.
    QTest::newRow("next to the non-characters") << QString(QChar(0xFDCF)) + QChar(0xFDF0)
            + QChar(0xFFFD) << one << QString(QChar(0xFDCF)) + QChar(0xFDF0) + QChar(0xFFFD);
    // Non-characters beyond U+FFFF take two UTF-16 units each, and both units must go together.
    QTest::newRow("non-characters of other planes")
        << withCodePoint("A", 0x1FFFE, "") + withCodePoint("", 0x10FFFF, "B") << one << "AB";
    QTest::newRow("lone surrogates") << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B")
            + QChar(0xDC00) << one << "AB";
    // Only control characters are replaced: U+2028 is kept even in a single-line text.
    QTest::newRow("line separator kept") << QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B") << one
                                         << QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B");
    QTest::newRow("empty") << "" << one << "";
}

void TextCleaningTest::cleaning()
{
    QFETCH(QString, text);
    QFETCH(TextLines, lines);
    QFETCH(QString, expected);
    QCOMPARE(cleanText(text, lines), expected);
    // Cleaning an already-clean text must change nothing, so texts cleaned at several ways in do
    // not drift.
    QCOMPARE(cleanText(expected, lines), expected);
}

void TextCleaningTest::storedBytesAreCleanedAlike_data()
{
    // Reuses the same rows, so the SQL cleaning is held to exactly the expectations of cleanText.
    cleaning_data();
}

// The SQL function of the import and the schema step gives, from a file's
// UTF-8 bytes, the very bytes the store functions would have written.
void TextCleaningTest::storedBytesAreCleanedAlike()
{
    QFETCH(QString, text);
    QFETCH(TextLines, lines);
    QFETCH(QString, expected);
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("lone surrogates"))
        QSKIP("a lone surrogate has no UTF-8 form");
    QTemporaryDir dir;
    Database db;
    db.setPath(dir.filePath(QStringLiteral("base.db")));
    // adresse is cleaned as multi-line and nom as single-line, so the column is chosen to match
    // the row's mode.
    const QString column = lines == TextLines::Multiple ? QStringLiteral("adresse") : QStringLiteral("nom");
    // hex() compares the stored bytes themselves, not a decoded string. CAST(:B AS TEXT) passes
    // the UTF-8 bytes as text, as they would stand in a file.
    const QVariant cleaned = db.scalar(
        QStringLiteral("SELECT hex(%1)")
            .arg(cleanedColumnSql(QStringLiteral("entreprise"), column, QStringLiteral("CAST(:B AS TEXT)"))),
        { text.toUtf8() });
    // SQLite's hex() writes upper-case digits, so the expected hex is upper-cased to match.
    QCOMPARE(cleaned.toString(), QString::fromLatin1(expected.toUtf8().toHex().toUpper()));
    // Other values pass as they are.
    QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(texte_propre(12, 0))")).toString(),
        QStringLiteral("integer"));
}

void TextCleaningTest::malformedBytesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A lead byte with no continuation byte after it.
    QTest::newRow("cut short") << QByteArray("A\xC3");
    // The literal is split so that "B" is not taken into the hex escape, since a C++ \x escape
    // reads every hex digit that follows.
    QTest::newRow("stray continuation") << QByteArray("A\x80"
                                                      "B");
    QTest::newRow("encoded surrogate") << QByteArray("A\xED\xA0\x80"
                                                     "B");
    QTest::newRow("overlong NUL") << QByteArray("A\xC0\x80"
                                                "B");
    // 0xF5 can start no valid UTF-8 sequence.
    QTest::newRow("beyond U+10FFFF") << QByteArray("A\xF5\x80\x80\x80"
                                                   "B");
}

// Bytes a file may hold that are no UTF-8 are stored as well-formed text,
// which reads back as it is stored.
void TextCleaningTest::malformedBytesBecomeReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    Database db;
    db.setPath(dir.filePath(QStringLiteral("base.db")));
    const QByteArray cleaned = QByteArray::fromHex(
        db.scalar(QStringLiteral("SELECT hex(texte_propre(CAST(:B AS TEXT), 0))"), { bytes }).toByteArray());
    // QString::fromUtf8 replaces malformed sequences, so a byte-for-byte equal round trip shows
    // the stored bytes were already well-formed UTF-8.
    QCOMPARE(QString::fromUtf8(cleaned).toUtf8(), cleaned);
    // Requires the leading "A" to survive and at least one U+FFFD (EF BF BD in UTF-8) to appear,
    // without fixing how many replacements a malformed run gives; on failure the hex is printed.
    QVERIFY2(cleaned.startsWith('A') && cleaned.contains("\xEF\xBF\xBD"), cleaned.toHex().constData());
}

void TextCleaningTest::storeFunctionsWriteCleanTexts()
{
    AppFixture app;
    Database &db = app.db();
    // The second text is the VAT mode, which is cleaned as well: "TVA\v20 %" is stored as "TVA 20
    // %".
    insertCompany(db, dirtyName, QStringLiteral("TVA\v20 %"));
    const Company inserted = readCompany(db, cleanName);
    QVERIFY(inserted.id != 0);
    QCOMPARE(inserted.mode_tva, QStringLiteral("TVA 20 %"));
    // Looked up as typed, the name finds its row.
    QCOMPARE(readCompany(db, dirtyName).id, inserted.id);
    // The form feed, U+FFFF and U+009F differ from the stored name's vertical tab, U+FFFE and
    // U+0085, but both clean to "Atelier Dupont ", so the name counts as taken.
    QVERIFY(companyNameTaken(db, QStringLiteral("Atelier\fDupont") + QChar(0xFFFF) + QChar(0x9F)));

    Company details = inserted;
    details.adresse = dirtyAddress;
    details.email = QStringLiteral("a\x01@b.example");
    updateCompanyDetails(db, details);
    // The rename runs after the details update, so the name read back is the renamed one.
    renameCompany(db, inserted.id, QStringLiteral("Zèbre\v& fils") + QChar(0xFFFE));
    const Company company = readCompany(db, inserted.id);
    QCOMPARE(company.nom, QStringLiteral("Zèbre & fils"));
    QCOMPARE(company.adresse, cleanAddress);
    QCOMPARE(company.email, QStringLiteral("a @b.example"));

    Client client;
    client.identifiant = QStringLiteral("DUP\v");
    client.nom = dirtyName;
    client.adresse = dirtyAddress;
    client.adresse_livraison = dirtyAddress;
    client.entreprise = inserted.id;
    const qint64 clientId = insertClient(db, client);
    // The identifier being checked is cleaned before the lookup, so the raw and the cleaned forms
    // both match the stored "DUP ".
    QVERIFY(clientIdentifiantTaken(db, QStringLiteral("DUP\v")));
    QVERIFY(clientIdentifiantTaken(db, QStringLiteral("DUP ")));
    Client stored = readClient(db, clientId);
    QCOMPARE(stored.identifiant, QStringLiteral("DUP "));
    QCOMPARE(stored.nom, cleanName);
    QCOMPARE(stored.adresse, cleanAddress);
    QCOMPARE(stored.adresse_livraison, cleanAddress);
    // 0x1F is a C0 control, so it becomes a space on update just as on insert.
    stored.nom = QStringLiteral("Martin\x1f");
    updateClient(db, stored);
    QCOMPARE(readClient(db, stored.id).nom, QStringLiteral("Martin "));

    Document document;
    document.nom = QStringLiteral("Facture\v1") + QChar(0xFFFF);
    document.infos_complementaires = dirtyAddress;
    document.entreprise = inserted.id;
    const qint64 id = insertDocument(db, document);
    document.id = id;
    QCOMPARE(readDocument(db, id).nom, QStringLiteral("Facture 1"));
    QCOMPARE(readDocument(db, id).infos_complementaires, cleanAddress);
    // A tab in a single-line name becomes a space, so "Facture\t1" matches the stored "Facture 1".
    QVERIFY(documentNameTaken(db, QStringLiteral("Facture\t1")));
    document.nature = QStringLiteral("Mixte\v");
    updateDocument(db, document);
    QCOMPARE(readDocument(db, id).nature, QStringLiteral("Mixte "));

    // The empty line is read back to get its id, which updateLine needs to write the edited
    // fields.
    insertEmptyLine(db, id);
    Line line = readLines(db, id).value(0);
    line.reference = QStringLiteral("REF\v1\r\n2");
    line.description = dirtyAddress;
    line.unite = QStringLiteral("C62") + QChar(0xFDD5);
    updateLine(db, line);
    line = readLines(db, id).value(0);
    // The reference is multi-line: the vertical tab becomes a space and CR LF stays. The unit
    // drops U+FDD5, a non-character of the U+FDD0 block.
    QCOMPARE(line.reference, QStringLiteral("REF 1\r\n2"));
    QCOMPARE(line.description, cleanAddress);
    QCOMPARE(line.unite, QStringLiteral("C62"));
}

// U+FFFE came back from SQLite as U+FFFD: the company of that name was not
// found again, and the workspace worked on no company at all.
void TextCleaningTest::companyWithNonCharactersIsOpened()
{
    AppFixture app;
    // The typed name ends in a non-character, which cleaning drops, so the company is stored and
    // listed as "Acme".
    app.form1().Edit1->setText(QStringLiteral("Acme") + QChar(0xFFFE));
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList { QStringLiteral("Entreprise ajoutée !") });
    QCOMPARE(companyList(app.db()).value(0).name, QStringLiteral("Acme"));
    app.open(QStringLiteral("Acme"));
    QCOMPARE(app.form2().state.id_entreprise, readCompany(app.db(), QStringLiteral("Acme")).id);
    // readCompany returns id 0 when nothing matches, so this rules out a match in which both sides
    // are 0.
    QVERIFY(app.form2().state.id_entreprise != 0);
}

void TextCleaningTest::importCleansTexts()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    {
        // At the program's own version: no schema step runs on it.
        Database db;
        db.setPath(source);
        // The schema is already current on this file, so the dirty rows stay raw until the
        // rebuild.
        writeDirtyRows(db);
    }
    const QString target = dir.filePath(QStringLiteral("base.db"));
    // An empty string from rebuildDatabaseFile means the rebuild refused nothing.
    QCOMPARE(rebuildDatabaseFile(source, target), QString());
    Database db;
    db.setPath(target);
    expectCleanRows(db);
}

void TextCleaningTest::schemaStepCleansTexts()
{
    AppFixture app;
    Database &db = app.db();
    writeDirtyRows(db);
    // As the version before the step left it.
    for (const char *table : platformTables)
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    db.exec(QStringLiteral("PRAGMA user_version = 3"));
    db.close();
    // Opening the file again runs the schema steps from the stored number upward; the check below
    // shows they reached schemaVersion().
    db.open();
    QCOMPARE(db.scalarInt(QStringLiteral("PRAGMA user_version")), schemaVersion());
    expectCleanRows(db);
}

// Builds a main that runs every slot; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TextCleaningTest)
#include "test_text_cleaning.moc"
