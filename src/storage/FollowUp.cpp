#include "storage/FollowUp.h"

#include "storage/Database.h"

DocumentTotals FollowUpRow::totals() const
{
    // Every line of a document carries the standard rate, so the document's
    // net amount stands for its lines.
    return documentTotals({ AmountLine { 1000, netCents, defaultVatRate } }, vatApplies);
}

std::vector<FollowUpRow> readFollowUp(Database &db, qint64 entreprise, const QDate &today)
{
    std::vector<FollowUpRow> rows;
    rows.reserve(size_t(db.scalarInt(
        QStringLiteral("select COUNT (*) from facture_devis WHERE entreprise = :E"), { entreprise })));
    ResultSet found = db.select(
        QStringLiteral("SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.tva, "
                       "d.deja_paye, (SELECT TOTAL(l.quantite * l.prix_unitaire) FROM ligne_facture_devis l "
                       "WHERE l.facture_devis = d.id) AS net "
                       "FROM facture_devis d LEFT JOIN client c ON c.id = d.client WHERE d.entreprise = :E"),
        { entreprise });
    while (found.next()) {
        FollowUpRow row;
        row.id = found.value(QStringLiteral("id")).toLongLong();
        row.isQuote = found.integer(QStringLiteral("est_devis")) == 1;
        row.numero = found.integer(QStringLiteral("numero"));
        row.nom = found.text(QStringLiteral("nom"));
        row.client = found.text(QStringLiteral("client_nom"));
        row.date = QDate::fromString(found.text(QStringLiteral("date_")), Qt::ISODate);
        row.vatApplies = found.integer(QStringLiteral("tva")) == 1;
        row.netCents = qint64(found.value(QStringLiteral("net")).toDouble());
        row.grossCents = row.totals().grossCents;
        row.paidCents = found.integer(QStringLiteral("deja_paye"));
        row.status = paymentStatus(row.isQuote, row.grossCents, row.paidCents, row.date, QDate(), today);
        rows.push_back(std::move(row));
    }
    return rows;
}
