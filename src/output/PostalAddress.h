#pragma once

#include <QString>
#include <QStringList>

// A free-text address cut into the fields of a structured postal address.
struct PostalAddress {
    // The street lines, in order, without the postcode and city line.
    QStringList lines;
    QString postcode;
    QString city;
    // ISO 3166-1 alpha-2 code.
    QString country = QStringLiteral("FR");
};

// Splits an address typed on several lines (any of CR LF, LF or CR). Blank
// lines and blanks around each line are dropped. The last line holding a
// French postcode (five digits, a blank, then the city: "67000 Strasbourg")
// gives the postcode and the city; a last line "France" in any case is
// dropped. Without such a line the postcode stays empty and the last line is
// taken as the city. An empty text gives empty fields.
PostalAddress splitPostalAddress(const QString &text);
