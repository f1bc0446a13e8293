#pragma once

#include "output/EInvoice.h"

#include <QStringList>

// What the invoice lacks to make a valid EN 16931 e-invoice under the French
// rules, one French item per fault, to be listed to the user after "Il
// manque :" or the like: "le SIREN de l'entreprise (9 chiffres)", "l'adresse
// du client (code postal et ville)", "la désignation de la ligne 3". Lines
// are named by their position, counted from 1. Empty when the invoice is
// complete. Each item is one the official rules check, except the due date or
// payment terms of an amount left to pay (EN 16931 BR-CO-25), which French
// law requires too but the compiled rule sets leave out.
QStringList missingForEInvoice(const EInvoice &invoice);

// What a printed invoice lacks of the mentions French law requires on every
// invoice, in the same wording: the company's name, SIREN, address and legal
// form, its VAT number unless every line is exempt (franchise or other), the
// client's name and address, the SIREN of a French professional client, the
// client's VAT number when a line is intra-community (or reverse charged to
// a client without SIREN), the nature of the operation, the due date and at
// least one line. Empty when nothing is missing.
QStringList missingMentions(const EInvoice &invoice);
