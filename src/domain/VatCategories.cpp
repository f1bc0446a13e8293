/*
 * Looks up VAT situations in vatCategories by their stored key. The three named entries below rely
 * on the table's first three rows staying in their order.
 */
#include "domain/VatCategories.h"

#include <algorithm>
#include <iterator>

namespace {
const VatCategory &standard = vatCategories[0];
const VatCategory &zeroRated = vatCategories[1];
const VatCategory &franchise = vatCategories[2];

const VatCategory *findCategory(const QString &key)
{
    const auto found = std::find_if(std::begin(vatCategories), std::end(vatCategories),
        [&key](const VatCategory &c) { return key == QLatin1String(c.key); });
    // Keys compare exactly, case included; no match gives null.
    return found == std::end(vatCategories) ? nullptr : &*found;
}
} // namespace

const VatCategory &vatCategoryOf(const QString &key)
{
    const VatCategory *found = findCategory(key);
    return found ? *found : standard;
}

const VatCategory &lineVatCategory(const QString &stored, int vatRate, bool vatApplies)
{
    if (!vatApplies)
        return franchise;
    const VatCategory *found = findCategory(stored);
    // An explicit "S" is also decided again by its rate, so a standard line at 0 is zero-rated.
    if (!found || found == &standard)
        return vatRate == 0 ? zeroRated : standard;
    return *found;
}

int chargedVatRate(const VatCategory &category, int vatRate)
{
    // Compared by address, so only the table's own standard entry charges its rate.
    return &category == &standard ? vatRate : 0;
}
