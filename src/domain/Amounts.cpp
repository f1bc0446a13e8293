/*
 * Does document money arithmetic in integers: quantities in thousandths, amounts in cents and
 * rates in hundredths of a percent, so a rate of 2000 prints as "20 %". Line amounts are rounded
 * once through scaledRounded. documentTotals groups net line amounts by VAT rate and category,
 * takes the document discount from those bases, then rounds VAT once per group. The parsing and
 * text functions read and write these integers with a comma as the decimal mark.
 */
#include "domain/Amounts.h"

#include <algorithm>

namespace {
// value × factor / unit rounded to the nearest whole, halves away from zero.
// The value is split at the unit so that no product exceeds 64 bits: a
// quantity of a billion units times the largest price still fits.
qint64 scaledRounded(qint64 value, qint64 factor, qint64 unit)
{
    const bool negative = (value < 0) != (factor < 0);
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    const quint64 v = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const quint64 f = factor < 0 ? 0 - static_cast<quint64>(factor) : static_cast<quint64>(factor);
    const quint64 u = static_cast<quint64>(unit);
    // Worked example: lineAmount(1500, 333) gives 1×333 + (500×333 + 500)/1000 = 333 + 167 = 500,
    // so 499.5 rounds up. Rounding is done on the magnitude, so halves move away from zero for
    // either sign.
    const quint64 magnitude = (v / u) * f + ((v % u) * f + u / 2) / u;
    return negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude);
}
} // namespace

qint64 lineAmount(qint64 quantityMilli, qint64 unitPriceCents)
{
    return scaledRounded(quantityMilli, unitPriceCents, 1000);
}

qint64 vatAmount(qint64 baseCents, int vatRate)
{
    return scaledRounded(baseCents, vatRate, 10000);
}

qint64 discountedAmount(qint64 amountCents, int discountRate)
{
    // Only the discount is rounded: 999 cents at 1250 (12.5 %) loses 124.875, rounded to 125,
    // leaving 874.
    return amountCents - scaledRounded(amountCents, discountRate, 10000);
}

qint64 lineNetAmount(const AmountLine &line)
{
    return discountedAmount(lineAmount(line.quantityMilli, line.unitPriceCents), line.discountRate);
}

namespace {
// The GCC/Clang 128-bit integer; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Wide;

// base × part / whole rounded to the nearest whole, halves away from zero,
// whole > 0: two amounts multiplied may pass 64 bits.
qint64 proportion(qint64 base, qint64 part, qint64 whole)
{
    const Wide product = Wide(base) * part;
    const Wide magnitude = ((product < 0 ? -product : product) + whole / 2) / whole;
    return qint64(product < 0 ? -magnitude : magnitude);
}

// The document's discount taken from each rate's base: a rate applies to
// each base; an amount is shared in proportion to the bases.
void shareDiscount(DocumentTotals &totals, const DocumentDiscount &discount)
{
    // A rate, when set, wins over the amount and is applied to each base. Otherwise each entry but
    // the last gets its proportional share, and the last gets what is left, so the shares add up
    // to exactly discount.cents. Example: 100 cents over bases 200 and 100 gives 67, then 33. With
    // no lines, nothing is taken.
    qint64 left = discount.cents;
    for (size_t k = 0; k < totals.rates.size(); ++k) {
        RateTotal &entry = totals.rates[k];
        if (discount.rate != 0)
            entry.discountCents = entry.baseCents - discountedAmount(entry.baseCents, discount.rate);
        else if (k + 1 == totals.rates.size())
            entry.discountCents = left;
        else if (totals.linesCents > 0)
            entry.discountCents = proportion(entry.baseCents, discount.cents, totals.linesCents);
        left -= entry.discountCents;
        entry.baseCents -= entry.discountCents;
        totals.discountCents += entry.discountCents;
    }
}
} // namespace

