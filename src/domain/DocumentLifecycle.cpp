/*
 * Handles a document after it is made: issuing, deleting, duplicating, quote states, credit notes
 * and deposit invoices. Issued invoices are locked, and lockedRefusal builds the French reason
 * that modifyDocument and removeDocument return for them. Every document created here goes through
 * insertNumbered. It takes the next free number of the document's series, inserts the document
 * with lines copied from a source, and moves the counter, all inside the caller's transaction.
 * Deposit invoices are held to the quote's net total minus the nets of its earlier deposits.
 */
#include "domain/DocumentLifecycle.h"

#include "domain/Amounts.h"
#include "domain/DocumentActions.h"
#include "domain/InvoiceRecord.h"
#include "domain/Numbering.h"
#include "storage/Companies.h"
#include "storage/Conversions.h"
#include "storage/Lines.h"
#include "storage/Transaction.h"

#include <algorithm>

namespace {
// It starts with a space because it is appended after each locked sentence.
const QString creditNoteAdvice
    = QStringLiteral(" Une erreur se corrige par un avoir (bouton « Créer un avoir »).");

bool isInvoice(const Document &document)
{
    // An id of 0 is what readDocument gives for a missing document. Quotes are never locked.
    return document.id != 0 && document.est_devis != 1;
}

// Inserts the document with the next free number of its series, which its
// counter then takes, and the lines of linesFrom.
qint64 insertNumbered(Database &db, Document document, qint64 linesFrom)
{
    const Counters counters = readCounters(db, document.entreprise);
    const Series series = seriesOf(document, counters);
    document.numero = nextFreeNumber(db, document.entreprise, series);
    const qint64 id = insertDocumentWithLines(db, document, linesFrom);
    advanceCounter(db, document.entreprise, series, document.numero, 0);
    return id;
}

// Adds the company's payment delay, in days, to date and returns it in the stored date text form.
QString dueDateAfter(Database &db, qint64 entreprise, const QDate &date)
{
    return sqlite_date(date.addDays(readCompany(db, entreprise).delai_paiement));
}

qint64 depositNet(Database &db, qint64 quoteId)
{
    // Sums the nets of every deposit invoice made from the quote, issued or not: two deposits of
    // 30000 and 20000 cents give 50000.
    qint64 net = 0;
    for (const Document &deposit : depositInvoicesOf(db, quoteId))
        net += readInvoiceRecord(db, deposit.id).totals.netCents;
    return net;
}
} // namespace

QString documentTitle(const Document &document)
{
    // The quote test comes first, so a quote's type_document is never looked at.
    if (document.est_devis == 1)
        return QStringLiteral("Devis");
    if (document.type_document == CreditNote)
        return QStringLiteral("Avoir");
    if (document.type_document == DepositInvoice)
        return QStringLiteral("Facture d'acompte");
    return QStringLiteral("Facture");
}

QString documentKindText(const Document &document)
{
    // Lower case with its article, for use inside a sentence; lockedRefusal raises the first
    // letter.
    if (document.type_document == CreditNote)
        return QStringLiteral("l'avoir");
    if (document.type_document == DepositInvoice)
        return QStringLiteral("la facture d'acompte");
    return QStringLiteral("la facture");
}

QString lockedRefusal(const Document &document, LockedAction action)
{
    // Only an issued invoice, of any type, is locked. Drafts and quotes get an empty reason.
    if (!isInvoice(document) || document.emise != 1)
        return QString();
    // Avoir is masculine, so a credit note takes émis and il; the other kinds take émise and elle.
    const bool creditNote = document.type_document == CreditNote;
    QString kind = documentKindText(document);
    // "la facture" becomes "La facture" so that it can open the sentence.
    kind[0] = kind[0].toUpper();
    const QString issued
        = kind + (creditNote ? QStringLiteral(" est émis : ") : QStringLiteral(" est émise : "));
    switch (action) {
    case LockedAction::Modify:
        return issued
            + (creditNote ? QStringLiteral("il ne peut plus être modifié.")
                          : QStringLiteral("elle ne peut plus être modifiée."))
            + creditNoteAdvice;
    case LockedAction::Delete:
        return issued
            + (creditNote ? QStringLiteral("il ne peut pas être supprimé.")
                          : QStringLiteral("elle ne peut pas être supprimée."))
            + creditNoteAdvice;
    // EditLines leaves the switch and gets the shared lines message below. A full Modify reason
    // reads: "La facture est émise : elle ne peut plus être modifiée. Une erreur se corrige par un
    // avoir (bouton « Créer un avoir »)."
    case LockedAction::EditLines:
        break;
    }
    return issued + QStringLiteral("ses lignes ne peuvent plus être modifiées.") + creditNoteAdvice;
}

