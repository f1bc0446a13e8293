#include "storage/FrenchOrder.h"

#include <QTest>

#include <algorithm>

class TestFrenchOrder : public QObject {
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("shuffled");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case and accents ignored") << QStringList { "Zoo", "zèbre", "Élodie", "abc", "Acme" }
                                                  << QStringList { "abc", "Acme", "Élodie", "zèbre", "Zoo" };
        QTest::newRow("ties broken by bytes")
            << QStringList { "eve", "Ève", "Eve", "ève" } << QStringList { "Eve", "eve", "Ève", "ève" };
        QTest::newRow("ligatures spelt out")
            << QStringList { "Oz", "Œuvre", "Oeuf" } << QStringList { "Oeuf", "Œuvre", "Oz" };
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

    void keys()
    {
        QCOMPARE(frenchSortKey(QStringLiteral("Élodie ÇA Œuvre")), QStringLiteral("elodie ca oeuvre"));
        QCOMPARE(frenchCompare(QStringLiteral("a"), QStringLiteral("a")), 0);
    }
};

QTEST_APPLESS_MAIN(TestFrenchOrder)
#include "test_french_order.moc"
