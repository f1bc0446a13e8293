/*
 * Reads and writes document lines through one TableColumns description of ligne_facture_devis; a
 * few operations use plain statements instead. The company-wide read skips the text columns to
 * stay small. Copying is done inside the engine so that empty columns carry over unchanged.
 * Updates never change the document a line belongs to.
 */
#include "storage/Lines.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"

#include <QStringList>

namespace {
// Named once because updateLine leaves this column out and copyLines writes it separately from the
// rest.
const QString documentColumn = QStringLiteral("facture_devis");

const TableColumns<Line> &lines()
{
    static const TableColumns<Line> table("ligne_facture_devis", &Line::id,
        { { "facture_devis", &Line::facture_devis }, { "reference", &Line::reference },
            { "description", &Line::description }, { "quantite", &Line::quantite },
            { "prix_unitaire", &Line::prix_unitaire, Within32Bits {} }, { "ordre", &Line::ordre },
            { "quantite_milliemes", &Line::quantite_milliemes }, { "taux_tva", &Line::taux_tva },
            { "unite", &Line::unite }, { "categorie_tva", &Line::categorie_tva },
            { "remise", &Line::remise } });
    return table;
}
} // namespace

QList<Line> readLines(Database &db, qint64 facture_devis)
{
    return lines().all(db, QStringLiteral("WHERE facture_devis = :F ORDER BY ordre"), { facture_devis });
}

void readCompanyLineAmounts(Database &db, qint64 entreprise, const std::function<void(Line &&)> &take)
{
    // The five excluded columns are never read, so those members keep their initial values. ordre
    // is still used for sorting, which keeps each document's lines in their order and the
    // documents grouped together.
    lines().each(db,
        QStringLiteral("WHERE facture_devis IN (SELECT id FROM facture_devis WHERE entreprise = :E) "
                       "ORDER BY facture_devis, ordre"),
        { entreprise },
        { QStringLiteral("reference"), QStringLiteral("description"), QStringLiteral("quantite"),
            QStringLiteral("ordre"), QStringLiteral("unite") },
        take);
}

void insertEmptyLine(Database &db, qint64 facture_devis)
{
    // Every column except facture_devis takes the engine's default.
    db.exec(
        QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES  (:F)"), { facture_devis });
}

void insertLine(Database &db, const Line &line)
{
    lines().insert(db, line);
}

int lastLineOrder(Database &db, qint64 facture_devis)
{
    return db.scalarInt(QStringLiteral("SELECT max(ordre) FROM ligne_facture_devis WHERE facture_devis = :F"),
        { facture_devis });
}

void updateLine(Database &db, const Line &line)
{
    // facture_devis is excluded from the written columns, so an update can never move a line to
    // another document.
    lines().update(db, line, { documentColumn }, QStringLiteral("WHERE id = :cle"), { line.id });
}

int wholeQuantity(qint64 quantityMilli)
{
    // Integer division truncates toward zero, so adding a signed half first rounds halves away
    // from zero: 2500 gives 3, -2500 gives -3, 2499 gives 2.
    const qint64 half = quantityMilli < 0 ? -500 : 500;
    return int((quantityMilli + half) / 1000);
}

void deleteLine(Database &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM ligne_facture_devis WHERE id = :I"), { id });
}

qint64 lineDocument(Database &db, qint64 lineId)
{
    // MAX makes the query an aggregate, so exactly one row comes back even for a missing line; its
    // NULL becomes 0 through IFNULL.
    return db.scalarId(
        QStringLiteral("SELECT IFNULL(MAX(facture_devis), 0) FROM ligne_facture_devis WHERE id = :I"),
        { lineId });
}

void copyLines(Database &db, qint64 fromDocument, qint64 toDocument)
{
    // Copied by the engine itself: a value read into a row type would turn an
    // empty column into an empty text or 0.
    const QString copied = lines().names({ documentColumn }).join(QStringLiteral(", "));
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, %1) SELECT :T, %1 FROM "
                           "ligne_facture_devis WHERE facture_devis = :F")
                .arg(copied),
        { toDocument, fromDocument });
}