Outcome issueInvoice(Database &db, qint64 id, const Confirm &confirm)
{
    const Document document = readDocument(db, id);
    if (document.id == 0)
        return Outcome::refused(goneDocument);
    if (document.est_devis == 1)
        return Outcome::refused(QStringLiteral("Un devis ne s'émet pas : seule une facture est émise."));
    // An invoice already issued returns done at once, without asking again.
    if (document.emise == 1)
        return Outcome::done(id);
    if (!confirm(QStringLiteral("Émettre %1 n° %2 ? Une facture émise ne peut plus être modifiée ni "
                                "supprimée ; une erreur se corrige par un avoir.")
                     .arg(documentKindText(document), documentNumberText(db, document))))
        return Outcome::givenUp();
    Transaction transaction(db);
    // The question left time for another user to delete the document, so it is read again inside
    // the transaction.
    if (readDocument(db, id).id == 0)
        return Outcome::refused(goneDocument);
    markIssued(db, id);
    transaction.commit();
    return Outcome::done(id);
}

Outcome removeDocument(Database &db, qint64 id)
{
    Transaction transaction(db);
    const Document document = readDocument(db, id);
    if (document.id == 0)
        return Outcome::refused(goneDocument);
    // Issued invoices cannot be deleted; drafts and quotes go through.
    if (const QString refusal = lockedRefusal(document, LockedAction::Delete); !refusal.isEmpty())
        return Outcome::refused(refusal);
    deleteDocument(db, id);
    transaction.commit();
    return Outcome::done(id);
}

QString freeDocumentName(Database &db, const QString &base)
{
    QString name = base;
    // Tries base, then "base (2)", "base (3)" and so on. With "Avoir F1" and "Avoir F1 (2)" both
    // taken, it returns "Avoir F1 (3)".
    for (int k = 2; documentNameTaken(db, name); ++k)
        name = base + QStringLiteral(" (%1)").arg(k);
    return name;
}

Outcome duplicateDocument(Database &db, qint64 id, const QDate &today)
{
    Transaction transaction(db);
    Document copy = readDocument(db, id);
    if (copy.id == 0)
        return Outcome::refused(goneDocument);
    QString name = copy.nom + QStringLiteral(" (copie)");
    // Tries " (copie)", then " (copie 2)", " (copie 3)" and so on, keeping the first free name.
    for (int k = 2; documentNameTaken(db, name); ++k)
        name = copy.nom + QStringLiteral(" (copie %1)").arg(k);
    copy.nom = name;
    copy.date_ = sqlite_date(today);
    // The copy keeps a due date only when the original had one, recomputed from today.
    copy.date_echeance = copy.date_echeance.isEmpty() ? QString() : dueDateAfter(db, copy.entreprise, today);
    copy.date_livraison.clear();
    // A copy of an issued invoice starts as a draft, and a copied quote starts open.
    copy.emise = 0;
    copy.etat_devis = QuoteOpen;
    // A copy of a credit note or a deposit invoice still belongs to its
    // invoice or quote; a copy of an invoice is a sale of its own.
    if (copy.type_document == Ordinary)
        copy.origine = 0;
    // The copy takes the next number of its own series and the original's lines.
    const qint64 made = insertNumbered(db, copy, id);
    transaction.commit();
    return Outcome::done(made);
}

QStringList quoteStateCaptions()
{
    return { QStringLiteral("En cours"), QStringLiteral("Accepté"), QStringLiteral("Refusé"),
        QStringLiteral("Facturé") };
}

Outcome setQuoteState(Database &db, qint64 quoteId, int state)
{
    Transaction transaction(db);
    const Document quote = readDocument(db, quoteId);
    if (quote.id == 0)
        return Outcome::refused(goneDocument);
    if (quote.est_devis != 1)
        return Outcome::refused(QStringLiteral("Seul un devis est en cours, accepté, refusé ou facturé."));
    // Out-of-range states are clamped, not refused: a value below QuoteOpen is stored as
    // QuoteOpen, one above QuoteInvoiced as QuoteInvoiced.
    writeQuoteState(db, quoteId, std::clamp(state, int(QuoteOpen), int(QuoteInvoiced)));
    transaction.commit();
    return Outcome::done(quoteId);
}

Outcome createCreditNote(Database &db, qint64 invoiceId, const QDate &today)
{
    Transaction transaction(db);
    const Document invoice = readDocument(db, invoiceId);
    if (invoice.id == 0)
        return Outcome::refused(goneDocument);
    // A credit note is made only from an issued invoice other than a credit note; quotes and
    // drafts are refused.
    if (invoice.est_devis == 1 || invoice.type_document == CreditNote)
        return Outcome::refused(
            QStringLiteral("Un avoir annule tout ou partie d'une facture : choisissez la facture."));
    if (invoice.emise != 1)
        return Outcome::refused(
            QStringLiteral("Cette facture est un brouillon : elle se corrige ou se supprime, "
                           "sans avoir."));
    // The note copies the invoice, and insertNumbered gives it the invoice's lines and the next
    // free number of the series seriesOf picks for it.
    Document note = invoice;
    note.type_document = CreditNote;
    note.origine = invoice.id;
    note.emise = 0;
    note.nom = freeDocumentName(db, QStringLiteral("Avoir ") + invoice.nom);
    note.date_ = sqlite_date(today);
    // Nothing is due on a credit note: it is paid back or set against the
    // invoice.
    note.date_echeance.clear();
    // When the invoice has no delivery date, the note takes the invoice's date instead.
    note.date_livraison = invoice.date_livraison.isEmpty() ? invoice.date_ : invoice.date_livraison;
    const qint64 id = insertNumbered(db, note, invoiceId);
    transaction.commit();
    return Outcome::done(id);
}

