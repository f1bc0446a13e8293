#pragma once

struct Document;

// Whether the invoice is issued, so that it may leave the program, by e-mail
// or for the platform: a draft stays the company's own. Every invoice counts
// as issued until documents keep a draft state; a quote never does.
bool isIssuedInvoice(const Document &document);
