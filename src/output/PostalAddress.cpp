/*
 * Cuts typed address text into street lines, a French postcode with its city, and the default
 * country.
 */
#include "output/PostalAddress.h"

#include "storage/Text.h"

#include <QRegularExpression>

PostalAddress splitPostalAddress(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression postcodeAndCity(QStringLiteral("^([0-9]{5})\\s+(\\S.*)$"));

    PostalAddress address;
    QStringList lines;
    for (const QString &line : text.split(lineBreak)) {
        const QString kept = trimmed(line);
        if (!kept.isEmpty())
            lines << kept;
    }
    // "France" is dropped before the search, so that a postcode line just above it becomes the
    // last line.
    if (!lines.isEmpty() && lines.last().compare(QStringLiteral("France"), Qt::CaseInsensitive) == 0)
        lines.removeLast();

    // The search runs from the bottom. With two postcode lines, the lower one wins and the upper
    // one stays a street line.
    for (qsizetype at = lines.size() - 1; at >= 0; --at) {
        const QRegularExpressionMatch match = postcodeAndCity.match(lines.at(at));
        if (match.hasMatch()) {
            address.postcode = match.captured(1);
            address.city = match.captured(2);
            lines.removeAt(at);
            address.lines = lines;
            return address;
        }
    }
    // With no postcode line, "12 rue Haute\nStrasbourg" gives the city Strasbourg and one street
    // line.
    if (!lines.isEmpty())
        address.city = lines.takeLast();
    address.lines = lines;
    return address;
}
