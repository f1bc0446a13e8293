/*
 * Checks the amount, date and line-break conversions against tables of inputs and expected
 * outputs. Each `_data` slot fills Qt Test rows, and the slot of the same name fetches them and
 * compares. Before every test, init installs the scripted platform, and the price tests require
 * its recorded messages to stay empty, so problems must come back as an empty result or a
 * ConversionError, never as a shown message. Amounts travel as integer cents, and the round-trip
 * test links entryCentsText and correctPrix by requiring that text written for editing reads back
 * as the same cents. The date tests cover the forms StringToDate accepts (offsets converted to
 * UTC), the forms it refuses, and the date_fr and sqlite_date formats.
 */
#include "ScriptedPlatform.h"
#include "domain/Amounts.h"
#include "output/DocumentPage.h"
#include "storage/Conversions.h"
#include "storage/Errors.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

class ConversionsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function, so every row runs with the scripted platform
    // installed and ui refreshed to point at it.
    void init();

    void entryCentsText_data();
    void entryCentsText();

    void correctPrix_data();
    void correctPrix();
    void correctPrixRoundTrip_data();
    void correctPrixRoundTrip();

    void centsText_data();
    void centsText();

    void sqliteDate();

    void stringToDate_data();
    void stringToDate();
    void stringToDateRefuses_data();
    void stringToDateRefuses();

    void dateFr_data();
    void dateFr();

    void nl2br_data();
    void nl2br();

private:
    // Non-owning pointer to the platform returned by installScriptedPlatform; it stays null until
    // init runs.
    ScriptedPlatform *ui = nullptr;
};

void ConversionsTest::init()
{
    ui = &installScriptedPlatform();
}

void ConversionsTest::entryCentsText_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    // Editing text uses a comma, drops trailing zero cents ("12,5", "12") and keeps the sign on
    // amounts smaller than one unit.
    QTest::newRow("12,50") << qint64(1250) << "12,5";
    QTest::newRow("12,00") << qint64(1200) << "12";
    QTest::newRow("-3,20") << qint64(-320) << "-3,2";
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("-0,05") << qint64(-5) << "-0,05";
    QTest::newRow("3 x 33,33") << qint64(9999) << "99,99";
    QTest::newRow("zeros of the whole part kept") << qint64(100000) << "1000";
    // Both 32-bit extremes must print exactly, with the minus sign on the lowest one.
    QTest::newRow("largest cents") << qint64(2147483647) << "21474836,47";
    QTest::newRow("lowest cents") << qint64(-2147483648) << "-21474836,48";
    // 10^17 cents must come out as 10^15 written in full digits, with no exponent form.
    QTest::newRow("beyond 32 bits without exponent") << qint64(100000000000000000) << "1000000000000000";
}

void ConversionsTest::entryCentsText()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(::entryCentsText(cents), expected);
}

// How a row of correctPrix ends: a value, no value (the caller's "Prix
// incorrect"), or a conversion error naming the offending text. The
// conversion itself never shows a message.
enum class Outcome { Value, Message, Error };
// Registers Outcome with Qt's metatype system so that it can serve as a QTest column type.
Q_DECLARE_METATYPE(Outcome)

void ConversionsTest::correctPrix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("cents");
    QTest::addColumn<QString>("offending");

    // Every row must fill every column, so these helpers put 0 or an empty string into the columns
    // their outcome does not use.
    const auto value = [](const char *name, const QString &text, int cents) {
        QTest::newRow(name) << text << Outcome::Value << cents << QString();
    };
    const auto message = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << Outcome::Message << 0 << QString();
    };
    const auto error = [](const char *name, const QString &text, const QString &offending) {
        QTest::newRow(name) << text << Outcome::Error << 0 << offending;
    };

    message("empty", "");
    message("abc", "abc");
    value("12", "12", 1200);
    value("12,5", "12,5", 1250);
    value("12.5", "12.5", 1250);
    value("12,05", "12,05", 1205);
    // Extra decimals are cut, not rounded: 12.345 gives 1234 cents, not 1235.
    value("12.345 is cut", "12.345", 1234);
    value("0,1", "0,1", 10);
    value("blanks around", " 7 ", 700);
    value("controls around", "\t\r\n7\r\n", 700);
    value("+3,5", "+3,5", 350);
    value("-3", "-3", -300);
    value("-3,2", "-3,2", -320);
    value("-0,5", "-0,5", -50);
    value("-0,05", "-0,05", -5);
    value("leading zeros", "007,10", 710);
    // Grouping separators make the text no value rather than an error.
    message("1.234,5 has two commas", "1.234,5");
    message("1 234,5 has an inner blank", "1 234,5");
    message("lone sign", "-");
    message("letter after the number", "12a");
    message("exponent without digits", "1e");
    // Only ASCII digits count; other Unicode digits give no value.
    message("Arabic-Indic digits", QStringLiteral("\u0661\u0662"));
    message("fullwidth digits", QStringLiteral("\uFF11\uFF12"));
    // A separator with no digits before or after it is an error, not a plain no-value, and the
    // error names an empty piece of text.
    error(",5", ",5", "");
    error("12,", "12,", "");
    error("lone comma", ",", "");
    // Exponent forms are errors; after the comma, only the piece "5e" is named as offending.
    error("1e3", "1e3", "1e3");
    error("exponent after the comma", "1,5e3", "5e");
    error("whole part beyond 32 bits", "2147483648", "2147483648");
    error("many digits", "99999999999999999999999", "99999999999999999999999");
    // The result must fit a 32-bit int even though it is returned as qint64, so these rows mark
    // both edges exactly.
    value("largest cents", "21474836,47", 2147483647);
    value("smallest cents", "-21474836,48", std::numeric_limits<int>::min());
    error("cents beyond 32 bits", "21474836,48", "21474836,48");
    error("cents beyond 32 bits typed with a point", "21474836.48", "21474836.48");
    error("negative cents beyond 32 bits", "-21474836,49", "-21474836,49");
    // 2147483647 fits as a whole part, but times 100 it becomes 214748364700 cents, which
    // overflows.
    error("whole part fits, cents do not", "2147483647", "2147483647");
}

