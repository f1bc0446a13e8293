/*
 * Reads and writes documents, quotes and invoices alike, as rows of facture_devis through one
 * TableColumns mapping, with hand-written queries for counts, name checks and invoice numbering.
 * Writes that touch several tables, such as the paid amount, lines and outbox entries, each run
 * inside one Transaction that is committed after its last step. Every invoice-number query shares
 * one filter: the row is not a quote, and the bit of its type_document is set in the caller's
 * mask.
 */
#include "storage/Documents.h"

#include "storage/Database.h"
#include "storage/Lines.h"
#include "storage/Outbox.h"
#include "storage/Payments.h"
#include "storage/StoredText.h"
#include "storage/TableColumns.h"
#include "storage/Transaction.h"

#include <QDate>

namespace {
const TableColumns<Document> &documents()
{
    // A function-local static builds the mapping once, on first use. id is the key column, and
    // each pair ties a column name to the Document field it fills.
    static const TableColumns<Document> table("facture_devis", &Document::id,
        { { "nom", &Document::nom }, { "est_devis", &Document::est_devis },
            { "mode_tva", &Document::mode_tva }, { "tva", &Document::tva }, { "numero", &Document::numero },
            { "date_", &Document::date_ }, { "client", &Document::client },
            { "infos_complementaires", &Document::infos_complementaires },
            { "entreprise", &Document::entreprise }, { "deja_paye", &Document::deja_paye },
            { "date_echeance", &Document::date_echeance }, { "date_livraison", &Document::date_livraison },
            { "nature", &Document::nature }, { "tva_debits", &Document::tva_debits },
            { "emise", &Document::emise }, { "type_document", &Document::type_document },
            { "origine", &Document::origine }, { "etat_devis", &Document::etat_devis },
            { "remise_pourcent", &Document::remise_pourcent },
            { "remise_montant", &Document::remise_montant }, { "remise_motif", &Document::remise_motif } });
    return table;
}

// A document's name as it is stored, and looked up.
QString nameOf(const QString &nom)
{
    // Names pass through storedText for this column, so a lookup compares against the same cleaned
    // form that was written.
    return storedText(QStringLiteral("facture_devis"), QStringLiteral("nom"), nom);
}
} // namespace

int countDocuments(Database &db, qint64 entreprise)
{
    return db.scalarInt(
        QStringLiteral("select COUNT (*) from facture_devis WHERE entreprise = :E"), { entreprise });
}

QList<NamedRow> documentList(Database &db, qint64 entreprise)
{
    return db.namedRows(
        QStringLiteral(
            "SELECT id, nom FROM facture_devis WHERE entreprise = :E ORDER BY nom COLLATE francais"),
        { entreprise });
}

// The pattern goes to LIKE as given, so the caller supplies any % or _ wildcards. Unlike
// documentList, it is not limited to one company.
QList<NamedRow> searchDocuments(Database &db, const QString &pattern)
{
    return db.namedRows(
        QStringLiteral("SELECT id, nom FROM facture_devis WHERE nom LIKE :P ORDER BY nom COLLATE francais"),
        { pattern });
}

Document readDocument(Database &db, qint64 id)
{
    return documents().first(db, QStringLiteral("WHERE id = :I"), { id });
}

Document readFirstDocument(Database &db, qint64 entreprise)
{
    return documents().first(
        db, QStringLiteral("WHERE entreprise = :E ORDER BY nom COLLATE francais LIMIT 1"), { entreprise });
}

QList<Document> readCompanyDocumentHeads(Database &db, qint64 entreprise)
{
    QList<Document> heads;
    // As in update and insert, the list names the columns left out, so these heads keep those
    // fields at their defaults while being cheaper to read.
    documents().each(db, QStringLiteral("WHERE entreprise = :E ORDER BY id"), { entreprise },
        { QStringLiteral("mode_tva"), QStringLiteral("infos_complementaires"),
            QStringLiteral("date_livraison"), QStringLiteral("nature"), QStringLiteral("tva_debits"),
            QStringLiteral("remise_motif") },
        [&heads](Document &&head) { heads.append(std::move(head)); });
    return heads;
}

bool documentNameTaken(Database &db, const QString &nom)
{
    return db.scalarInt(
               QStringLiteral("select COUNT (*)  from facture_devis WHERE nom = :N"), { nameOf(nom) })
        > 0;
}

// exceptId lets a document being edited keep its own name while still clashing with every other
// document.
bool documentNameTakenByOther(Database &db, const QString &nom, qint64 exceptId)
{
    return db.scalarInt(QStringLiteral("select COUNT (*)  from facture_devis WHERE nom = :N AND id <> :I"),
               { nameOf(nom), exceptId })
        > 0;
}

bool invoiceNumberTaken(Database &db, qint64 entreprise, int numero, qint64 exceptId, int typeMask)
{
    // type_document t, with NULL read as 0, is counted when bit t of the mask is set: mask 5 (bits
    // 0 and 2) matches types 0 and 2 but not 1. IFNULL keeps rows whose est_devis is NULL.
    return db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM facture_devis WHERE entreprise = :E AND "
                                       "numero = :N AND IFNULL(est_devis, 0) <> 1 AND id <> :I AND "
                                       "((1 << IFNULL(type_document, 0)) & :M) <> 0"),
               { entreprise, numero, exceptId, typeMask })
        > 0;
}

