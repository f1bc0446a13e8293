#pragma once

struct Document;

// Whether the invoice is issued, so that it may leave the program, by e-mail
// or for the platform: a draft stays the company's own, and a quote is never
// issued.
bool isIssuedInvoice(const Document &document);