void ConversionsTest::correctPrix()
{
    QFETCH(QString, text);
    QFETCH(Outcome, outcome);
    QFETCH(int, cents);
    QFETCH(QString, offending);

    switch (outcome) {
    case Outcome::Value:
        QCOMPARE(::correctPrix(text), std::optional<qint64>(cents));
        QCOMPARE(ui->messages, QStringList());
        break;
    case Outcome::Message:
        QCOMPARE(::correctPrix(text), std::optional<qint64>());
        // priceNotANumber is checked so that the text callers show stays fixed, while the empty
        // message list shows that correctPrix itself displayed nothing.
        QCOMPARE(::priceNotANumber, QStringLiteral("Prix incorrect"));
        QCOMPARE(ui->messages, QStringList());
        break;
    case Outcome::Error:
        try {
            const std::optional<qint64> wrapped = ::correctPrix(text);
            // This point is reached only if no exception was thrown, and the failure text reports
            // the value that came back instead.
            QFAIL(qPrintable(QStringLiteral("no error, gave %1").arg(wrapped.value_or(0))));
        } catch (const ConversionError &e) {
            // The message wraps the offending text in quotes inside a fixed French sentence.
            QCOMPARE(
                e.message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(offending));
        }
        QCOMPARE(ui->messages, QStringList());
        break;
    }
}

void ConversionsTest::correctPrixRoundTrip_data()
{
    QTest::addColumn<int>("cents");
    // The fixed cases include both 32-bit extremes and small values on either side of one unit.
    for (int cents :
        { 320, -320, 1999, 5, -5, 0, 10, 100, 2147483647, -2147483647, std::numeric_limits<int>::min() })
        QTest::addRow("%d", cents) << cents;
    // The fixed seed keeps the 40 random rows the same on every run; int(random.generate())
    // reinterprets the unsigned 32-bit value, so negative amounts appear too.
    QRandomGenerator random(20230405);
    for (int i = 0; i < 40; ++i) {
        const int cents = int(random.generate());
        QTest::addRow("random %d", cents) << cents;
    }
}

void ConversionsTest::correctPrixRoundTrip()
{
    // An amount shown for editing reads back as the amount stored.
    QFETCH(int, cents);
    // For example, int min becomes "-21474836,48" and must read back as -2147483648, the smallest
    // amount correctPrix accepts.
    QCOMPARE(::correctPrix(::entryCentsText(cents)), std::optional<qint64>(cents));
    QCOMPARE(ui->messages, QStringList());
}

void ConversionsTest::centsText_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    // Display text always shows two decimals after a comma, unlike the editing text.
    QTest::newRow("12.5") << qint64(1250) << "12,50";
    QTest::newRow("12") << qint64(1200) << "12,00";
    QTest::newRow("0") << qint64(0) << "0,00";
    QTest::newRow("0.05") << qint64(5) << "0,05";
    QTest::newRow("-0.05") << qint64(-5) << "-0,05";
    QTest::newRow("1234567.89") << qint64(123456789) << "1234567,89";
    QTest::newRow("-3.2") << qint64(-320) << "-3,20";
    // Beyond what a double holds to the cent.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758,07";
    // The qint64 minimum has no positive counterpart, so its sign and digits must come out
    // correctly.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92233720368547758,08";
}

void ConversionsTest::centsText()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(::centsText(cents), expected);
}

void ConversionsTest::sqliteDate()
{
    // The time of day is dropped; the QDate overload must give the same text.
    const QDateTime afternoon(QDate(2023, 4, 5), QTime(14, 30));
    QCOMPARE(::sqlite_date(afternoon), QStringLiteral("2023-04-05"));
    QCOMPARE(::sqlite_date(QDate(2023, 4, 5)), QStringLiteral("2023-04-05"));
    // Years below 1000 are padded to four digits.
    QCOMPARE(::sqlite_date(QDate(987, 12, 1)), QStringLiteral("0987-12-01"));
}

