#pragma once

#include "output/EInvoice.h"

#include <QByteArray>
#include <QString>

// The invoice as the UN/CEFACT Cross Industry Invoice that a Factur-X PDF
// embeds as "factur-x.xml", at the EN 16931 profile: UTF-8, type 380
// (commercial invoice), in euros. Amounts are those of documentTotals, so the
// XML states the same figures as the printed page. Every text is written as
// character data: characters that XML 1.0 forbids (most control characters,
// lone surrogates, U+FFFE and U+FFFF) are dropped, all others kept, carriage
// returns included. The XML is written whatever the data; whether it makes a
// valid e-invoice is told by missingForEInvoice.
QByteArray facturXml(const EInvoice &invoice);

// The text without the characters that XML 1.0 forbids.
QString xmlAllowedText(const QString &text);
