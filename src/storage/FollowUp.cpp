#include "storage/FollowUp.h"

#include "storage/Database.h"

#include <algorithm>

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
    // One row per line, a document's lines together; a document without
    // lines has one row without line. The amounts are left to the invoice
    // arithmetic, which the page uses too: SQL would turn to floating point
    // on the largest products.
    ResultSet found = db.select(
        QStringLiteral(
            "SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.date_echeance, "
            "d.tva, d.deja_paye, l.id AS ligne, l.quantite_milliemes, l.prix_unitaire, l.taux_tva "
            "FROM facture_devis d LEFT JOIN client c ON c.id = d.client "
            "LEFT JOIN ligne_facture_devis l ON l.facture_devis = d.id "
            "WHERE d.entreprise = :E ORDER BY d.id"),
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
            row.paidCents = found.id(QStringLiteral("deja_paye"));
            rows.push_back(std::move(row));
        }
        if (found.id(QStringLiteral("ligne")) == 0)
            continue;
        // Read as the line editor and the page read a line.
        const int rate = found.integer(QStringLiteral("taux_tva"));
        const qint64 amount = lineAmount(
            found.id(QStringLiteral("quantite_milliemes")), found.integer(QStringLiteral("prix_unitaire")));
        std::vector<RateTotal> &bases = rows.back().bases;
        auto base = std::find_if(
            bases.begin(), bases.end(), [rate](const RateTotal &total) { return total.vatRate == rate; });
        if (base == bases.end())
            bases.push_back(RateTotal { rate, amount, 0 });
        else
            base->baseCents += amount;
    }
    for (FollowUpRow &row : rows) {
        std::sort(row.bases.begin(), row.bases.end(),
            [](const RateTotal &a, const RateTotal &b) { return a.vatRate < b.vatRate; });
        const DocumentTotals totals = row.totals();
        row.netCents = totals.netCents;
        row.grossCents = totals.grossCents;
        row.status = paymentStatus(row.isQuote, row.grossCents, row.paidCents, row.date, row.dueDate, today);
    }
    return rows;
}
