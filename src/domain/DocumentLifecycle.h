#pragma once

#include "domain/Outcome.h"
#include "storage/Documents.h"

#include <QDate>

class Database;

// The life of a document after it is added. An invoice (a credit note and a
// deposit invoice too) is a draft until it is issued; once issued it is
// never changed nor deleted, and an error on it is put right by a credit
// note. Quotes are never issued: they stand open, accepted, refused or
// invoiced.

// What the user asks of a document that an issued invoice refuses.
enum class LockedAction { Modify, Delete, EditLines };

// Why the action is refused on the document: empty for a quote and a draft.
QString lockedRefusal(const Document &document, LockedAction action);

// "la facture", "l'avoir" or "la facture d'acompte", as a question or a
// message names the document.
QString documentKindText(const Document &document);

// What the document is, as its page's title and the names of its files say:
// "Devis", "Facture", "Avoir", "Facture d'acompte".
QString documentTitle(const Document &document);

// Issues the invoice id after the user says yes to "Émettre la facture n° N ?"
// (N as its series prints it). Done at once, without the question, for an
// invoice already issued; given up on no. Refused for a quote or a document
// gone.
Outcome issueInvoice(Database &db, qint64 id, const Confirm &confirm);

// Deletes the document with its lines and its payments. Refused when it is
// an issued invoice, or gone.
Outcome removeDocument(Database &db, qint64 id);

// Makes a draft of the same type as the document id, for the same client,
// dated today, with the next free number of its series, the same mentions
// and copies of its lines; a copy of a quote stands open. Named after the
// document with " (copie)", or " (copie 2)"… when that is taken. Done with
// the new document's id.
Outcome duplicateDocument(Database &db, qint64 id, const QDate &today);

// Sets where the quote stands. Refused for an invoice or a document gone.
Outcome setQuoteState(Database &db, qint64 quoteId, int state);

// The captions of QuoteState, in its order.
QStringList quoteStateCaptions();

// Makes a draft credit note of the issued invoice id: in the series of
// credit notes, dated today, referring to the invoice, with a copy of every
// line; the user makes it partial by editing its lines before issuing it.
// Refused for a quote, a draft, a credit note, or a document gone. Done with
// the credit note's id.
Outcome createCreditNote(Database &db, qint64 invoiceId, const QDate &today);

// How much of a quote a deposit invoice asks: a percentage of its total
// excl. VAT, or an amount excl. VAT in cents.
struct DepositShare {
    bool percentage = true;
    qint64 value = 0; // percent, or cents
};

// Makes a draft deposit invoice of the quote: dated today, due after the
// company's payment delay, numbered in the deposit series (the invoices'
// unless the company gives deposits their own), with one line naming the
// quote for each VAT rate of the quote (the share of that rate's base; an
// amount goes at the rate of the largest base). Refused when the share is
// not above zero or goes beyond what the quote's deposit invoices leave to
// ask, for an invoice, or a quote gone. Done with its id.
Outcome createDepositInvoice(Database &db, qint64 quoteId, const DepositShare &share, const QDate &today);

// The deposit invoices made from the quote, by id.
QList<Document> depositInvoicesOf(Database &db, qint64 quoteId);

// A name no document has: base, or base followed by " (2)", " (3)"…
QString freeDocumentName(Database &db, const QString &base);
