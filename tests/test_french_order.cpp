/*
 * Checks the app's French name order and that every stored list follows it. frenchCompare orders
 * by frenchSortKey, which lowercases, strips accents and spells out ligatures, and then breaks
 * ties by code order. frenchCompareUtf8 is the byte-level form that SQLite calls as a collation;
 * it must agree in sign with frenchCompare in both argument orders. storedLists fills a fresh
 * database in shuffled order and checks that each reader returns names in French order, so the
 * ordering must come from the queries themselves.
 */
#include "storage/Clients.h"
#include "storage/Companies.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/FrenchOrder.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <algorithm>

// Declared before its first use, as a Release build requires.
using Reader = std::function<QStringList(Database &)>;
// QTest columns need a registered metatype, so the std::function type can be used as a data
// column.
Q_DECLARE_METATYPE(Reader)

namespace {
// Keeps only the name of each row, so lists of different row types compare as plain string lists.
QStringList names(const QList<NamedRow> &rows)
{
    QStringList all;
    for (const NamedRow &row : rows)
        all.append(row.name);
    return all;
}
} // namespace

class TestFrenchOrder : public QObject {
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("shuffled");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case and accents ignored") << QStringList { "Zoo", "zèbre", "Élodie", "abc", "Acme" }
                                                  << QStringList { "abc", "Acme", "Élodie", "zèbre", "Zoo" };
        // All four share the key "eve", so code order decides: 'E' (0x45) before 'e' (0x65) before
        // 'È' (0xC8) before 'è' (0xE8).
        QTest::newRow("ties broken by bytes")
            << QStringList { "eve", "Ève", "Eve", "ève" } << QStringList { "Eve", "eve", "Ève", "ève" };
        // Œ sorts as "oe", so "oeuf" precedes "oeuvre" ('f' before 'v'), and both precede "oz".
        QTest::newRow("ligatures spelt out")
            << QStringList { "Oz", "Œuvre", "Oeuf" } << QStringList { "Oeuf", "Œuvre", "Oz" };
        // Digits compare one character at a time, so "10" sorts before "2", and "garage" precedes
        // "garcon" once the cedilla is stripped.
        QTest::newRow("cedilla and digits") << QStringList { "Garçon", "Garage 2", "Garage 10" }
                                            << QStringList { "Garage 10", "Garage 2", "Garçon" };
    }
    void order()
    {
        QFETCH(QStringList, shuffled);
        QFETCH(QStringList, sorted);
        std::sort(shuffled.begin(), shuffled.end(),
            [](const QString &a, const QString &b) { return frenchCompare(a, b) < 0; });
        QCOMPARE(shuffled, sorted);
    }

    // SQLite hands the collation UTF-8; its quick path for ASCII must give
    // the order of the keys.
    void utf8Compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case only") << "Acme"
                                   << "acme";
        QTest::newRow("case, then letters") << "ABD"
                                            << "abc";
        QTest::newRow("prefix") << "Zo"
                                << "zoo";
        QTest::newRow("accent after a common start") << "Dupont Éric"
                                                     << "Dupont eric";
        // A raw byte comparison would put "é" after "f", because its first UTF-8 byte, 0xC3,
        // exceeds 'f' (0x66). Its key "e" must put it first.
        QTest::newRow("accent against a later letter") << "é"
                                                       << "f";
        QTest::newRow("ligature against two letters") << "Œuf"
                                                      << "Oeuf";
        // The key of "Œ" is "oe", so "O" is a strict prefix of it and comes first, even though the
        // strings have the same length.
        QTest::newRow("ligature against a prefix") << "Œ"
                                                   << "O";
        // '[' and '_' lie between 'Z' and 'a' in ASCII, so the outcome depends on case being
        // folded before any byte comparison.
        QTest::newRow("punctuation around capitals") << "a_b"
                                                     << "A[b";
        QTest::newRow("equal") << "Zoo"
                               << "Zoo";
        QTest::newRow("empty") << ""
                               << "a";
    }
    void utf8Compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Only signs are compared, since the two functions may return different magnitudes for the
        // same order.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        QCOMPARE(sign(frenchCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
            sign(frenchCompare(a, b)));
        // Swapped arguments catch a fast path that is right only one way round.
        QCOMPARE(sign(frenchCompareUtf8(ub.constData(), int(ub.size()), ua.constData(), int(ua.size()))),
            sign(frenchCompare(b, a)));
    }

    // Every list of names the program reads comes in that order.
    void storedLists_data()
    {
        QTest::addColumn<Reader>("read");
        // Each lambda is wrapped in Reader so the row's value has exactly the column's registered
        // type.
        QTest::newRow("companies") << Reader([](Database &db) { return names(companyList(db)); });
        QTest::newRow("clients") << Reader([](Database &db) { return names(clientList(db, 1)); });
        QTest::newRow("client search hits")
            << Reader([](Database &db) { return names(searchClients(db, "%")); });
        QTest::newRow("documents") << Reader([](Database &db) { return names(documentList(db, 1)); });
        QTest::newRow("document search hits")
            << Reader([](Database &db) { return names(searchDocuments(db, QStringLiteral("%"))); });
        QTest::newRow("first document")
            << Reader([](Database &db) { return QStringList { readFirstDocument(db, 1).nom }; });
    }
    void storedLists()
    {
        QFETCH(Reader, read);
        QTemporaryDir dir;
        Database db;
        db.setPath(dir.filePath(QStringLiteral("base.db")));
        // Names go in unsorted, so insertion or id order cannot pass for French order.
        const QStringList names { "Zoo", "zèbre", "Élodie", "abc", "Acme" };
        for (const QString &name : names) {
            db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES (:N)"), { name });
            // The same name is bound to both identifiant and nom.
            db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, entreprise) VALUES (:I, :I, 1)"),
                { name });
            db.exec(QStringLiteral("INSERT INTO facture_devis (nom, entreprise) VALUES (:N, 1)"), { name });
        }
        const QStringList expected { "abc", "Acme", "Élodie", "zèbre", "Zoo" };
        const QStringList shown = read(db);
        // Single-result readers are compared with the first expected name, so the first document
        // must be "abc" in French order, not the first one inserted.
        QCOMPARE(shown, shown.size() == 1 ? expected.mid(0, 1) : expected);
    }

    void keys()
    {
        // Accents, the cedilla and case are folded, Œ becomes "oe", and spaces are kept.
        QCOMPARE(frenchSortKey(QStringLiteral("Élodie ÇA Œuvre")), QStringLiteral("elodie ca oeuvre"));
        QCOMPARE(frenchCompare(QStringLiteral("a"), QStringLiteral("a")), 0);
    }
};

QTEST_APPLESS_MAIN(TestFrenchOrder)
#include "test_french_order.moc"
