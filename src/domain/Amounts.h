#pragma once

#include "storage/Bounds.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// Invoice arithmetic in whole units, so that what is printed always adds up.
// Quantities are held in thousandths (2,5 is 2500), prices and amounts in
// euro cents, VAT rates in hundredths of a percent (5,5 % is 550).

// The VAT rates a line may carry, highest first.
inline constexpr int vatRates[] = { 2000, 1000, 550, 210, 0 };
inline constexpr int defaultVatRate = 2000;

// Quantity × unit price, rounded to the cent, halves away from zero.
qint64 lineAmount(qint64 quantityMilli, qint64 unitPriceCents);

// Base × rate, rounded to the cent, halves away from zero.
qint64 vatAmount(qint64 baseCents, int vatRate);

// Discounts are in hundredths of a percent (12,5 % is 1250), as VAT rates,
// up to maxDiscountRate. Amount less its discount, the discount rounded to the cent, halves away
// from zero: 100,00 at 12,5 % gives 87,50.
qint64 discountedAmount(qint64 amountCents, int discountRate);

struct AmountLine {
    qint64 quantityMilli = 0;
    qint64 unitPriceCents = 0;
    int vatRate = defaultVatRate;
    // The line's VAT situation (VatCategories.h); lines of different
    // situations are summed apart even at the same rate. Empty for a line
    // that never chose one.
    QString category {};
    int discountRate = 0;
};

// The net amount of a line: quantity × price, rounded, less its discount.
qint64 lineNetAmount(const AmountLine &line);

// A discount on the whole document: a rate, or an amount in cents (one of
// them is 0).
struct DocumentDiscount {
    int rate = 0;
    qint64 cents = 0;
};

// The lines of one rate (and one VAT situation) and the VAT they carry.
struct RateTotal {
    int vatRate = 0;
    // The base after the document's discount; discountCents is the part of
    // that discount taken from these lines.
    qint64 baseCents = 0;
    qint64 vatCents = 0;
    QString category {};
    qint64 discountCents = 0;
};

struct DocumentTotals {
    // After the document's discount: linesCents − discountCents.
    qint64 netCents = 0;
    // One entry per rate met, highest rate first. Without VAT every line
    // counts at rate 0 and the document's VAT is nothing.
    std::vector<RateTotal> rates;
    qint64 vatCents = 0;
    qint64 grossCents = 0;
    qint64 linesCents = 0; // the sum of the lines' net amounts
    qint64 discountCents = 0;
};

// The VAT of each rate is computed once on the sum of that rate's line
// amounts, less its share of the document's discount; the document's VAT is
// the sum of those, its total the net plus VAT. A discount amount is shared
// between the rates in proportion to their lines, the last rate taking what
// the rounding leaves, so that the shares add up to it exactly.
DocumentTotals documentTotals(
    const std::vector<AmountLine> &lines, bool vatApplies, const DocumentDiscount &discount = {});

// A quantity typed by the user: digits with at most three decimals after a
// comma (or a point), an optional leading minus, blanks around ignored.
// Anything else, or a quantity beyond maxQuantityMilli, gives no value.
std::optional<qint64> parseQuantity(const QString &text);

// A quantity as shown and printed: "2,5", "12,75", "3", "-0,001".
QString quantityText(qint64 quantityMilli);

// Cents as the screens and the journal show them: "1234,50", "-0,05", no
// thousands separator; euroText adds " €".
QString centsText(qint64 cents);
QString euroText(qint64 cents);
// Cents as a printed page shows them, the thousands apart by a narrow
// no-break space (U+202F), which no line is broken at: "55 897,58".
QString groupedCentsText(qint64 cents);
// Cents as an entry field shows them for editing, which the price entry reads
// back as the same cents: "12,5", "12", "-0,05", "0".
QString entryCentsText(qint64 cents);

// A rate as printed: "20 %", "5,5 %", "2,1 %", "0 %".
QString vatRateText(int vatRate);
