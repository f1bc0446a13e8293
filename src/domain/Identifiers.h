#pragma once

#include <QString>

// Checks of the registration and bank identifiers a company or a client may
// give. Each takes the text as typed, where blanks between the characters
// are allowed, and gives the fault in French, or the empty text when there
// is none. An empty field has no fault: these fields are optional.

// The identifier without its blanks, letters in capitals: the form stored
// and printed in an electronic invoice.
QString compactIdentifier(const QString &text);

// SIREN: 9 digits whose Luhn key is right.
QString sirenProblem(const QString &text);

// SIRET: 14 digits whose Luhn key is right (La Poste's establishments, SIREN
// 356 000 000, use a sum of digits divisible by 5 instead).
QString siretProblem(const QString &text);

// French intra-community VAT number: "FR", a key of two characters, the
// SIREN. A key of two digits must be (12 + 3 × (SIREN mod 97)) mod 97.
QString vatNumberProblem(const QString &text);

// IBAN: country letters, two check digits, then the account (27 characters
// in all for France); the check of ISO 13616, remainder 1 modulo 97.
QString ibanProblem(const QString &text);

// BIC: 8 or 11 characters, bank (4 letters), country (2 letters), place (2
// letters or digits), branch (3, optional).
QString bicProblem(const QString &text);
