/*
 * Builds the marks of every document of one company from three queries, over envoi, transmission
 * and statut_document, filling one hash keyed by document id. Each loop uses operator[], which
 * creates an empty DocumentMarks the first time an id appears. A document therefore appears only
 * when at least one query returns a row for it.
 */
#include "storage/DocumentMarks.h"

#include "storage/Database.h"
#include "storage/Outbox.h"

QHash<qint64, DocumentMarks> readDocumentMarks(Database &db, qint64 entreprise)
{
    QHash<qint64, DocumentMarks> marks;
    // MAX(e.date_) grouped by document gives each one's latest sending. The join to facture_devis
    // is what limits the rows to this company, since envoi is filtered only through it.
    ResultSet sendings = db.select(
        QStringLiteral("SELECT e.facture_devis, MAX(e.date_) FROM envoi e JOIN facture_devis d "
                       "ON d.id = e.facture_devis WHERE d.entreprise = :E GROUP BY e.facture_devis"),
        { entreprise });
    while (sendings.next())
        marks[sendings.id(0)].lastSending = sendings.text(1);
    // The invoice's last entry says where it stands: one sent again after a
    // rejection has a later one.
    ResultSet outbox
        = db.select(QStringLiteral("SELECT facture_devis, etat, message FROM transmission WHERE id IN "
                                   "(SELECT MAX(id) FROM transmission WHERE entreprise = :E AND genre = :G "
                                   "GROUP BY facture_devis)"),
            { entreprise, outboxInvoice });
    while (outbox.next()) {
        DocumentMarks &mark = marks[outbox.id(0)];
        mark.outboxState = outbox.text(1);
        mark.outboxMessage = outbox.text(2);
    }
    ResultSet statuses
        = db.select(QStringLiteral("SELECT s.facture_devis, s.code, s.motif, s.texte FROM statut_document s "
                                   "JOIN facture_devis d ON d.id = s.facture_devis WHERE d.entreprise = :E "
                                   "ORDER BY s.date_, s.id"),
            { entreprise });
    while (statuses.next()) {
        const QString label = statuses.text(3);
        marks[statuses.id(0)].statuses.append(
            StatusStep { statuses.integer(1), statuses.text(2), label.isEmpty() ? statuses.text(4) : label });
    }
    // Documents with no sending, no outbox entry and no status have no key here, so a lookup by
    // their id finds nothing rather than empty marks.
    return marks;
}
