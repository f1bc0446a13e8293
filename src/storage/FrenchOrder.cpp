#include "storage/FrenchOrder.h"

#include <algorithm>
#include <cstring>

QString frenchSortKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x80) {
            key += c.toLower();
            continue;
        }
        switch (c.unicode()) {
        case 0x0153: // œ
        case 0x0152:
            key += QLatin1String("oe");
            continue;
        case 0x00E6: // æ
        case 0x00C6:
            key += QLatin1String("ae");
            continue;
        case 0x00DF: // ß
            key += QLatin1String("ss");
            continue;
        default:
            break;
        }
        // The first character of the canonical decomposition is the letter
        // without its accent; the marks that follow it are dropped.
        const QString decomposed = c.decomposition();
        const bool compatibilityOnly = c.decompositionTag() != QChar::Canonical;
        key += (decomposed.isEmpty() || compatibilityOnly ? c : decomposed.front()).toLower();
    }
    return key;
}

int frenchCompare(const QString &a, const QString &b)
{
    const int first = frenchSortKey(a).compare(frenchSortKey(b));
    if (first != 0)
        return first;
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return ua < ub ? -1 : (ub < ua ? 1 : 0);
}

int frenchCompareUtf8(const char *a, int aLength, const char *b, int bLength)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Past an accented letter or a ligature the keys no longer follow
        // the bytes: the whole texts are compared by their keys.
        if (ca >= 0x80 || cb >= 0x80)
            return frenchCompare(QString::fromUtf8(a, aLength), QString::fromUtf8(b, bLength));
        if (lower(ca) != lower(cb))
            return lower(ca) - lower(cb);
    }
    // Every character gives at least one character of the key: a text that
    // extends the other goes after it.
    if (aLength != bLength)
        return aLength > bLength ? 1 : -1;
    return std::memcmp(a, b, size_t(common));
}
