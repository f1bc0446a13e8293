#pragma once

#include <QtGlobal>

struct Document;

// Whether a payment that takes what the invoice received from `paidBefore`
// to `paidAfter` (cents, of `totalCents` tax included) calls for its
// "Encaissée" status: a company that pays VAT on receipts owes the VAT of
// a services invoice when it is paid, and the tax administration learns of
// it by that status. It goes once, with the payment that completes the
// invoice.
bool collectedStatusDue(const Document &invoice, qint64 totalCents, qint64 paidBefore, qint64 paidAfter);
