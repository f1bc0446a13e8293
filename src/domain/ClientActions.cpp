/*
 * Validates and stores clients. addClient and modifyClient run their checks in a fixed order and
 * return the first refusal. Only after that do they open a transaction that writes the client and
 * moves the client counter to its number. identifiersAccepted is shared by both actions: it
 * refuses a faulty VAT number outright, but lets the user keep a faulty SIREN after a confirm
 * question, and a no gives up the whole action. clientTextRefusal hands every text field, with its
 * column and French label, to the shared length check.
 */
#include "domain/ClientActions.h"

#include "domain/Countries.h"
#include "domain/Identifiers.h"
#include "domain/Numbering.h"
#include "domain/TextLengths.h"
#include "storage/Transaction.h"

Outcome identifiersAccepted(const Client &client, const Confirm &confirm)
{
    // An FR number gets the full French check whatever the client's country. Any other number,
    // including an empty one, goes to the country check, which passes an empty number or a country
    // outside the Union.
    const QString number = compactIdentifier(client.tva_intracommunautaire);
    if (number.startsWith(QLatin1String("FR"))) {
        if (const QString problem = vatNumberProblem(number); !problem.isEmpty())
            return Outcome::refused(problem);
    } else if (const QString problem = clientVatNumberProblem(number, client.pays); !problem.isEmpty()) {
        // A client of another member state gives a number of its country's form.
        return Outcome::refused(problem);
    }
    const QString sirenFault = sirenProblem(client.siren);
    // A SIREN fault is a question, not a refusal. A yes carries on to done; a no returns givenUp,
    // so the caller writes nothing.
    if (!sirenFault.isEmpty() && !confirm(sirenFault + QStringLiteral("\r\nEnregistrer quand même ?")))
        return Outcome::givenUp();
    return Outcome::done();
}

namespace {
// Each entry gives a column of the client record, the phrase that names it in the French reason,
// and the value to measure.
QString clientTextRefusal(const Client &client)
{
    return textLengthRefusal(QStringLiteral("client"),
        { { QStringLiteral("identifiant"), QStringLiteral("l'identifiant"), client.identifiant },
            { QStringLiteral("nom"), QStringLiteral("le nom"), client.nom },
            { QStringLiteral("adresse"), QStringLiteral("l'adresse"), client.adresse },
            { QStringLiteral("siren"), QStringLiteral("le SIREN"), client.siren },
            { QStringLiteral("tva_intracommunautaire"), QStringLiteral("le numéro de TVA intracommunautaire"),
                client.tva_intracommunautaire },
            { QStringLiteral("adresse_livraison"), QStringLiteral("l'adresse de livraison"),
                client.adresse_livraison },
            { QStringLiteral("email"), QStringLiteral("l'adresse électronique"), client.email } });
}
} // namespace

Outcome addClient(Database &db, const Client &client, const Confirm &confirm)
{
    // The identifiant checks come before the name and address check, so a missing or taken
    // identifiant is the reason reported even when the rest is empty too.
    if (client.identifiant.isEmpty())
        return Outcome::refused(QStringLiteral("L'identifiant du client doit être rempli !"));
    if (clientIdentifiantTaken(db, client.identifiant))
        return Outcome::refused(QStringLiteral("Un client de cet identifiant existe déjà !"));
    if (client.nom.isEmpty() || client.adresse.isEmpty())
        return Outcome::refused(QStringLiteral("Le nom et l'adresse du client doivent être rempli"));
    if (const QString refusal = clientTextRefusal(client); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const Outcome identifiers = identifiersAccepted(client, confirm); !identifiers.isDone())
        return identifiers;

    // The transaction starts after the question: none stays open while the
    // user thinks.
    Transaction transaction(db);
    const qint64 id = insertClient(db, client);
    // The counter is moved in the same transaction as the insert, so both are committed together.
    // The last argument is 0 here and 1 in modifyClient.
    advanceCounter(db, client.entreprise, Series::Clients, client.numero, 0);
    transaction.commit();
    return Outcome::done(id);
}

// Unlike addClient, this does not refuse an empty identifiant, name or address.
Outcome modifyClient(Database &db, const Client &client, const Confirm &confirm)
{
    // Keeping the client's own identifiant is allowed; any other client's,
    // whatever its company, is not.
    if (clientIdentifiantTakenByOther(db, client.identifiant, client.id))
        return Outcome::refused(QStringLiteral("Un client de cet identifiant existe déjà !"));
    if (const QString refusal = clientTextRefusal(client); !refusal.isEmpty())
        return Outcome::refused(refusal);
    if (const Outcome identifiers = identifiersAccepted(client, confirm); !identifiers.isDone())
        return identifiers;

    // The transaction opens only after identifiersAccepted, which may wait on a question to the
    // user.
    Transaction transaction(db);
    updateClient(db, client);
    advanceCounter(db, client.entreprise, Series::Clients, client.numero, 1);
    transaction.commit();
    return Outcome::done(client.id);
}
