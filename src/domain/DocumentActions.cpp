#include "domain/DocumentActions.h"

#include "domain/Numbering.h"
#include "domain/TextLengths.h"
#include "storage/Transaction.h"

namespace {
QString documentTextRefusal(const Document &document)
{
    return textLengthRefusal(QStringLiteral("facture_devis"),
        { { QStringLiteral("nom"), QStringLiteral("le nom"), document.nom },
            { QStringLiteral("mode_tva"), QStringLiteral("le mode TVA"), document.mode_tva },
            { QStringLiteral("infos_complementaires"), QStringLiteral("les informations complémentaires"),
                document.infos_complementaires } });
}
} // namespace

Outcome addDocument(Database &db, const Document &document, bool clientChosen)
{
    const bool quote = document.est_devis == 1;
    if (document.nom.isEmpty() || document.mode_tva.isEmpty() || !clientChosen)
        return Outcome::refused(QStringLiteral("Tous les champs sont obligatoires !"));
    Transaction transaction(db);
    if (documentNameTaken(db, document.nom))
        return Outcome::refused(QStringLiteral("Une facture ou un devis de ce nom existe déjà !"));
    if (!quote && invoiceNumberTaken(db, document.entreprise, document.numero))
        return Outcome::refused(QStringLiteral("Une facture porte déjà ce numéro !"));
    if (const QString refusal = mentionsRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const QString refusal = documentTextRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);

    const qint64 id = insertDocument(db, document);
    advanceCounter(db, document.entreprise, quote ? Series::Quotes : Series::Invoices, document.numero, 0);
    transaction.commit();
    return Outcome::done(id);
}

Outcome modifyDocument(Database &db, const Document &document)
{
    Transaction transaction(db);
    const Document stored = readDocument(db, document.id);
    if (stored.id == 0)
        return Outcome::refused(goneDocument);
    const bool quote = stored.est_devis == 1;
    if (documentNameTakenByOther(db, document.nom, document.id))
        return Outcome::refused(quote ? QStringLiteral("Un devis du même nom existe déjà !")
                                      : QStringLiteral("Une facture du même nom existe déjà !"));
    if (document.nom.isEmpty() || document.mode_tva.isEmpty())
        return Outcome::refused(QStringLiteral("Le nom et le mode TVA sont obligatoires !"));
    if (!quote && document.numero != stored.numero
        && invoiceNumberTaken(db, stored.entreprise, document.numero, stored.id))
        return Outcome::refused(QStringLiteral("Une facture porte déjà ce numéro !"));
    if (const QString refusal = mentionsRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const QString refusal = documentTextRefusal(document); !refusal.isEmpty())
        return Outcome::refused(refusal);

    updateDocument(db, document);
    advanceCounter(db, stored.entreprise, quote ? Series::Quotes : Series::Invoices, document.numero, 1);
    transaction.commit();
    return Outcome::done(
        stored.id, quote ? QStringLiteral("Devis modifié !") : QStringLiteral("Facture modifiée !"));
}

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

Outcome convertQuoteToInvoice(Database &db, qint64 quoteId, const QString &nom)
{
    Transaction transaction(db);
    if (const QString refusal = invoiceNameRefusal(db, nom); !refusal.isEmpty())
        return Outcome::refused(refusal);
    const Document quote = readDocument(db, quoteId);
    if (quote.id == 0)
        return Outcome::refused(goneDocument);
    // Invoices follow one unbroken sequence: the new one takes the next free
    // number, never the quote's.
    const int numero = nextFreeInvoiceNumber(db, quote.entreprise);
    const qint64 id = convertQuote(db, quoteId, quote, nom, numero);
    advanceCounter(db, quote.entreprise, Series::Invoices, numero, 0);
    transaction.commit();
    return Outcome::done(id);
}

QString mentionsRefusal(const Document &document)
{
    // Dates are stored as yyyy-mm-dd, whose text order is the calendar's.
    if (!document.date_echeance.isEmpty() && document.date_echeance < document.date_)
        return QStringLiteral("La date d'échéance ne peut pas précéder la date du document !");
    if (document.tva_debits == 1 && document.nature == QLatin1String(documentNatures[0]))
        return QStringLiteral(
            "L'option pour la TVA sur les débits ne vaut que pour les prestations de services !");
    return QString();
}