DocumentTotals documentTotals(
    const std::vector<AmountLine> &lines, bool vatApplies, const DocumentDiscount &discount)
{
    DocumentTotals totals;
    for (const AmountLine &line : lines) {
        // Without VAT, every line falls into rate 0, so groups differ only by category.
        const int rate = vatApplies ? line.vatRate : 0;
        const qint64 amount = lineNetAmount(line);
        auto entry = std::find_if(totals.rates.begin(), totals.rates.end(),
            [&](const RateTotal &t) { return t.vatRate == rate && t.category == line.category; });
        if (entry == totals.rates.end())
            entry = totals.rates.insert(totals.rates.end(), RateTotal { rate, 0, 0, line.category, 0 });
        entry->baseCents += amount;
        totals.linesCents += amount;
    }
    // Descending rate; the stable sort keeps first-seen order among equal rates, and the lowest
    // rate ends last, so it absorbs the discount's rounding remainder.
    std::stable_sort(totals.rates.begin(), totals.rates.end(),
        [](const RateTotal &a, const RateTotal &b) { return a.vatRate > b.vatRate; });
    shareDiscount(totals, discount);
    totals.netCents = totals.linesCents - totals.discountCents;
    // VAT is rounded per group on the discounted base, so the total VAT is the sum of rounded
    // group amounts.
    for (RateTotal &entry : totals.rates) {
        entry.vatCents = vatAmount(entry.baseCents, entry.vatRate);
        totals.vatCents += entry.vatCents;
    }
    totals.grossCents = totals.netCents + totals.vatCents;
    return totals;
}

// Accepts an optional "-", digits, and an optional comma or dot followed by one to three digits.
// "2,5" gives 2500 and ",5" gives 500. Empty text, "-", "1," and "1,2345" give nullopt.
std::optional<qint64> parseQuantity(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype at = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        ++at;
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; at < t.size() && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9'); ++at, ++wholeDigits) {
        // This rough guard stops the accumulation early; the exact limit is checked after the
        // fraction is known.
        if (whole > maxQuantityMilli / 10)
            return std::nullopt;
        whole = whole * 10 + (t[at].unicode() - '0');
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (at < t.size() && (t[at] == QLatin1Char(',') || t[at] == QLatin1Char('.'))) {
        for (++at; at < t.size() && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9'); ++at) {
            if (++fractionDigits > 3)
                return std::nullopt;
            fraction = fraction * 10 + (t[at].unicode() - '0');
        }
        if (fractionDigits == 0)
            return std::nullopt;
    }
    if (at != t.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Pads the fraction to thousandths: "0,05" reads 5 over two digits and becomes 50.
    for (int i = fractionDigits; i < 3; ++i)
        fraction *= 10;
    // Compares by division so that whole × 1000 is never formed when it would exceed
    // maxQuantityMilli.
    if (whole > (maxQuantityMilli - fraction) / 1000)
        return std::nullopt;
    const qint64 milli = whole * 1000 + fraction;
    return negative ? -milli : milli;
}

QString quantityText(qint64 quantityMilli)
{
    const bool negative = quantityMilli < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(quantityMilli) : quantityMilli;
    // Trailing zeros of the fraction are dropped: 2500 gives "2,5", 1050 gives "1,05", 3000 gives
    // "3" and -500 gives "-0,5".
    QString text = QString::number(magnitude / 1000);
    quint64 fraction = magnitude % 1000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString centsText(qint64 cents)
{
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    // Always two decimals: -5 gives "-0,05".
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char(',')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString euroText(qint64 cents)
{
    return centsText(cents) + QStringLiteral(" €");
}

QString groupedCentsText(qint64 cents)
{
    QString text = centsText(cents);
    const qsizetype digitsStart = cents < 0 ? 1 : 0;
    // Inserts a narrow no-break space every three digits left of the comma: "1234567,89" becomes
    // "1 234 567,89". Starting after the sign means "-123456,00" gets no space right after the
    // minus.
    for (qsizetype at = text.indexOf(QLatin1Char(',')) - 3; at > digitsStart; at -= 3)
        text.insert(at, QChar(0x202F));
    return text;
}

QString entryCentsText(qint64 cents)
{
    QString text = centsText(cents);
    // The comma stops the loop, so zeros before it stay: 1250 gives "12,5", 1200 gives "12" and 0
    // gives "0".
    while (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char(',')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

QString vatRateText(int vatRate)
{
    // Hundredths of a percent times ten are thousandths, which is what quantityText reads: 550
    // gives "5,5 %".
    return quantityText(static_cast<qint64>(vatRate) * 10) + QStringLiteral(" %");
}
