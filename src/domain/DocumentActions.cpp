/*
 * Applies the rules for adding and changing documents and for turning a quote into an invoice.
 * Each action checks in a fixed order and returns the first French refusal. It then writes the
 * document and moves its series counter through advanceCounter, inside one Transaction. The
 * conversion asks its question before opening the transaction and then reads the quote again.
 * documentTextRefusal and mentionsRefusal are shared by the add and modify actions.
 * withoutValidity trims the quote's notes for the invoice.
 */
#include "domain/DocumentActions.h"

#include "domain/DocumentLifecycle.h"
#include "domain/Numbering.h"
#include "domain/TextLengths.h"
#include "storage/Companies.h"
#include "storage/Conversions.h"
#include "storage/Text.h"
#include "storage/Transaction.h"

#include <QRegularExpression>

namespace {
// Only the three free texts are measured, each with its column in facture_devis and the phrase
// that names it in the reason.
QString documentTextRefusal(const Document &document)
{
    return textLengthRefusal(QStringLiteral("facture_devis"),
        { { QStringLiteral("nom"), QStringLiteral("le nom"), document.nom },
            { QStringLiteral("mode_tva"), QStringLiteral("le mode TVA"), document.mode_tva },
            { QStringLiteral("infos_complementaires"), QStringLiteral("les informations complémentaires"),
                document.infos_complementaires } });
}

// The quote's additional information without the lines that say how long
// it is valid, which an invoice must not repeat.
QString withoutValidity(const QString &infos)
{
    // The pattern is static, so it is compiled once. It splits on CRLF, CR or LF, so notes typed
    // with any line break come apart the same way.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList kept;
    for (const QString &line : infos.split(lineBreak)) {
        // A line goes when it contains valable or validité in any case: "Offre valable 30 jours"
        // is dropped, "Livraison sous 15 jours" is kept.
        if (!line.contains(QStringLiteral("valable"), Qt::CaseInsensitive)
            && !line.contains(QStringLiteral("validité"), Qt::CaseInsensitive))
            kept << line;
    }
    // The kept lines are rejoined with CRLF, whatever break they had before.
    return trimmed(kept.join(QStringLiteral("\r\n")));
}
} // namespace

Outcome addDocument(Database &db, const Document &document, bool clientChosen)
{
    const bool quote = document.est_devis == 1;
    // These checks need no database, so they run before the transaction opens.
    if (document.nom.isEmpty() || document.mode_tva.isEmpty() || !clientChosen)
        return Outcome::refused(QStringLiteral("Tous les champs sont obligatoires !"));
    // The name and number checks run inside the same transaction as the insert.
    Transaction transaction(db);
    if (documentNameTaken(db, document.nom))
        return Outcome::refused(QStringLiteral("Une facture ou un devis de ce nom existe déjà !"));
    const Counters counters = readCounters(db, document.entreprise);
    const Series series = seriesOf(document, counters);
    // Quotes skip this check. For an invoice, the number is looked up among the company's
    // documents with the mask that seriesTypeMask gives for its series. The id passed is 0, since
    // the new document has none to exclude.
    if (!quote
        && invoiceNumberTaken(db, document.entreprise, document.numero, 0, seriesTypeMask(series, counters)))
        return Outcome::refused(QStringLiteral("Une facture porte déjà ce numéro !"));
    if (const QString refusal = mentionsRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const QString refusal = documentTextRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);

    const qint64 id = insertDocument(db, document);
    advanceCounter(db, document.entreprise, series, document.numero, 0);
    transaction.commit();
    return Outcome::done(id);
}

Outcome modifyDocument(Database &db, const Document &document)
{
    Transaction transaction(db);
    // The stored copy, not the one passed in, decides the type, company and series. A changed
    // est_devis or entreprise in document therefore cannot move the document to another series or
    // counter.
    const Document stored = readDocument(db, document.id);
    if (stored.id == 0)
        return Outcome::refused(goneDocument);
    // An issued invoice is refused before any other check, so its locked reason wins over a name
    // clash.
    if (const QString refusal = lockedRefusal(stored, LockedAction::Modify); !refusal.isEmpty())
        return Outcome::refused(refusal);
    const bool quote = stored.est_devis == 1;
    const Counters counters = readCounters(db, stored.entreprise);
    const Series series = seriesOf(stored, counters);
    // The document's own id is excluded, so keeping its own name passes.
    if (documentNameTakenByOther(db, document.nom, document.id))
        return Outcome::refused(quote ? QStringLiteral("Un devis du même nom existe déjà !")
                                      : QStringLiteral("Une facture du même nom existe déjà !"));
    if (document.nom.isEmpty() || document.mode_tva.isEmpty())
        return Outcome::refused(QStringLiteral("Le nom et le mode TVA sont obligatoires !"));
    // Only a changed number is checked, and the document itself is excluded from the search.
    if (!quote && document.numero != stored.numero
        && invoiceNumberTaken(
            db, stored.entreprise, document.numero, stored.id, seriesTypeMask(series, counters)))
        return Outcome::refused(QStringLiteral("Une facture porte déjà ce numéro !"));
    if (const QString refusal = mentionsRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const QString refusal = documentTextRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);

    updateDocument(db, document);
    advanceCounter(db, stored.entreprise, series, document.numero, 1);
    transaction.commit();
    // The message depends on the stored type, not on the one passed in.
    return Outcome::done(
        stored.id, quote ? QStringLiteral("Devis modifié !") : QStringLiteral("Facture modifiée !"));
}

