#pragma once

#include <QtGlobal>

// What a row may hold besides amounts, quantities and rates (Amounts.h).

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
