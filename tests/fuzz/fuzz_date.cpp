// Date reading on arbitrary text, and the round trip of every calendar date
// through its stored form.
//
// Properties:
// - StringToDate and date_fr accept and refuse the same texts; a refusal is a
//   ConversionError naming the text; no other exception, no crash.
// - An accepted text begins with a valid "yyyy-mm-dd" date D. Alone, it reads
//   as D at 00:00 universal time; followed by a time ("T..."), the reading is
//   in universal time on D or on the day before or after it (the offset is
//   below a day either way).
// - Every valid "yyyy-mm-dd" text of exactly ten characters is accepted.
// - date_fr writes day/month/year of that reading, without leading zeros.
// - For every date d of the years 1 to 9999 (one taken from the input bytes),
//   StringToDate(sqlite_date(d)) is d at 00:00, and sqlite_date of a date-time
//   ignores its time of day.
#include "FuzzSupport.h"

#include "storage/Conversions.h"
#include "storage/Errors.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <optional>

namespace {
// An independent reading of a plain "yyyy-mm-dd" text.
std::optional<QDate> plainDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("\\A([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void frenchDateOf(const QDate &date, const QString &french, const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A([1-9]|[12][0-9]|3[01])/([1-9]|1[0-2])/(-?[1-9][0-9]{0,4})\\z"));
    const QRegularExpressionMatch match = form.match(french);
    FUZZ_CHECK(match.hasMatch() && match.captured(1).toInt() == date.day()
            && match.captured(2).toInt() == date.month() && match.captured(3).toInt() == date.year(),
        QStringLiteral("'%1' read as %2 written '%3'").arg(text, date.toString(Qt::ISODate), french));
}

void readDate(const QString &text)
{
    std::optional<QDateTime> read;
    try {
        read = StringToDate(text);
    } catch (const ConversionError &error) {
        FUZZ_CHECK(
            error.message() == QStringLiteral("'%1' n'est pas une date correcte").arg(text), error.message());
    }
    std::optional<QString> french;
    try {
        french = date_fr(text);
    } catch (const ConversionError &) {
    }
    FUZZ_CHECK(read.has_value() == french.has_value(),
        QStringLiteral("'%1': StringToDate and date_fr disagree").arg(text));

    const std::optional<QDate> literal = plainDate(text.left(10));
    if (text.size() == 10 && literal)
        FUZZ_CHECK(read, QStringLiteral("'%1' refused").arg(text));
    if (!read)
        return;

    FUZZ_CHECK(literal, QStringLiteral("'%1' accepted").arg(text));
    FUZZ_CHECK(read->isValid() && read->offsetFromUtc() == 0,
        QStringLiteral("'%1' read as %2").arg(text, read->toString(Qt::ISODateWithMs)));
    if (text.size() == 10) {
        FUZZ_CHECK(*read == QDateTime(*literal, QTime(0, 0), QTimeZone::utc()),
            QStringLiteral("'%1' read as %2").arg(text, read->toString(Qt::ISODateWithMs)));
    } else {
        const qint64 days = literal->daysTo(read->date());
        FUZZ_CHECK(text.at(10) == QLatin1Char('T') && days >= -1 && days <= 1,
            QStringLiteral("'%1' read as %2").arg(text, read->toString(Qt::ISODateWithMs)));
    }
    frenchDateOf(read->date(), *french, text);
}

void storedDateRoundTrip(quint32 seed, quint32 timeSeed)
{
    const qint64 first = QDate(1, 1, 1).toJulianDay();
    const qint64 last = QDate(9999, 12, 31).toJulianDay();
    const QDate date = QDate::fromJulianDay(first + qint64(seed % quint64(last - first + 1)));
    const QString stored = sqlite_date(date);
    try {
        FUZZ_CHECK(StringToDate(stored) == QDateTime(date, QTime(0, 0), QTimeZone::utc()),
            QStringLiteral("%1 stored as '%2'").arg(date.toString(Qt::ISODate), stored));
        frenchDateOf(date, date_fr(stored), stored);
    } catch (const ConversionError &error) {
        fuzz::fail("stored date refused", error.message());
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(timeSeed % (24u * 3600 * 1000)));
    FUZZ_CHECK(sqlite_date(QDateTime(date, time, QTimeZone::utc())) == stored,
        QStringLiteral("%1 at %2").arg(stored, time.toString()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QString &text : fuzz::texts(data, size))
        readDate(text);
    storedDateRoundTrip(fuzz::word(data, size, 0), fuzz::word(data, size, 4));
    return 0;
}
