// Price reading on arbitrary text, and the round trip of every amount of cents
// through the texts the program shows for it.
//
// Properties:
// - correctPrix either returns cents, returns no value (the text is no
//   number), or raises ConversionError; it never shows a message, throws no
//   other exception, does not crash and gives no sanitizer report.
// - every amount of cents in 32 signed bits (one taken from the input bytes,
//   and every amount correctPrix has just read), shown for editing as
//   entryCentsText(cents) and printed as centsText(cents), reads back
//   through correctPrix as the same cents, without message.
#include "FuzzSupport.h"

#include "domain/Amounts.h"
#include "storage/Conversions.h"
#include "storage/Errors.h"

#include <QStringList>

namespace {
void readsBack(qint32 cents, const QString &text)
{
    fuzz::clearMessages();
    try {
        const std::optional<qint64> read = correctPrix(text);
        FUZZ_CHECK(read == cents && fuzz::messages().isEmpty(),
            QStringLiteral("%1 cents shown as '%2' read back as %3, messages: %4")
                .arg(cents)
                .arg(text)
                .arg(read ? QString::number(*read) : QStringLiteral("nothing"))
                .arg(fuzz::messages().join(QLatin1Char('|'))));
    } catch (const ConversionError &error) {
        fuzz::fail("shown amount refused",
            QStringLiteral("%1 cents shown as '%2': %3").arg(cents).arg(text, error.message()));
    }
}

void roundTrip(qint32 cents)
{
    readsBack(cents, entryCentsText(cents));
    readsBack(cents, centsText(cents));
}

void readPrice(const QString &text)
{
    fuzz::clearMessages();
    try {
        const std::optional<qint64> cents = correctPrix(text);
        FUZZ_CHECK(fuzz::messages().isEmpty(),
            QStringLiteral("'%1' showed %2").arg(text, fuzz::messages().join(QLatin1Char('|'))));
        if (cents)
            roundTrip(*cents);
    } catch (const ConversionError &) {
        FUZZ_CHECK(fuzz::messages().isEmpty(),
            QStringLiteral("'%1' raised after %2").arg(text, fuzz::messages().join(QLatin1Char('|'))));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QString &text : fuzz::texts(data, size))
        readPrice(text);
    roundTrip(qint32(fuzz::word(data, size, 0)));
    return 0;
}
