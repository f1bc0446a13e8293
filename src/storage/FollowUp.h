#pragma once

#include "storage/Documents.h"
#include "storage/Lines.h"

#include <vector>

class Database;

// A document as the follow-up of payments reads it: of its row the id, type,
// number, name, dates, VAT flag and paid amount; its client's name (empty
// when the client is gone); of its lines the quantity, unit price and VAT
// rate, what its amounts are computed from.
struct FollowUpDocument {
    Document document;
    QString clientName;
    std::vector<Line> lines;
};

// Every document of the company, read by one statement, in no particular
// order.
std::vector<FollowUpDocument> readFollowUpDocuments(Database &db, qint64 entreprise);
