#include "domain/ClientActions.h"

#include "domain/Identifiers.h"
#include "domain/Numbering.h"
#include "storage/Transaction.h"

Outcome identifiersAccepted(const Client &client, const Confirm &confirm)
{
    const QString number = compactIdentifier(client.tva_intracommunautaire);
    if (number.startsWith(QLatin1String("FR"))) {
        if (const QString problem = vatNumberProblem(number); !problem.isEmpty())
            return Outcome::refused(problem);
    }
    const QString sirenFault = sirenProblem(client.siren);
    if (!sirenFault.isEmpty() && !confirm(sirenFault + QStringLiteral("\r\nEnregistrer quand même ?")))
        return Outcome::givenUp();
    return Outcome::done();
}

Outcome addClient(Database &db, const Client &client, const Confirm &confirm)
{
    if (client.identifiant.isEmpty())
        return Outcome::refused(QStringLiteral("L'identifiant du client doit être rempli !"));
    if (clientIdentifiantTaken(db, client.identifiant))
        return Outcome::refused(QStringLiteral("Un client de cet identifiant existe déjà !"));
    if (client.nom.isEmpty() || client.adresse.isEmpty())
        return Outcome::refused(QStringLiteral("Le nom et l'adresse du client doivent être rempli"));
    if (const Outcome identifiers = identifiersAccepted(client, confirm); !identifiers.isDone())
        return identifiers;

    // The transaction starts after the question: none stays open while the
    // user thinks.
    Transaction transaction(db);
    const qint64 id = insertClient(db, client);
    advanceCounter(db, client.entreprise, Series::Clients, client.numero, 0);
    transaction.commit();
    return Outcome::done(id);
}

Outcome modifyClient(Database &db, const Client &client, const Confirm &confirm)
{
    // Keeping the client's own identifiant is allowed; any other client's,
    // whatever its company, is not.
    if (clientIdentifiantTakenByOther(db, client.identifiant, client.id))
        return Outcome::refused(QStringLiteral("Un client de cet identifiant existe déjà !"));
    if (const Outcome identifiers = identifiersAccepted(client, confirm); !identifiers.isDone())
        return identifiers;

    Transaction transaction(db);
    updateClient(db, client);
    advanceCounter(db, client.entreprise, Series::Clients, client.numero, 1);
    transaction.commit();
    return Outcome::done(client.id);
}
