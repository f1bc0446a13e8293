#include "storage/FrenchOrder.h"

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
