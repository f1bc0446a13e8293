#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// What the user is told of a price text that is not a number.
inline const QString priceNotANumber = QStringLiteral("Prix incorrect");

// Price text to cents. A text that is not a number gives no value: the caller
// tells the user priceNotANumber. A number whose whole or decimal part is not
// a whole number of at most 32 bits, or whose cents do not fit in 32 signed
// bits, raises ConversionError.
std::optional<qint64> correctPrix(const QString &text);

// The date part as "yyyy-mm-dd".
QString sqlite_date(const QDateTime &date_);
QString sqlite_date(const QDate &date_);

// Reads an ISO 8601 calendar date ("2023-04-05", optionally with a time after
// "T" and an offset, converted to universal time); raises ConversionError for
// any other text.
QDateTime StringToDate(const QString &text);

// "2023-04-05" gives "5/4/2023"; raises ConversionError as StringToDate.
QString date_fr(const QString &text);
