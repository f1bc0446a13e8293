#include "domain/FollowUp.h"

#include "storage/FollowUp.h"

std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today)
{
    const std::vector<FollowUpDocument> documents = readFollowUpDocuments(db, entreprise);
    std::vector<FollowUpRow> rows;
    rows.reserve(documents.size());
    std::vector<AmountLine> amounts;
    for (const FollowUpDocument &read : documents) {
        const Document &document = read.document;
        FollowUpRow row;
        row.id = document.id;
        row.isQuote = document.est_devis == 1;
        row.numero = document.numero;
        row.nom = document.nom;
        row.client = read.clientName;
        row.date = QDate::fromString(document.date_, Qt::ISODate);
        row.dueDate = QDate::fromString(document.date_echeance, Qt::ISODate);
        row.vatApplies = document.tva == 1;
        row.paidCents = document.deja_paye;
        amounts.clear();
        for (const Line &line : read.lines)
            amounts.push_back(AmountLine { line.quantite_milliemes, line.prix_unitaire, line.taux_tva });
        row.totals = documentTotals(amounts, row.vatApplies);
        row.status
            = paymentStatus(row.isQuote, row.totals.grossCents, row.paidCents, row.date, row.dueDate, today);
        rows.push_back(std::move(row));
    }
    return rows;
}
