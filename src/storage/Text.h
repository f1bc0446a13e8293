#pragma once

#include <QString>

// Removes every character whose code is 32 or below from both ends: blanks,
// tabs, line breaks and other control characters.
QString trimmed(const QString &text);