// Taken is tested before empty. The length check runs last, on the name alone, against the same
// facture_devis column as documentTextRefusal.
QString invoiceNameRefusal(Database &db, const QString &nom)
{
    if (documentNameTaken(db, nom))
        return QStringLiteral(
            "Une facture ou un devis de ce nom existe déjà !\rVeuillez choisir un autre nom !");
    if (nom.isEmpty())
        return QStringLiteral("Veuillez préciser un nom pour la facture !");
    return textLengthRefusal(
        QStringLiteral("facture_devis"), { { QStringLiteral("nom"), QStringLiteral("le nom"), nom } });
}

Outcome convertQuoteToInvoice(
    Database &db, qint64 quoteId, const QString &nom, const QDate &today, const Confirm &confirm)
{
    // The name is checked before the quote is even read, and outside the transaction.
    if (const QString refusal = invoiceNameRefusal(db, nom); !refusal.isEmpty())
        return Outcome::refused(refusal);
    const Document quote = readDocument(db, quoteId);
    if (quote.id == 0)
        return Outcome::refused(goneDocument);
    // Only ordinary invoices made from the quote count as earlier invoicing; its deposit invoices
    // do not raise the question. The number shown is that of the last invoice documentsMadeFrom
    // returns.
    const QList<Document> invoices = documentsMadeFrom(db, quoteId, Ordinary);
    if (!invoices.isEmpty()
        && !confirm(QStringLiteral("Ce devis a déjà été facturé (facture n° %1). Créer une autre facture ?")
                        .arg(documentNumberText(db, invoices.last()))))
        return Outcome::givenUp();

    Transaction transaction(db);
    // No transaction was open during the question, so the quote is read again here. A quote
    // deleted meanwhile is refused before anything is written.
    if (readDocument(db, quoteId).id == 0)
        return Outcome::refused(goneDocument);
    // The invoice starts as a full copy of the quote, so the client, the VAT mode and the other
    // fields carry over. The fields below reset what a new invoice must not inherit.
    Document invoice = quote;
    invoice.nom = nom;
    invoice.est_devis = 0;
    invoice.type_document = Ordinary;
    invoice.origine = quoteId;
    invoice.emise = 0;
    invoice.etat_devis = QuoteOpen;
    // The invoice is made today: its date, its due date after the company's
    // delay, and none of the quote's validity.
    invoice.date_ = sqlite_date(today);
    // With a company delay of 30, the due date is 30 days after today.
    invoice.date_echeance = sqlite_date(today.addDays(readCompany(db, quote.entreprise).delai_paiement));
    invoice.infos_complementaires = withoutValidity(quote.infos_complementaires);
    // Invoices follow one unbroken sequence: the new one takes the next free
    // number, never the quote's.
    invoice.numero = nextFreeInvoiceNumber(db, quote.entreprise);
    // The quote's lines are copied into the new invoice by passing quoteId.
    const qint64 id = insertDocumentWithLines(db, invoice, quoteId);
    advanceCounter(db, quote.entreprise, Series::Invoices, invoice.numero, 0);
    // The quote is marked invoiced in the same transaction that creates the invoice.
    writeQuoteState(db, quoteId, QuoteInvoiced);
    transaction.commit();
    return Outcome::done(id);
}

// Returns the first problem only. An empty due date is never compared, so a document without one
// passes the first test.
QString mentionsRefusal(const Document &document)
{
    // Dates are stored as yyyy-mm-dd, whose text order is the calendar's.
    if (!document.date_echeance.isEmpty() && document.date_echeance < document.date_)
        return QStringLiteral("La date d'échéance ne peut pas précéder la date du document !");
    // tva_debits set on a document whose nature is the first entry of documentNatures is refused.
    if (document.tva_debits == 1 && document.nature == QLatin1String(documentNatures[0]))
        return QStringLiteral(
            "L'option pour la TVA sur les débits ne vaut que pour les prestations de services !");
    return QString();
}
