#pragma once

#include <QString>

// The VAT situations a line may be in. A line stores its key; the printed
// page states each situation's legal text once, under the lines it covers,
// and the electronic invoice codes it (UNCL 5305 category, VATEX reason).
struct VatCategory {
    const char *key; // as stored in the line's column categorie_tva
    const char *code; // UNCL 5305: S, Z, E, AE, K, G
    const char *exemptionCode; // VATEX code, empty when VAT is charged
    const char *legalText; // printed, and the exemption reason of the XML
    const char *caption; // as the line editor lists it
};

inline constexpr VatCategory vatCategories[] = {
    { "S", "S", "", "", "Taux normal" },
    { "Z", "Z", "", "", "Taux zéro" },
    { "E-293B", "E", "VATEX-FR-FRANCHISE", "TVA non applicable, art. 293 B du CGI",
        "Franchise en base (art. 293 B du CGI)" },
    { "E-261-4", "E", "VATEX-FR-CGI261-4", "Exonération de TVA, article 261-4 du CGI",
        "Exonération : santé, enseignement (art. 261-4 du CGI)" },
    { "E-261C", "E", "VATEX-FR-CGI261C-1", "Exonération de TVA, article 261 C du CGI",
        "Exonération : opérations bancaires et financières (art. 261 C du CGI)" },
    { "E-261D", "E", "VATEX-FR-CGI261D-4", "Exonération de TVA, article 261 D du CGI",
        "Exonération : locations meublées (art. 261 D du CGI)" },
    { "AE", "AE", "VATEX-EU-AE", "Autoliquidation", "Autoliquidation (le client déclare la TVA)" },
    { "K-B", "K", "VATEX-EU-IC", "Exonération de TVA, article 262 ter I du CGI",
        "Livraison intracommunautaire de biens" },
    { "K-S", "K", "VATEX-EU-IC", "Autoliquidation — article 283-2 du CGI",
        "Prestation de services intracommunautaire" },
    { "G", "G", "VATEX-EU-G", "Exonération de TVA, article 262 I du CGI", "Exportation hors de l'UE" },
};

// The situation of a line as stored, at its rate, in a document where VAT
// applies or not. Without VAT every line is under the franchise; a line that
// never chose a situation, or chose one unknown here, is standard at a rate
// above 0 and zero-rated at 0, as lines were before situations existed; a
// standard line at 0 % is zero-rated.
const VatCategory &lineVatCategory(const QString &stored, int vatRate, bool vatApplies);

// The rate the line's VAT is computed at: its own when its situation
// charges VAT, 0 otherwise.
int chargedVatRate(const VatCategory &category, int vatRate);

// The situation of that key; the standard one for an unknown key.
const VatCategory &vatCategoryOf(const QString &key);