QList<Document> depositInvoicesOf(Database &db, qint64 quoteId)
{
    return documentsMadeFrom(db, quoteId, DepositInvoice);
}

Outcome createDepositInvoice(Database &db, qint64 quoteId, const DepositShare &share, const QDate &today)
{
    Transaction transaction(db);
    const InvoiceRecord quote = readInvoiceRecord(db, quoteId);
    if (quote.document.id == 0)
        return Outcome::refused(goneDocument);
    if (quote.document.est_devis != 1)
        return Outcome::refused(QStringLiteral("Une facture d'acompte se fait sur un devis."));
    // A percentage must lie from 1 to 100. An amount is any positive number of cents.
    if (share.value <= 0 || (share.percentage && share.value > 100))
        return Outcome::refused(QStringLiteral("L'acompte doit être un pourcentage de 1 à 100 ou un montant "
                                               "supérieur à zéro."));
    const DocumentTotals &totals = quote.totals;
    // A quote with no VAT rates, or with a net total of zero or less, has nothing to take a
    // deposit on.
    if (totals.rates.empty() || totals.netCents <= 0)
        return Outcome::refused(
            QStringLiteral("Ce devis n'a pas de montant sur lequel demander un acompte."));
    std::vector<RateTotal> bases = totals.rates;
    if (!share.percentage) {
        // An amount becomes a single line at the rate with the largest base, and on a tie the
        // first such rate is kept. With bases of 80000 and 20000 cents, a deposit of 30000 cents
        // is one line at the first base's rate.
        const auto largest = std::max_element(bases.begin(), bases.end(),
            [](const RateTotal &a, const RateTotal &b) { return a.baseCents < b.baseCents; });
        bases = { RateTotal { largest->vatRate, share.value, 0 } };
    } else {
        for (RateTotal &rate : bases)
            rate.baseCents = (rate.baseCents * share.value + 50) / 100;
    }
    qint64 asked = 0;
    for (const RateTotal &rate : bases)
        asked += rate.baseCents;
    // With a net of 100000 cents and earlier deposits of 60000, 40000 are left. Asking for 50%
    // (50000) is then refused, and the reason shows both amounts.
    const qint64 left = totals.netCents - depositNet(db, quoteId);
    if (asked > left)
        return Outcome::refused(QStringLiteral("L'acompte (%1 HT) dépasse ce qui reste du devis après ses "
                                               "acomptes (%2 HT).")
                                    .arg(euroText(asked), euroText(left)));

    Document deposit = quote.document;
    deposit.est_devis = 0;
    deposit.type_document = DepositInvoice;
    deposit.origine = quoteId;
    deposit.emise = 0;
    deposit.etat_devis = QuoteOpen;
    deposit.nom = freeDocumentName(db, QStringLiteral("Acompte ") + quote.document.nom);
    deposit.date_ = sqlite_date(today);
    deposit.date_echeance = dueDateAfter(db, deposit.entreprise, today);
    deposit.date_livraison.clear();
    // The deposit copies the quote's header, but it gets its own dates and no notes.
    deposit.infos_complementaires.clear();
    // The deposit is inserted with 0 as the source, not the quote's id, and its own lines are
    // written below.
    const qint64 id = insertNumbered(db, deposit, 0);
    const QString quoteNumber = documentNumberText(db, quote.document);
    // Each base becomes one lump-sum line (unit LS) of quantity 1 at the base amount, with orders
    // from 1. The description cites the quote's number and its date as dd/MM/yyyy.
    int order = 0;
    for (const RateTotal &rate : bases) {
        Line line;
        line.facture_devis = id;
        line.description = QStringLiteral("Acompte sur le devis n° %1 du %2")
                               .arg(quoteNumber,
                                   QDate::fromString(quote.document.date_, Qt::ISODate)
                                       .toString(QStringLiteral("dd/MM/yyyy")));
        line.quantite_milliemes = 1000;
        line.quantite = 1;
        line.prix_unitaire = rate.baseCents;
        line.ordre = ++order;
        line.taux_tva = rate.vatRate;
        line.unite = QStringLiteral("LS");
        insertLine(db, line);
    }
    transaction.commit();
    return Outcome::done(id);
}
