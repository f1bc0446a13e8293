#pragma once

#include <QString>

// The cents of a price typed by the user. A text that is not a number shows
// "Prix incorrect" at once and reads as 0; a number out of range raises
// ConversionError, without message.
qint64 prixSaisi(const QString &text);
