#pragma once

struct Document;

// Whether the document is issued, so that it may leave the program for the
// platform: a draft stays the company's own. Every invoice counts as issued
// until documents keep a draft state.
bool isIssuedInvoice(const Document &document);
