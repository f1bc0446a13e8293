/*
 * Looks countries up in the constant countries table and checks a client's VAT number against the
 * form recorded for its country. countryOf is the one lookup the other functions go through. Union
 * membership is read from whether the country carries a VAT pattern, so the table alone decides
 * it.
 */
#include "domain/Countries.h"

#include "domain/Identifiers.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

const Country *countryOf(const QString &code)
{
    // A linear scan that compares codes exactly and by case, so "fr" finds nothing.
    const auto found = std::find_if(std::begin(countries), std::end(countries),
        [&code](const Country &c) { return code == QLatin1String(c.code); });
    return found == std::end(countries) ? nullptr : &*found;
}

QString countryName(const QString &code)
{
    const Country *country = countryOf(code);
    return country ? QString::fromUtf8(country->name) : code;
}

bool inEuropeanUnion(const QString &code)
{
    const Country *country = countryOf(code);
    // CH has an empty pattern, so it counts as outside the Union.
    return country && country->vatNumberPattern[0] != '\0';
}

QString clientVatNumberProblem(const QString &text, const QString &countryCode)
{
    const QString number = compactIdentifier(text);
    // Empty numbers and unknown or non-member countries pass unchecked. Past this test, countryOf
    // cannot return nullptr.
    if (number.isEmpty() || !inEuropeanUnion(countryCode))
        return {};
    const Country &country = *countryOf(countryCode);
    // A French client may hold a number of another state, as it always could.
    if (countryCode == QLatin1String("FR"))
        return number.startsWith(QLatin1String("FR")) ? vatNumberProblem(text) : QString();
    // The pattern is grouped so that an alternation such as Lithuania's stays anchored at both
    // ends. For GR the form is ^EL(?:[0-9]{9})$, so EL123456789 passes and GR123456789 is refused.
    const QRegularExpression form(
        QStringLiteral("^%1(?:%2)$")
            .arg(QLatin1String(country.vatPrefix), QLatin1String(country.vatNumberPattern)));
    if (form.match(number).hasMatch())
        return {};
    return QStringLiteral("Le numéro de TVA d'un client (%1) commence par %2, suivi de son numéro national")
        .arg(QString::fromUtf8(country.name), QLatin1String(country.vatPrefix));
}
