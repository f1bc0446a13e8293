/*
 * Tells whether a document is an invoice already issued.
 */
#include "domain/IssuedCheck.h"

#include "storage/Documents.h"

bool isIssuedInvoice(const Document &document)
{
    return document.est_devis != 1 && document.emise == 1;
}
