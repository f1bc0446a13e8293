/*
 * Stores the platform's lifecycle statuses in statut_document and reads them back per document,
 * and finds an invoice by its number. recordDocumentStatus treats the flow name as the key that
 * keeps a status from being recorded twice.
 */
#include "storage/DocumentStatuses.h"

#include "storage/Database.h"

bool recordDocumentStatus(Database &db, const DocumentStatus &status)
{
    // A flow already present, whatever document it belongs to, makes the call return false without
    // inserting anything.
    if (db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM statut_document WHERE flux = :F"), { status.flux })
        > 0)
        return false;
    db.exec(QStringLiteral(
                "INSERT INTO statut_document (facture_devis, flux, code, date_, motif_code, motif, texte) "
                "VALUES (:D, :F, :C, :T, :R, :M, :X)"),
        { status.facture_devis, status.flux, status.code, status.date_, status.motif_code, status.motif,
            status.texte });
    return true;
}

QList<DocumentStatus> documentStatuses(Database &db, qint64 facture_devis)
{
    QList<DocumentStatus> statuses;
    // Ordered by date_ and then by id, so two statuses set at the same time come back in id order.
    ResultSet rows
        = db.select(QStringLiteral("SELECT id, flux, code, date_, motif_code, motif, texte "
                                   "FROM statut_document WHERE facture_devis = :D ORDER BY date_, id"),
            { facture_devis });
    while (rows.next()) {
        statuses.append(DocumentStatus { rows.id(QStringLiteral("id")), facture_devis,
            rows.text(QStringLiteral("flux")), rows.integer(QStringLiteral("code")),
            rows.text(QStringLiteral("date_")), rows.text(QStringLiteral("motif_code")),
            rows.text(QStringLiteral("motif")), rows.text(QStringLiteral("texte")) });
    }
    return statuses;
}

qint64 invoiceWithNumber(Database &db, qint64 entreprise, int numero)
{
    // est_devis = 0 leaves out quotes and rows whose est_devis is NULL. When several invoices
    // share the number, the lowest id wins, and scalarId gives 0 when none matches.
    return db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE entreprise = :E AND numero = :N "
                                      "AND est_devis = 0 ORDER BY id LIMIT 1"),
        { entreprise, numero });
}