// Example: from 5 with 5, 6 and 8 taken, the candidates are 5, 6, 7 and 9; 5 and 6 are taken, so 7
// comes back. When nothing at or above `from` is taken, `from` itself comes back.
int firstFreeInvoiceNumber(Database &db, qint64 entreprise, int from, int typeMask)
{
    // Either `from` itself or a number just after a taken one: the smallest
    // of those that is free.
    return db.scalarInt(
        QStringLiteral("WITH pris(n) AS (SELECT numero FROM facture_devis WHERE entreprise = :E AND "
                       "IFNULL(est_devis, 0) <> 1 AND numero >= :F AND "
                       "((1 << IFNULL(type_document, 0)) & :M) <> 0) "
                       "SELECT MIN(c) FROM (SELECT :F AS c UNION ALL SELECT n + 1 FROM pris) "
                       "WHERE c NOT IN (SELECT n FROM pris)"),
        { entreprise, from, typeMask });
}

Document highestIssuedInvoice(Database &db, qint64 entreprise, int typeMask)
{
    // Ordered by numero, not id, so this is the issued invoice (emise = 1) with the highest number
    // among the masked types.
    return documents().first(db,
        QStringLiteral("WHERE entreprise = :E AND IFNULL(est_devis, 0) <> 1 AND emise = 1 AND "
                       "((1 << IFNULL(type_document, 0)) & :M) <> 0 ORDER BY numero DESC LIMIT 1"),
        { entreprise, typeMask });
}

qint64 insertDocument(Database &db, const Document &document)
{
    Transaction transaction(db);
    documents().insert(db, document);
    // This SELECT yields one row per table row, and the scalar keeps the first; it works because
    // the row just inserted guarantees at least one.
    const qint64 id = db.scalarId(QStringLiteral("SELECT last_insert_rowid() FROM facture_devis"));
    // The amount already paid is settled under the new id and dated with the document's own date.
    settlePaidAmount(db, id, document.deja_paye, document.date_);
    transaction.commit();
    return id;
}

void updateDocument(Database &db, const Document &document)
{
    Transaction transaction(db);
    // The listed columns are not rewritten by an edit, so type, company, issue state, origin and
    // quote state keep their stored values.
    documents().update(db, document,
        { QStringLiteral("est_devis"), QStringLiteral("entreprise"), QStringLiteral("emise"),
            QStringLiteral("type_document"), QStringLiteral("origine"), QStringLiteral("etat_devis") },
        QStringLiteral("WHERE id = :cle"), { document.id });
    // An id of 0 names no stored row, so nothing is settled for it. Unlike insertDocument, the
    // payment is dated today.
    if (document.id != 0)
        settlePaidAmount(db, document.id, document.deja_paye, QDate::currentDate().toString(Qt::ISODate));
    transaction.commit();
}

void deleteDocument(Database &db, qint64 id)
{
    Transaction transaction(db);
    // Lines and payments go before the document row, so no child row is left pointing at an id
    // that no longer exists.
    db.exec(QStringLiteral("DELETE FROM ligne_facture_devis WHERE facture_devis = :I"), { id });
    db.exec(QStringLiteral("DELETE FROM paiement WHERE facture_devis = :I"), { id });
    // A file not yet sent must not reach the platform once its document is
    // gone; one sent, or perhaps sent, stays as the record of it.
    db.exec(QStringLiteral("DELETE FROM transmission WHERE facture_devis = :I AND etat = :W"),
        { id, outboxWaiting });
    db.exec(QStringLiteral("delete from facture_devis  WHERE id = :I"), { id });
    transaction.commit();
}

qint64 insertDocumentWithLines(Database &db, const Document &document, qint64 linesFrom)
{
    Transaction transaction(db);
    // deja_paye is left out and no payment is settled, so the new document starts with the copied
    // lines and nothing paid.
    documents().insert(db, document, { QStringLiteral("deja_paye") });
    const qint64 id = db.scalarId(QStringLiteral("SELECT last_insert_rowid() FROM facture_devis"));
    // The lines of linesFrom are written under the new id inside the same transaction as the
    // insert.
    copyLines(db, linesFrom, id);
    transaction.commit();
    return id;
}

void markIssued(Database &db, qint64 id)
{
    db.exec(QStringLiteral("UPDATE facture_devis SET emise = 1 WHERE id = :I"), { id });
}

void writeQuoteState(Database &db, qint64 id, int state)
{
    db.exec(QStringLiteral("UPDATE facture_devis SET etat_devis = :S WHERE id = :I"), { state, id });
}

QList<Document> documentsMadeFrom(Database &db, qint64 origine, int type)
{
    QList<Document> made;
    // type_document NULL counts as 0, so asking for type 0 also finds rows with no type. Quotes
    // are skipped, and the results come in id order.
    documents().each(db,
        QStringLiteral("WHERE origine = :O AND IFNULL(type_document, 0) = :T AND IFNULL(est_devis, 0) <> 1 "
                       "ORDER BY id"),
        { origine, type }, {}, [&made](Document &&document) { made.append(std::move(document)); });
    return made;
}
