#include "storage/FollowUp.h"

#include "storage/Database.h"

DocumentTotals FollowUpRow::totals() const
{
    // A rate's base is already the sum of its rounded line amounts; as one
    // line of one unit it goes through the page's arithmetic unchanged.
    std::vector<AmountLine> lines;
    lines.reserve(bases.size());
    for (const RateTotal &base : bases)
        lines.push_back(AmountLine { 1000, base.baseCents, base.vatRate });
    return documentTotals(lines, vatApplies);
}

std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today)
{
    std::vector<FollowUpRow> rows;
    rows.reserve(size_t(db.scalarInt(
        QStringLiteral("select COUNT (*) from facture_devis WHERE entreprise = :E"), { entreprise })));
    // One row per document and VAT rate of its lines, a document's rows
    // together. Each line amount is rounded to the cent, halves away from
    // zero, before it is summed, as on the page.
    ResultSet found = db.select(
        QStringLiteral(
            "SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.date_echeance, "
            "d.tva, d.deja_paye, l.taux_tva, SUM(CASE WHEN l.quantite_milliemes * l.prix_unitaire < 0 "
            "THEN (l.quantite_milliemes * l.prix_unitaire - 500) / 1000 "
            "ELSE (l.quantite_milliemes * l.prix_unitaire + 500) / 1000 END) AS base "
            "FROM facture_devis d LEFT JOIN client c ON c.id = d.client "
            "LEFT JOIN ligne_facture_devis l ON l.facture_devis = d.id "
            "WHERE d.entreprise = :E GROUP BY d.id, l.taux_tva"),
        { entreprise });
    while (found.next()) {
        const qint64 id = found.value(QStringLiteral("id")).toLongLong();
        if (rows.empty() || rows.back().id != id) {
            FollowUpRow row;
            row.id = id;
            row.isQuote = found.integer(QStringLiteral("est_devis")) == 1;
            row.numero = found.integer(QStringLiteral("numero"));
            row.nom = found.text(QStringLiteral("nom"));
            row.client = found.text(QStringLiteral("client_nom"));
            row.date = QDate::fromString(found.text(QStringLiteral("date_")), Qt::ISODate);
            row.dueDate = QDate::fromString(found.text(QStringLiteral("date_echeance")), Qt::ISODate);
            row.vatApplies = found.integer(QStringLiteral("tva")) == 1;
            row.paidCents = found.integer(QStringLiteral("deja_paye"));
            rows.push_back(std::move(row));
        }
        const QVariant base = found.value(QStringLiteral("base"));
        if (!base.isNull()) {
            rows.back().bases.push_back(
                RateTotal { found.integer(QStringLiteral("taux_tva")), base.toLongLong(), 0 });
        }
    }
    for (FollowUpRow &row : rows) {
        const DocumentTotals totals = row.totals();
        row.netCents = totals.netCents;
        row.grossCents = totals.grossCents;
        row.status = paymentStatus(row.isQuote, row.grossCents, row.paidCents, row.date, row.dueDate, today);
    }
    return rows;
}
