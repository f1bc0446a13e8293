#pragma once

#include <QString>

// The countries a client may be in, by ISO 3166-1 alpha-2 code, with their
// French names; the member states of the European Union carry the form of
// their VAT numbers.
struct Country {
    const char *code;
    const char *name;
    // The VAT number after its two-letter prefix, as a regular expression;
    // empty outside the Union.
    const char *vatNumberPattern;
    // The prefix of its VAT numbers, which for Greece is not its code.
    const char *vatPrefix;
};

inline constexpr Country countries[] = {
    { "FR", "France", "[0-9A-Z]{2}[0-9]{9}", "FR" },
    { "DE", "Allemagne", "[0-9]{9}", "DE" },
    { "AT", "Autriche", "U[0-9]{8}", "AT" },
    { "BE", "Belgique", "[01][0-9]{9}", "BE" },
    { "BG", "Bulgarie", "[0-9]{9,10}", "BG" },
    { "CY", "Chypre", "[0-9]{8}[A-Z]", "CY" },
    { "HR", "Croatie", "[0-9]{11}", "HR" },
    { "DK", "Danemark", "[0-9]{8}", "DK" },
    { "ES", "Espagne", "[0-9A-Z][0-9]{7}[0-9A-Z]", "ES" },
    { "EE", "Estonie", "[0-9]{9}", "EE" },
    { "FI", "Finlande", "[0-9]{8}", "FI" },
    { "GR", "Grèce", "[0-9]{9}", "EL" },
    { "HU", "Hongrie", "[0-9]{8}", "HU" },
    { "IE", "Irlande", "[0-9][0-9A-Z+*][0-9]{5}[A-Z]{1,2}", "IE" },
    { "IT", "Italie", "[0-9]{11}", "IT" },
    { "LV", "Lettonie", "[0-9]{11}", "LV" },
    { "LT", "Lituanie", "[0-9]{9}|[0-9]{12}", "LT" },
    { "LU", "Luxembourg", "[0-9]{8}", "LU" },
    { "MT", "Malte", "[0-9]{8}", "MT" },
    { "NL", "Pays-Bas", "[0-9]{9}B[0-9]{2}", "NL" },
    { "PL", "Pologne", "[0-9]{10}", "PL" },
    { "PT", "Portugal", "[0-9]{9}", "PT" },
    { "CZ", "Tchéquie", "[0-9]{8,10}", "CZ" },
    { "RO", "Roumanie", "[0-9]{2,10}", "RO" },
    { "SK", "Slovaquie", "[0-9]{10}", "SK" },
    { "SI", "Slovénie", "[0-9]{8}", "SI" },
    { "SE", "Suède", "[0-9]{12}", "SE" },
    { "CH", "Suisse", "", "" },
    { "GB", "Royaume-Uni", "", "" },
    { "US", "États-Unis", "", "" },
    { "CA", "Canada", "", "" },
    { "MC", "Monaco", "", "" },
    { "AD", "Andorre", "", "" },
    { "NO", "Norvège", "", "" },
    { "MA", "Maroc", "", "" },
    { "TN", "Tunisie", "", "" },
    { "DZ", "Algérie", "", "" },
    { "SN", "Sénégal", "", "" },
};

// The country of that code; nullptr for a code not listed.
const Country *countryOf(const QString &code);

// The French name of the country, or the code itself when not listed.
QString countryName(const QString &code);

// Whether the country is a member state of the European Union.
bool inEuropeanUnion(const QString &code);

// What is wrong with a client's VAT number for its country, in French, or
// the empty text: the number starts with the country's prefix and has the
// form of that country's numbers. A French number is checked fully (key and
// SIREN, Identifiers.h); a French client's number of another state is left
// as typed. Outside the Union no VAT number is expected; one given there is
// not checked.
QString clientVatNumberProblem(const QString &text, const QString &countryCode);
