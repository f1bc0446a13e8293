/*
 * Trims texts and cleans them code point by code point in UTF-16. Each character is kept, made a
 * space or dropped, depending on whether it is a control or a non-character and whether the field
 * holds several lines.
 */
#include "storage/Text.h"

QString trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Both ends stop at the first code above 32, so an all-blank text gives an empty one.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

namespace {
enum class Fate { Kept, Space, Dropped };

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isNonCharacter(char32_t c)
{
    // The mask catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

Fate fateOf(char32_t c, TextLines lines)
{
    if (isControl(c)) {
        const bool lineCharacter = c == u'\t' || c == u'\n' || c == u'\r';
        return lineCharacter && lines == TextLines::Multiple ? Fate::Kept : Fate::Space;
    }
    return isNonCharacter(c) ? Fate::Dropped : Fate::Kept;
}

// The code point at `at` and the number of UTF-16 units it takes; a lone
// surrogate reads as a non-character.
char32_t codePointAt(const QString &text, qsizetype at, qsizetype *units)
{
    const QChar c = text.at(at);
    *units = 1;
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    }
    // 0xFFFF is a non-character, so cleanText drops a lone surrogate.
    return c.isSurrogate() ? char32_t(0xFFFF) : char32_t(c.unicode());
}
} // namespace

QString cleanText(const QString &text, TextLines lines)
{
    // Most texts need nothing: they are handed back without a copy.
    qsizetype at = 0;
    qsizetype units = 1;
    while (at < text.size() && fateOf(codePointAt(text, at, &units), lines) == Fate::Kept)
        at += units;
    if (at == text.size())
        return text;
    QString cleaned = text.left(at);
    cleaned.reserve(text.size());
    // codePointAt sets units in the body before the step adds it.
    for (; at < text.size(); at += units) {
        switch (fateOf(codePointAt(text, at, &units), lines)) {
        case Fate::Kept:
            cleaned += QStringView(text).mid(at, units);
            break;
        case Fate::Space:
            cleaned += QLatin1Char(' ');
            break;
        case Fate::Dropped:
            break;
        }
    }
    return cleaned;
}
