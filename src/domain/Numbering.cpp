#include "domain/Numbering.h"

#include "storage/Documents.h"
#include "storage/Transaction.h"

#include <limits>

int followingNumber(int counter)
{
    return counter < std::numeric_limits<int>::max() ? counter + 1 : counter;
}

void advanceCounter(Database &db, qint64 entreprise, Series series, int numero, int start)
{
    Transaction transaction(db);
    const bool stored = countersStored(db, entreprise);
    Counters counters = readCounters(db, entreprise);
    counters.entreprise = entreprise;
    int *counter = series == Series::Clients ? &counters.dernier_client
        : series == Series::Invoices         ? &counters.derniere_facture
                                             : &counters.dernier_devis;
    const bool onlyGrows = series != Series::Invoices;
    if (onlyGrows && numero <= *counter)
        return;
    if (!stored) {
        counters.dernier_client = start;
        counters.derniere_facture = start;
        counters.dernier_devis = start;
    }
    *counter = numero;
    if (stored)
        updateCounters(db, counters);
    else
        insertCounters(db, counters);
    transaction.commit();
}

void setCounters(Database &db, const Counters &counters)
{
    Transaction transaction(db);
    if (countersStored(db, counters.entreprise))
        updateCounters(db, counters);
    else
        insertCounters(db, counters);
    transaction.commit();
}

int nextFreeInvoiceNumber(Database &db, qint64 entreprise)
{
    return firstFreeInvoiceNumber(
        db, entreprise, followingNumber(readCounters(db, entreprise).derniere_facture));
}
