#pragma once

#include <QString>
#include <QStringList>

#include "storage/NamedRow.h"

class Database;

// A quote or an invoice: a row of the table facture_devis. Names are unique
// over every company; a lookup by name finds a document of any company.
struct Document {
    qint64 id = 0;
    QString nom;
    int est_devis = 0; // 1 for a quote
    QString mode_tva;
    int tva = 0; // 1 when VAT applies
    int numero = 0;
    QString date_; // "yyyy-mm-dd"
    qint64 client = 0; // the client's id
    QString infos_complementaires;
    qint64 entreprise = 0; // the company's id
    qint64 deja_paye = 0; // cents, the sum of the payments
    QString date_echeance; // "yyyy-mm-dd", empty without one
    QString date_livraison; // "yyyy-mm-dd", empty when it is the document's date
    QString nature; // one of documentNatures, empty when not given
    int tva_debits = 0; // 1 when the company pays VAT on debits
    // What only the lifecycle actions write (DocumentLifecycle.h); a change
    // of the document's fields leaves them as they are.
    int emise = 0; // 1 once an invoice is issued: it is then never changed
    int type_document = 0; // one of DocumentType
    // The invoice a credit note cancels; the quote an invoice or a deposit
    // invoice was made from; 0 for none.
    qint64 origine = 0;
    int etat_devis = 0; // one of QuoteState, for a quote
    // A discount on the whole document: a rate in hundredths of a percent or
    // an amount in cents (one of them 0), and its reason as printed.
    int remise_pourcent = 0;
    qint64 remise_montant = 0;
    QString remise_motif {};

    bool operator==(const Document &) const = default;
};

// What an invoice is, as stored in its column type_document. A quote is
// always Ordinary.
enum DocumentType { Ordinary = 0, CreditNote = 1, DepositInvoice = 2 };

// Where a quote stands, as stored in its column etat_devis.
enum QuoteState { QuoteOpen = 0, QuoteAccepted = 1, QuoteRefused = 2, QuoteInvoiced = 3 };

// A set of DocumentType as a mask (1 << type), the invoices of one
// numbering series.
inline constexpr int documentTypeBit(int type)
{
    return 1 << type;
}

// What a document sells, as stored in its column nature.
inline constexpr const char *documentNatures[] = { "Livraison de biens", "Prestation de services", "Mixte" };

int countDocuments(Database &db, qint64 entreprise);
// A company's documents, in the French order of names (FrenchOrder.h).
QList<NamedRow> documentList(Database &db, qint64 entreprise);
// The documents of every company whose name matches the pattern (LIKE), in
// French order.
QList<NamedRow> searchDocuments(Database &db, const QString &pattern);

// The document of that id; the company's first in French order. An empty row
// when there is none.
Document readDocument(Database &db, qint64 id);
Document readFirstDocument(Database &db, qint64 entreprise);
// Every document of the company, by id, without what only its page prints:
// mode_tva, infos_complementaires, date_livraison, nature and tva_debits are
// left empty.
QList<Document> readCompanyDocumentHeads(Database &db, qint64 entreprise);
// Whether a document has that name; the second form leaves the document
// exceptId aside.
bool documentNameTaken(Database &db, const QString &nom);
bool documentNameTakenByOther(Database &db, const QString &nom, qint64 exceptId);

// Whether an invoice of the company other than exceptId has that number;
// typeMask (documentTypeBit) says which invoices share the series.
bool invoiceNumberTaken(Database &db, qint64 entreprise, int numero, qint64 exceptId = 0,
    int typeMask = documentTypeBit(Ordinary));
// The smallest number from `from` on that no invoice of the series has.
int firstFreeInvoiceNumber(
    Database &db, qint64 entreprise, int from, int typeMask = documentTypeBit(Ordinary));
// The issued invoice of the series with the highest number; an empty row
// when none is issued.
Document highestIssuedInvoice(Database &db, qint64 entreprise, int typeMask);

// Both keep deja_paye the sum of the document's payments: a paid amount that
// differs from it is recorded as one more payment (Payments.h), dated on the
// document's date for a new document and on today for a change.
// insertDocument gives the new document's id.
qint64 insertDocument(Database &db, const Document &document);
// Writes everything of the document document.id but its type and company.
void updateDocument(Database &db, const Document &document);
// Deletes the document with its lines, its payments and its files waiting
// for the e-invoicing platform.
void deleteDocument(Database &db, qint64 id);

// Adds the document, with its lifecycle columns as given and nothing paid,
// and copies the lines of the document linesFrom to it value for value,
// all in one transaction. Gives the new document's id.
qint64 insertDocumentWithLines(Database &db, const Document &document, qint64 linesFrom);
// Marks the invoice issued.
void markIssued(Database &db, qint64 id);
void writeQuoteState(Database &db, qint64 id, int state);
// The documents made from the document origine of that type, by id.
QList<Document> documentsMadeFrom(Database &db, qint64 origine, int type);
