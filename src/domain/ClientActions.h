#pragma once

#include "domain/Outcome.h"
#include "storage/Clients.h"

class Database;

// The rules by which clients are added and changed. Identifiants are unique
// over every company. Each action writes the client with the client counter
// in one transaction; the counter only grows.

// Adds the client to its company (client.entreprise). Refused, in this order,
// when the identifiant is missing, when any client has it, when the name or
// the address is missing, when a text is longer than its field takes
// (TextLengths.h), or when its identifiers do not pass identifiersAccepted.
// Done with the new id.
Outcome addClient(Database &db, const Client &client, const Confirm &confirm);

// Writes the client client.id (all but its company, which names the counters
// to move). Refused when another client has its identifiant, when a text is
// too long, or when its identifiers do not pass identifiersAccepted.
Outcome modifyClient(Database &db, const Client &client, const Confirm &confirm);

// A French VAT number with a fault is refused; a client abroad has a number
// of its own country's form. A SIREN with a fault is saved only when the user
// says so to the question.
Outcome identifiersAccepted(const Client &client, const Confirm &confirm);
