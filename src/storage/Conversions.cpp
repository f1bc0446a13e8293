/*
 * Turns typed price text into cents and ISO 8601 text into universal date-times, and formats dates
 * back as text. correctPrix accepts a dot or a comma and checks the overall shape with a regular
 * expression. It then reads the whole and decimal parts separately with wholeNumber, so a value
 * out of range raises ConversionError instead of wrapping. StringToDate relies on isoDateTime,
 * which reads fixed-width digits and gives a value only when it consumes the whole text. date_fr
 * builds on StringToDate and raises the same error.
 */
#include "storage/Conversions.h"

#include "storage/Errors.h"
#include "storage/Text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <optional>

namespace {
QChar comma()
{
    return QLatin1Char(',');
}

ConversionError notAWholeNumber(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
}

ConversionError notADate(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' n'est pas une date correcte").arg(text));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An optional sign followed by ASCII digits only, read into 32 signed bits.
std::optional<qint32> wholeNumber(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text or a lone sign has no digits and gives no value.
    if (i == text.size())
        return std::nullopt;
    // One past the largest magnitude stops the loop before the value can
    // overflow 64 bits, whatever the number of digits.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isAsciiDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // limit is 2147483648, one above the largest int, so "-2147483648" still passes here and
        // the range test below decides.
        if (magnitude > limit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // "-2147483648" fits and is kept, while "2147483648" fails this test.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(value);
}

// Reads exactly `count` ASCII digits at `pos`, moving past them.
std::optional<int> digits(const QString &text, qsizetype &pos, int count)
{
    // Too few characters left gives no value, so "2023-4-05" fails on the month.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = text.at(pos + k);
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    return value;
}

bool at(const QString &text, qsizetype pos, char c)
{
    return pos < text.size() && text.at(pos) == QLatin1Char(c);
}

// The ISO 8601 reading behind StringToDate; no value for anything else.
std::optional<QDateTime> isoDateTime(const QString &text)
{
    qsizetype pos = 0;
    const auto year = digits(text, pos, 4);
    // pos moves past the separator even when it does not match, but a mismatch returns at once.
    if (!year || !at(text, pos++, '-'))
        return std::nullopt;
    const auto month = digits(text, pos, 2);
    if (!month || !at(text, pos++, '-'))
        return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day)
        return std::nullopt;
    // QDate rejects impossible days, so "2023-02-30" and month 13 give no value.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    // A date alone is midnight in universal time.
    if (pos == text.size())
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());

    if (!at(text, pos++, 'T'))
        return std::nullopt;
    const auto hour = digits(text, pos, 2);
    if (!hour || !at(text, pos++, ':'))
        return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int millisecond = 0;
    // Seconds are optional; a fraction is read only after seconds.
    if (at(text, pos, ':')) {
        ++pos;
        const auto s = digits(text, pos, 2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (at(text, pos, '.') || at(text, pos, ',')) {
            ++pos;
            // Fractions beyond the millisecond are read and dropped.
            int count = 0;
            // Each digit is weighted 100, 10, 1, then 0, so ".1234" gives 123 milliseconds and
            // ".5" gives 500.
            int scale = 100;
            while (pos < text.size() && isAsciiDigit(text.at(pos))) {
                millisecond += (text.at(pos).unicode() - '0') * scale;
                scale /= 10;
                ++pos;
                ++count;
            }
            if (count == 0)
                return std::nullopt;
        }
    }
    // QTime rejects hour 24, minute 60 and second 60.
    const QTime time(*hour, *minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (at(text, pos, 'Z')) {
        ++pos;
    } else if (at(text, pos, '+') || at(text, pos, '-')) {
        const int sign = at(text, pos, '-') ? -1 : 1;
        ++pos;
        const auto offsetHours = digits(text, pos, 2);
        if (!offsetHours || *offsetHours > 23)
            return std::nullopt;
        int offsetMinutes = 0;
        // Minutes after the hours are optional, with or without a colon, so +02, +0230 and +02:30
        // all read. Anything left after the hours must be two valid minute digits.
        if (pos < text.size()) {
            if (at(text, pos, ':'))
                ++pos;
            const auto m = digits(text, pos, 2);
            if (!m || *m > 59)
                return std::nullopt;
            offsetMinutes = *m;
        }
        // With +02:30, offsetSeconds is 9000, and subtracting it turns 10:00 local into 07:30 in
        // universal time.
        offsetSeconds = sign * (*offsetHours * 3600 + offsetMinutes * 60);
    }
    if (pos != text.size())
        return std::nullopt;
    // The local time at the given offset, moved back to universal time.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}
} // namespace

std::optional<qint64> correctPrix(const QString &text)
{
    const QString typed = trimmed(text);
    QString prix_str = typed;
    // Dots become commas, so "12.5" and "12,5" read alike.
    prix_str.replace(QLatin1Char('.'), comma());

    // Optional sign, digits with at most one comma, and an optional exponent. A text of any other
    // shape gives no value, not an error.
    static const QRegularExpression number(
        QStringLiteral("\\A[+-]?(?=[0-9,])[0-9]*,?[0-9]*(?:[eE][+-]?[0-9]+)?\\z"));
    if (!number.match(prix_str).hasMatch())
        return std::nullopt;

    const qsizetype split = prix_str.indexOf(comma());
    const QString partie_entiere = split < 0 ? prix_str : prix_str.left(split);
    // Without a comma the fraction is "00". One digit is padded, so 12,5 is 50 cents. Digits past
    // the second are cut, not rounded: 12,999 gives 1299. "1,5e3" passes the pattern, but its
    // fraction "5e" then raises.
    QString partie_decimale = split < 0 ? QStringLiteral("00") : prix_str.mid(split + 1);
    if (partie_decimale.size() == 1)
        partie_decimale += QLatin1Char('0');
    else if (partie_decimale.size() > 2)
        partie_decimale.truncate(2);

    const auto whole = wholeNumber(partie_entiere);
    if (!whole)
        throw notAWholeNumber(partie_entiere);
    // The fraction is two digits at most: no sign may stand in front of it.
    const auto fraction = partie_decimale.isEmpty() || !isAsciiDigit(partie_decimale.at(0))
        ? std::nullopt
        : wholeNumber(partie_decimale);
    if (!fraction)
        throw notAWholeNumber(partie_decimale);

    // The sign of the whole part carries the fraction with it: -0,5 is -50.
    const qint64 magnitude = std::abs(qint64(*whole)) * 100 + *fraction;
    // The sign is taken from the text, because "-0,5" has a whole part of 0, which carries no sign
    // as a number.
    const qint64 cents = partie_entiere.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
    // A price beyond 32 signed bits of cents is refused rather than wrapped.
    if (cents > std::numeric_limits<qint32>::max() || cents < std::numeric_limits<qint32>::min())
        throw notAWholeNumber(typed);
    return cents;
}

QString sqlite_date(const QDateTime &date_)
{
    // Only the calendar date of the value, in its own time zone, is kept; the time is dropped.
    return sqlite_date(date_.date());
}

QString sqlite_date(const QDate &date_)
{
    return date_.toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime StringToDate(const QString &text)
{
    const auto result = isoDateTime(text);
    if (!result)
        throw notADate(text);
    return *result;
}

QString date_fr(const QString &text)
{
    const QDate date = StringToDate(text).date();
    // Numbers have no leading zeros. The date comes after conversion to universal time, so
    // "2023-04-05T23:30-02:00" prints 6/4/2023.
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}
