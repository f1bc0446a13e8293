#include "workspace/PriceEntry.h"

#include "main/Platform.h"
#include "storage/Conversions.h"

int prixSaisi(const QString &text)
{
    const std::optional<int> cents = correctPrix(text);
    if (!cents) {
        platform().message(priceNotANumber);
        return 0;
    }
    return *cents;
}
