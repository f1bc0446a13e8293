#pragma once

#include <QtGlobal>

// The bounds of what a row may hold, which the forms, the import and the
// schema steps all check: in the units of the invoice arithmetic
// (domain/Amounts.h), quantities in thousandths, amounts in cents, rates in
// hundredths of a percent.

// The largest quantity a line may hold, in thousandths: 999 999 999,999.
inline constexpr qint64 maxQuantityMilli = 999'999'999'999;

// The largest amount, in cents, that a price, a line (quantity × price), a
// payment or a paid sum may reach, either sign: 999 999 999,99 €. A
// document's totals, sums of such lines and their VAT, then stay far within
// 64 bits, and every figure is printed as it was computed.
inline constexpr qint64 maxAmountCents = 99'999'999'999;

// The largest VAT rate a line may carry: 100 %.
inline constexpr int maxVatRate = 10000;
// A discount, in the same unit: all of it.
inline constexpr int maxDiscountRate = 10000;

// The largest id a row may have or name: fifteen digits, which a
// spreadsheet opening the accountant's files still shows exactly, and far
// enough below the engine's own bound that rows can always be added after it.
inline constexpr qint64 maxId = 999'999'999'999'999;

// The longest texts, in characters, that a field takes: a field of one line
// (a name, a mail address, a legal mention), and one of several lines (an
// address, a line's description, a document's further information). Longer
// texts are refused where they are typed and where they are imported: a
// page laid out with them would take the converter minutes, or never end.
inline constexpr int maxLineTextLength = 500;
inline constexpr int maxMultiLineTextLength = 5000;
