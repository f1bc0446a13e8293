/*
 * Reads each of the company's documents with its client's name and its lines' figures in one
 * joined statement, then folds the rows back into one FollowUpDocument per document. The statement
 * orders rows by document id, so a document's rows arrive together: a new entry starts when the id
 * differs from the last one pushed, and each row's line goes to that last entry. The LEFT JOINs
 * keep documents that have no lines or whose client is gone.
 */
#include "storage/FollowUp.h"

#include "storage/Database.h"

std::vector<FollowUpDocument> readFollowUpDocuments(Database &db, qint64 entreprise)
{
    std::vector<FollowUpDocument> documents;
    // A separate count sizes the vector, because the joined statement gives one row per line and
    // so more rows than documents.
    documents.reserve(size_t(db.scalarInt(
        QStringLiteral("select COUNT (*) from facture_devis WHERE entreprise = :E"), { entreprise })));
    // One row per line, a document's lines together; a document without
    // lines has one row without line.
    ResultSet found = db.select(
        QStringLiteral(
            "SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.date_echeance, "
            "d.tva, d.deja_paye, l.id AS ligne, l.quantite_milliemes, l.prix_unitaire, l.taux_tva "
            "FROM facture_devis d LEFT JOIN client c ON c.id = d.client "
            "LEFT JOIN ligne_facture_devis l ON l.facture_devis = d.id "
            "WHERE d.entreprise = :E ORDER BY d.id"),
        { entreprise });
    while (found.next()) {
        const qint64 id = found.id(QStringLiteral("id"));
        // This grouping relies on ORDER BY d.id: without it, a document's rows could be split and
        // the document would appear as several entries.
        if (documents.empty() || documents.back().document.id != id) {
            FollowUpDocument read;
            Document &document = read.document;
            document.id = id;
            document.est_devis = found.integer(QStringLiteral("est_devis"));
            document.numero = found.integer(QStringLiteral("numero"));
            document.nom = found.text(QStringLiteral("nom"));
            document.date_ = found.text(QStringLiteral("date_"));
            document.date_echeance = found.text(QStringLiteral("date_echeance"));
            document.tva = found.integer(QStringLiteral("tva"));
            document.deja_paye = found.id(QStringLiteral("deja_paye"));
            document.entreprise = entreprise;
            read.clientName = found.text(QStringLiteral("client_nom"));
            documents.push_back(std::move(read));
        }
        // A document without lines gives a single row whose line id is read here as 0; its entry
        // keeps an empty line list.
        const qint64 line = found.id(QStringLiteral("ligne"));
        if (line == 0)
            continue;
        // Read as the row type of the lines reads them.
        Line figures;
        // Only the id, the document and the three amounts are set. Reference, description,
        // quantity, order, unit, VAT category and discount keep their initial values.
        figures.id = line;
        figures.facture_devis = id;
        figures.quantite_milliemes = found.id(QStringLiteral("quantite_milliemes"));
        figures.prix_unitaire = found.integer(QStringLiteral("prix_unitaire"));
        figures.taux_tva = found.integer(QStringLiteral("taux_tva"));
        documents.back().lines.push_back(std::move(figures));
    }
    return documents;
}
