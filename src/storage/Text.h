#pragma once

#include <QString>

// Removes every character whose code is 32 or below from both ends: blanks,
// tabs, line breaks and other control characters.
QString trimmed(const QString &text);

// Whether a text field holds one line (a name, an e-mail) or several (an
// address, a description, the additional information of a document).
enum class TextLines { Single, Multiple };

// The text as the program keeps it. Control characters (U+0000 to U+001F,
// U+007F to U+009F), which a vertical tab pasted from a word processor
// brings and which XML, the PDF's metadata and the converter cannot carry,
// each become a space, but for the tab, the line feed and the carriage
// return in a field of several lines. Unicode's non-characters (U+FDD0 to
// U+FDEF and the last two code points of every plane, U+FFFE and U+FFFF
// among them), which SQLite reads back as U+FFFD, and surrogates that are
// not part of a pair are dropped. Anything else is kept as it is.
QString cleanText(const QString &text, TextLines lines);
