#pragma once

#include "domain/InvoiceRecord.h"

#include <QString>

// A company's message template (storage/MailTemplates.h) filled for one
// document: {type} "facture" or "devis", {numero} its number, {montant}
// its total with VAT, {echeance} its due date ("à réception" without one),
// {entreprise} and {client} their names. Braces around anything else stay
// as they are, so that a text the user wrote with braces goes out as
// written.
QString fillMailTemplate(const QString &text, const InvoiceRecord &record);
