/*
 * Checks the money arithmetic, done in whole integer units: quantities in thousandths, prices and
 * amounts in cents, and VAT rates in hundredths of a percent (2000 for 20 %). A line's amount is
 * quantity times price rounded half away from zero to the cent. documentTotals groups lines by
 * rate and VAT situation, applies line and document discounts, takes the VAT on each group's base
 * and sums net, VAT and gross. The other tests cover the text forms: grouped amounts, quantities
 * read and written, and rates shown.
 */
#include "domain/Amounts.h"

#include <QTest>

// Registering these types lets QTest::addColumn and QFETCH carry them in the data tables.
Q_DECLARE_METATYPE(std::vector<AmountLine>)
Q_DECLARE_METATYPE(std::vector<RateTotal>)
Q_DECLARE_METATYPE(DocumentDiscount)

class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    void lineAmountRounding_data()
    {
        QTest::addColumn<qint64>("quantityMilli");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << qint64(3000) << qint64(3333) << qint64(9999);
        QTest::newRow("2,5 h at 33,33") << qint64(2500) << qint64(3333) << qint64(8333); // 83,325
        // 1 × 1 / 1000 is 0,001 of a cent and rounds to 0. 500 gives exactly half a cent, which
        // rounds to 1, and -500 rounds to -1, away from zero.
        QTest::newRow("0,001 at 1 cent") << qint64(1) << qint64(1) << qint64(0);
        QTest::newRow("0,5 of a cent up") << qint64(500) << qint64(1) << qint64(1);
        QTest::newRow("negative half away from zero") << qint64(-500) << qint64(1) << qint64(-1);
        QTest::newRow("negative price") << qint64(2500) << qint64(-3333) << qint64(-8333);
        // 999999999999 × 2147483647 = 2147483646997852516353 thousandths of a cent, above the
        // qint64 range, and rounds to the expected value. The row passes only if lineAmount does
        // not overflow on that product.
        QTest::newRow("largest quantity, largest price")
            << maxQuantityMilli << qint64(2147483647) << qint64(2147483646997852516);
    }
    void lineAmountRounding()
    {
        QFETCH(qint64, quantityMilli);
        QFETCH(qint64, price);
        QFETCH(qint64, expected);
        QCOMPARE(lineAmount(quantityMilli, price), expected);
    }

    void totals_data()
    {
        QTest::addColumn<std::vector<AmountLine>>("lines");
        QTest::addColumn<bool>("vatApplies");
        QTest::addColumn<std::vector<RateTotal>>("rates");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("vat");

        // The VAT is taken on the rate's sum, not line by line: three times
        // 6,666 € would give 19,98 € where 20,00 € is due.
        QTest::newRow("33,33 x 3 at 20 %")
            << std::vector<AmountLine> { { 3000, 3333, 2000 } } << true
            << std::vector<RateTotal> { { 2000, 9999, 2000 } } << qint64(9999) << qint64(2000);
        // Three lines of the same rate merge into one entry, with the same base and VAT as a
        // single 99,99 line.
        QTest::newRow("one rate over several lines")
            << std::vector<AmountLine> { { 1000, 3333, 2000 }, { 1000, 3333, 2000 }, { 1000, 3333, 2000 } }
            << true << std::vector<RateTotal> { { 2000, 9999, 2000 } } << qint64(9999) << qint64(2000);
        // Rates come highest first. 50,00 at 20 % gives 10,00 and 2 × 10,00 at 10 % gives 2,00.
        // 0,99 at 5,5 % gives 5,445 cents, written 5, so the VAT is 10,00 + 2,00 + 0,05 = 12,05.
        QTest::newRow("mixed rates, highest first")
            << std::vector<AmountLine> { { 1000, 99, 550 }, { 2000, 1000, 1000 }, { 1000, 5000, 2000 } }
            << true << std::vector<RateTotal> { { 2000, 5000, 1000 }, { 1000, 2000, 200 }, { 550, 99, 5 } }
            << qint64(7099) << qint64(1205);
        QTest::newRow("5,5 % on 0,99 €")
            << std::vector<AmountLine> { { 1000, 99, 550 } } << true
            << std::vector<RateTotal> { { 550, 99, 5 } } << qint64(99) << qint64(5);
        // 100,00 less 25,25 leaves a base of 74,75, and 20 % of it is 14,95: a negative line
        // lowers its rate's base before the VAT is taken.
        QTest::newRow("negative line")
            << std::vector<AmountLine> { { 1000, 10000, 2000 }, { -1000, 2525, 2000 } } << true
            << std::vector<RateTotal> { { 2000, 7475, 1495 } } << qint64(7475) << qint64(1495);
        // Without VAT, every line goes into a single entry at rate 0 with no VAT, whatever its
        // rate.
        QTest::newRow("VAT not applicable")
            << std::vector<AmountLine> { { 1000, 10000, 2000 }, { 1000, 500, 550 } } << false
            << std::vector<RateTotal> { { 0, 10500, 0 } } << qint64(10500) << qint64(0);
        // No line gives no rate entry and zero totals.
        QTest::newRow("no line") << std::vector<AmountLine> {} << true << std::vector<RateTotal> {}
                                 << qint64(0) << qint64(0);
    }
    void totals()
    {
        QFETCH(std::vector<AmountLine>, lines);
        QFETCH(bool, vatApplies);
        QFETCH(std::vector<RateTotal>, rates);
        QFETCH(qint64, net);
        QFETCH(qint64, vat);
        const DocumentTotals totals = documentTotals(lines, vatApplies);
        // Each rate entry is compared field by field, in order, and the gross must then equal net
        // plus VAT.
        QCOMPARE(totals.rates.size(), rates.size());
        for (size_t i = 0; i < rates.size(); ++i) {
            QCOMPARE(totals.rates[i].vatRate, rates[i].vatRate);
            QCOMPARE(totals.rates[i].baseCents, rates[i].baseCents);
            QCOMPARE(totals.rates[i].vatCents, rates[i].vatCents);
        }
        QCOMPARE(totals.netCents, net);
        QCOMPARE(totals.vatCents, vat);
        QCOMPARE(totals.grossCents, net + vat);
    }

    // Discounts: a line's rate lowers its amount, the document's rate or
    // amount lowers each rate's base, shared so that the shares add up; lines
    // of another VAT situation at the same rate are summed apart.
    void discountedTotals_data()
    {
        QTest::addColumn<std::vector<AmountLine>>("lines");
        QTest::addColumn<DocumentDiscount>("discount");
        QTest::addColumn<std::vector<RateTotal>>("rates");
        QTest::addColumn<qint64>("discountCents");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("vat");

        // The fifth field of a line is its discount in hundredths of a percent. 1250 is 12,5 %, so
        // 100,00 becomes 87,50 with 17,50 of VAT.
        QTest::newRow("12,5 % off a line: 100,00 gives 87,50")
            << std::vector<AmountLine> { { 1000, 10000, 2000, {}, 1250 } } << DocumentDiscount {}
            << std::vector<RateTotal> { { 2000, 8750, 1750 } } << qint64(0) << qint64(8750) << qint64(1750);
        // 15 % of 33,33 is 4,9995, rounded to 5,00, so the lines come to 28,33 and -28,33. Their
        // rate is still listed, with a base of 0.
        QTest::newRow("line discount rounded half away from zero")
            << std::vector<AmountLine> { { 1000, 3333, 2000, {}, 1500 }, { -1000, 3333, 2000, {}, 1500 } }
            << DocumentDiscount {} << std::vector<RateTotal> { { 2000, 0, 0 } } << qint64(0) << qint64(0)
            << qint64(0);
        // DocumentDiscount {500, 0} is 5 % off. 100,00 loses 5,00. 33,33 loses 1,6665, rounded to
        // 1,67, leaving 31,66, whose VAT at 5,5 % is 1,7413, written 1,74. That makes 6,67 of
        // discounts, a net of 126,66 and VAT of 20,74.
        QTest::newRow("5 % off the document, per rate")
            << std::vector<AmountLine> { { 1000, 10000, 2000 }, { 1000, 3333, 550 } }
            << DocumentDiscount { 500, 0 }
            << std::vector<RateTotal> { { 2000, 9500, 1900, {}, 500 }, { 550, 3166, 174, {}, 167 } }
            << qint64(667) << qint64(12666) << qint64(2074);
        // 10,01 is shared over bases of 100, 50 and 50. The first share, 5,005, rounds to 5,01,
        // the second, 2,5025, to 2,50, and the last takes 10,01 - 5,01 - 2,50 = 2,50. VAT: 94,99 ×
        // 20 % = 18,998 → 19,00, then 4,75, then 47,50 × 5,5 % = 2,6125 → 2,61.
        QTest::newRow("an amount off, shared in proportion, the last rate takes the rest")
            << std::vector<AmountLine> { { 1000, 10000, 2000 }, { 1000, 5000, 1000 }, { 1000, 5000, 550 } }
            << DocumentDiscount { 0, 1001 }
            << std::vector<RateTotal> { { 2000, 9499, 1900, {}, 501 }, { 1000, 4750, 475, {}, 250 },
                   { 550, 4750, 261, {}, 250 } }
            << qint64(1001) << qint64(18999) << qint64(2636);
        // The two Z lines merge into one 40,00 entry, while the AE line at the same 0 % rate keeps
        // its own 20,00.
        QTest::newRow("same rate, other situations apart")
            << std::vector<AmountLine> { { 1000, 1000, 0, QStringLiteral("Z") },
                   { 1000, 2000, 0, QStringLiteral("AE") }, { 1000, 3000, 0, QStringLiteral("Z") } }
            << DocumentDiscount {}
            << std::vector<RateTotal> { { 0, 4000, 0, QStringLiteral("Z") },
                   { 0, 2000, 0, QStringLiteral("AE") } }
            << qint64(0) << qint64(6000) << qint64(0);
    }
    void discountedTotals()
    {
        QFETCH(std::vector<AmountLine>, lines);
        QFETCH(DocumentDiscount, discount);
        QFETCH(std::vector<RateTotal>, rates);
        QFETCH(qint64, discountCents);
        QFETCH(qint64, net);
        QFETCH(qint64, vat);
        const DocumentTotals totals = documentTotals(lines, true, discount);
        QCOMPARE(totals.rates.size(), rates.size());
        for (size_t i = 0; i < rates.size(); ++i) {
            QCOMPARE(totals.rates[i].vatRate, rates[i].vatRate);
            QCOMPARE(totals.rates[i].category, rates[i].category);
            QCOMPARE(totals.rates[i].baseCents, rates[i].baseCents);
            QCOMPARE(totals.rates[i].discountCents, rates[i].discountCents);
            QCOMPARE(totals.rates[i].vatCents, rates[i].vatCents);
        }
        QCOMPARE(totals.discountCents, discountCents);
        // linesCents is the lines' sum before the document discount, so subtracting the discount
        // must give the net.
        QCOMPARE(totals.linesCents - totals.discountCents, net);
        QCOMPARE(totals.netCents, net);
        QCOMPARE(totals.vatCents, vat);
        QCOMPARE(totals.grossCents, net + vat);
    }

    void groupedAmounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("expected");
        // Written here with blanks, each standing for the narrow no-break space.
        const auto gapped = [](const char *text) {
            return QString::fromLatin1(text).replace(QLatin1Char(' '), QChar(0x202F));
        };
        // Digits are grouped by three from the right, with a comma before the cents and the minus
        // before the first group.
        QTest::newRow("under a thousand") << qint64(99999) << gapped("999,99");
        QTest::newRow("a thousand") << qint64(100000) << gapped("1 000,00");
        QTest::newRow("the issue's figure") << qint64(5589758) << gapped("55 897,58");
        QTest::newRow("negative millions") << qint64(-123456789) << gapped("-1 234 567,89");
        QTest::newRow("negative hundreds") << qint64(-99999) << gapped("-999,99");
        // maxAmountCents is written 999 999 999,99, so it is 99999999999 cents.
        QTest::newRow("largest amount") << maxAmountCents << gapped("999 999 999,99");
    }
    void groupedAmounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        QCOMPARE(groupedCentsText(cents), expected);
    }

    void quantityReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("whole") << "3" << qint64(3000);
        QTest::newRow("comma") << "2,5" << qint64(2500);
        QTest::newRow("point") << "12.75" << qint64(12750);
        QTest::newRow("thousandth") << "0,001" << qint64(1);
        // Blanks around the number are trimmed, but one inside, as in the inner blank row, is
        // refused.
        QTest::newRow("blanks around") << " 4 " << qint64(4000);
        QTest::newRow("negative") << "-1,5" << qint64(-1500);
        // 999999999,999 is the largest quantity read and gives maxQuantityMilli. One more whole
        // unit is refused, and so is a fourth decimal.
        QTest::newRow("largest") << "999999999,999" << maxQuantityMilli;
        QTest::newRow("too large") << "1000000000" << qint64(-1);
        QTest::newRow("four decimals") << "0,0001" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("minus alone") << "-" << qint64(-1);
        QTest::newRow("comma alone") << "," << qint64(-1);
        QTest::newRow("trailing comma") << "5," << qint64(-1);
        QTest::newRow("two commas") << "1,2,3" << qint64(-1);
        QTest::newRow("letters") << "2h" << qint64(-1);
        QTest::newRow("inner blank") << "2 500" << qint64(-1);
        // Only ASCII digits are read: U+0663 is a digit in Unicode but is refused.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663") << qint64(-1);
    }
    void quantityReading()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<qint64> read = parseQuantity(text);
        // A refused text comes back as an empty optional.
        if (expected == -1)
            QVERIFY(!read);
        else
            QCOMPARE(read, std::optional<qint64>(expected));
    }

    void quantityShown_data()
    {
        QTest::addColumn<qint64>("milli");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << qint64(3000) << "3";
        QTest::newRow("no trailing zeros") << qint64(2500) << "2,5";
        QTest::newRow("two decimals") << qint64(12750) << "12,75";
        QTest::newRow("thousandth") << qint64(1) << "0,001";
        QTest::newRow("negative") << qint64(-1500) << "-1,5";
        QTest::newRow("zero") << qint64(0) << "0";
    }
    void quantityShown()
    {
        QFETCH(qint64, milli);
        QFETCH(QString, expected);
        QCOMPARE(quantityText(milli), expected);
        // Each shown quantity must read back to the same thousandths, so quantityText and
        // parseQuantity agree on the comma and on dropped trailing zeros.
        QCOMPARE(parseQuantity(expected), std::optional<qint64>(milli));
    }

    void rateShown()
    {
        // Whole rates show no decimals, others show a comma, and zero shows as 0 %.
        QCOMPARE(vatRateText(2000), QStringLiteral("20 %"));
        QCOMPARE(vatRateText(550), QStringLiteral("5,5 %"));
        QCOMPARE(vatRateText(210), QStringLiteral("2,1 %"));
        QCOMPARE(vatRateText(0), QStringLiteral("0 %"));
    }
};

QTEST_APPLESS_MAIN(TestAmounts)
#include "test_amounts.moc"