void ConversionsTest::stringToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // Expected values are built in UTC, with any time parts not given left at zero.
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
    };
    QTest::newRow("date") << "2023-04-05" << utc(2023, 4, 5);
    QTest::newRow("leap day") << "2024-02-29" << utc(2024, 2, 29);
    QTest::newRow("hours and minutes") << "2023-04-05T14:30" << utc(2023, 4, 5, 14, 30);
    QTest::newRow("seconds, Z") << "2023-04-05T14:30:15Z" << utc(2023, 4, 5, 14, 30, 15);
    QTest::newRow("fraction") << "2023-04-05T14:30:15.25" << utc(2023, 4, 5, 14, 30, 15, 250);
    // +02:00 subtracts two hours, so 01:30 on the 5th becomes 23:30 on the 4th.
    QTest::newRow("positive offset") << "2023-04-05T01:30:00+02:00" << utc(2023, 4, 4, 23, 30);
    // -0130 adds an hour and a half, so 23:00 becomes 00:30 on the next day.
    QTest::newRow("negative offset") << "2023-04-05T23:00:00-0130" << utc(2023, 4, 6, 0, 30);
    // An offset with hours only is accepted: 12:00+05 becomes 07:00 UTC.
    QTest::newRow("offset in hours") << "2023-04-05T12:00+05" << utc(2023, 4, 5, 7, 0);
}

void ConversionsTest::stringToDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime read = ::StringToDate(text);
    QCOMPARE(read, expected);
    // Equality of QDateTime compares instants, so the UTC date and time are also compared to pin
    // down the wall-clock values.
    QCOMPARE(read.toUTC().date(), expected.date());
    QCOMPARE(read.toUTC().time(), expected.time());
}

void ConversionsTest::stringToDateRefuses_data()
{
    QTest::addColumn<QString>("text");
    // Each text here must throw ConversionError. Blanks, one-digit months, impossible dates, year
    // 0, a space before the time, trailing characters and non-ASCII digits are all refused.
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("French date") << "05/04/2023";
    QTest::newRow("one-digit month") << "2023-4-05";
    QTest::newRow("month 13") << "2023-13-01";
    QTest::newRow("30 February") << "2023-02-30";
    QTest::newRow("29 February of a common year") << "2023-02-29";
    QTest::newRow("year 0") << "0000-01-01";
    QTest::newRow("blank after") << "2023-04-05 ";
    QTest::newRow("blank before time") << "2023-04-05 14:30";
    QTest::newRow("T without time") << "2023-04-05T";
    QTest::newRow("hour 25") << "2023-04-05T25:00";
    QTest::newRow("offset without digits") << "2023-04-05T10:00+";
    QTest::newRow("something after the offset") << "2023-04-05T10:00Zx";
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0662\u0660\u0662\u0663-04-05");
    QTest::newRow("text") << "demain";
}

void ConversionsTest::stringToDateRefuses()
{
    QFETCH(QString, text);
    try {
        ::StringToDate(text);
        // This point is reached only if StringToDate accepted the text.
        QFAIL("no error");
    } catch (const ConversionError &e) {
        // The message quotes the whole input, blanks included.
        QCOMPARE(e.message(), QStringLiteral("'%1' n'est pas une date correcte").arg(text));
    }
    // date_fr lets the same error through.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ::date_fr(text));
}

void ConversionsTest::dateFr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The French form is day/month/year with no leading zeros.
    QTest::newRow("2023-04-05") << "2023-04-05"
                                << "5/4/2023";
    QTest::newRow("2023-12-25") << "2023-12-25"
                                << "25/12/2023";
    // The year loses its padding too: 0987 prints as 987.
    QTest::newRow("year without leading zeros") << "0987-01-09"
                                                << "9/1/987";
    // The day is taken after conversion to UTC, so a positive offset can move it back to the 4th.
    QTest::newRow("offset moves the day") << "2023-04-05T01:00+02:00"
                                          << "4/4/2023";
}

void ConversionsTest::dateFr()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::date_fr(text), expected);
}

void ConversionsTest::nl2br_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A CR, alone or before an LF, becomes <br> and the LF is kept; a lone LF is left unchanged.
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a<br>\nb";
    QTest::newRow("LF only unchanged") << "a\nb\n"
                                       << "a\nb\n";
    QTest::newRow("CR alone") << "a\rb"
                              << "a<br>b";
    QTest::newRow("two line breaks") << "a\r\n\r\nb"
                                     << "a<br>\n<br>\nb";
    QTest::newRow("empty") << ""
                           << "";
    // No HTML escaping is done, so markup characters pass through unchanged.
    QTest::newRow("markup untouched") << "<b>&"
                                      << "<b>&";
}

void ConversionsTest::nl2br()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::nl2br(text), expected);
}

// QTEST_GUILESS_MAIN uses a non-GUI application, since these conversions need no widgets.
QTEST_GUILESS_MAIN(ConversionsTest)
#include "test_conversions.moc"
