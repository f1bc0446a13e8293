/*
 * Reads typed price text as cents; text that is not a number shows a message and gives zero.
 */
#include "workspace/PriceEntry.h"

#include "main/Platform.h"
#include "storage/Conversions.h"

qint64 prixSaisi(const QString &text)
{
    const std::optional<qint64> cents = correctPrix(text);
    if (!cents) {
        platform().message(priceNotANumber);
        return 0;
    }
    return *cents;
}
