/*
 * Copies catalogue articles into an existing document as new lines, inside one transaction. The
 * document is first checked to still exist. Line orders continue from the document's last order,
 * so the new lines follow its existing ones in the order the articles are given.
 */
#include "domain/CatalogueLines.h"

#include "domain/DocumentActions.h"
#include "storage/Documents.h"
#include "storage/Lines.h"
#include "storage/Transaction.h"

Outcome addArticleLines(Database &db, qint64 documentId, const QList<Article> &articles)
{
    Transaction transaction(db);
    if (readDocument(db, documentId).id == 0)
        return Outcome::refused(goneDocument);
    // With a last order of 5 and two articles, the new lines take orders 6 and 7. An empty list
    // inserts nothing but still commits.
    int ordre = lastLineOrder(db, documentId);
    for (const Article &article : articles) {
        Line line;
        line.facture_devis = documentId;
        line.reference = article.reference;
        line.description = article.description;
        // The quantity is held twice, in thousandths and as a whole number, so 1000 thousandths
        // matches the quantity of 1.
        line.quantite_milliemes = 1000;
        line.quantite = 1;
        line.prix_unitaire = article.prix_unitaire;
        line.ordre = ++ordre;
        line.taux_tva = article.taux_tva;
        line.unite = article.unite;
        insertLine(db, line);
    }
    transaction.commit();
    return Outcome::done();
}
