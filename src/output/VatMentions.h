#pragma once

#include "domain/InvoiceRecord.h"

#include <QStringList>

// The VAT texts a page prints with its totals, as plain text, in order: the
// document's own VAT text, then the legal text of each VAT situation its
// lines are in, once each, in the order of the totals. The document's text
// is left out when the company opted for VAT on debits and the text speaks
// of receipts ("encaissements"): the page would state both. A document
// without VAT that has a text of its own says in it why, as such documents
// always did: the franchise's text is then not added.
QStringList vatMentions(const InvoiceRecord &record);
