#pragma once

#include "domain/Outcome.h"
#include "storage/Documents.h"

#include <QDate>

class Database;

// Why an action on a document is refused when another user of the data set
// has deleted it since it was shown.
inline const QString goneDocument
    = QStringLiteral("Ce document n'existe plus : il a été supprimé entre-temps.");

// The rules by which documents are added, changed and made from quotes. Each
// action checks in a fixed order, stops at the first refusal with its French
// reason, and writes the document with its counter in one transaction.

// Adds the document to its company (document.entreprise). Refused when the
// name, the VAT mode or the client (clientChosen) is missing, when the name
// is taken by any document, when an invoice of the company has its number,
// when its mentions do not hold together, or when a text is longer than its
// field takes (TextLengths.h). A quote raises the quote
// counter, an invoice sets the invoice counter. Done with the new id.
Outcome addDocument(Database &db, const Document &document, bool clientChosen);

// Writes the document document.id with what the user changed (all but its
// type, company and lifecycle). Refused when it is an issued invoice
// (lockedRefusal), when another document has the new name,
// when the name or the VAT mode is missing, when an invoice's new number is
// taken by another invoice of the company, or when the mentions do not hold
// together, or when a text is too long, or when it is gone. A number kept as it was is never refused: a
// data set may hold invoices that share one from before numbers were checked.
// Done with its id, reported as a quote or an invoice modified.
Outcome modifyDocument(Database &db, const Document &document);

// Whether the invoice name asked for a quote's invoice may be used: the
// French reason when it may not (taken, empty or too long), empty otherwise.
QString invoiceNameRefusal(Database &db, const QString &nom);

// Makes the quote quoteId a draft invoice named nom, with the next free
// invoice number, dated today, due after the company's payment delay, with
// today's lines of the quote, its additional information but the lines that
// tell its validity, and nothing paid yet; the invoice counter takes that
// number and the quote stands invoiced. Refused as invoiceNameRefusal says,
// or when the quote is gone. A quote already invoiced asks "Ce devis a déjà
// été facturé (facture n° N). Créer une autre facture ?" first: given up on
// no. Done with the invoice's id.
Outcome convertQuoteToInvoice(
    Database &db, qint64 quoteId, const QString &nom, const QDate &today, const Confirm &confirm);

// Why the due date, the nature and the option for VAT on debits cannot be
// saved together with the document's date; empty when they can.
QString mentionsRefusal(const Document &document);
