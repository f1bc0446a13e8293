/*
 * Persists the queue of files for the e-invoicing platform in the table transmission and moves
 * each entry through its states. An entry is inserted, marked sending when an attempt starts, then
 * marked sent or refused, or rescheduled by markOutboxRetry, which bumps essais and sets
 * prochain_essai. Due entries are found by comparing prochain_essai with a `now` text of the same
 * UTC form, so both must keep that format. The file bytes (contenu) are read only per entry, since
 * the shared column list leaves them out.
 */
#include "storage/Outbox.h"

#include "storage/Database.h"

namespace {
// Every column but contenu, so list queries skip the file bytes; readOutboxEntry adds it back.
const QString columns
    = QStringLiteral("id, entreprise, facture_devis, genre, suivi, nom_fichier, type_fichier, "
                     "syntaxe, profil, sha256, etat, essais, prochain_essai, message, flux, "
                     "accuse, cree_le, transmis_le");

OutboxEntry entryOf(const ResultSet &row)
{
    OutboxEntry entry;
    entry.id = row.id(QStringLiteral("id"));
    entry.entreprise = row.id(QStringLiteral("entreprise"));
    entry.facture_devis = row.id(QStringLiteral("facture_devis"));
    entry.genre = row.text(QStringLiteral("genre"));
    entry.suivi = row.text(QStringLiteral("suivi"));
    entry.nom_fichier = row.text(QStringLiteral("nom_fichier"));
    entry.type_fichier = row.text(QStringLiteral("type_fichier"));
    entry.syntaxe = row.text(QStringLiteral("syntaxe"));
    entry.profil = row.text(QStringLiteral("profil"));
    entry.sha256 = row.text(QStringLiteral("sha256"));
    entry.etat = row.text(QStringLiteral("etat"));
    entry.essais = row.integer(QStringLiteral("essais"));
    entry.prochain_essai = row.text(QStringLiteral("prochain_essai"));
    entry.message = row.text(QStringLiteral("message"));
    entry.flux = row.text(QStringLiteral("flux"));
    entry.accuse = row.text(QStringLiteral("accuse"));
    entry.cree_le = row.text(QStringLiteral("cree_le"));
    entry.transmis_le = row.text(QStringLiteral("transmis_le"));
    return entry;
}
} // namespace

qint64 insertOutboxEntry(Database &db, const OutboxEntry &entry)
{
    db.exec(
        QStringLiteral(
            "INSERT INTO transmission (entreprise, facture_devis, genre, suivi, nom_fichier, type_fichier, "
            "syntaxe, profil, contenu, sha256, etat, essais, prochain_essai, message, flux, accuse, "
            "cree_le, transmis_le) VALUES (:E, :D, :G, :S, :N, :T, :X, :P, :C, :H, :Q, :K, :R, :M, "
            ":F, :A, :L, :Z)"),
        { entry.entreprise, entry.facture_devis, entry.genre, entry.suivi, entry.nom_fichier,
            entry.type_fichier, entry.syntaxe, entry.profil, entry.contenu, entry.sha256, entry.etat,
            entry.essais, entry.prochain_essai, entry.message, entry.flux, entry.accuse, entry.cree_le,
            entry.transmis_le });
    // last_insert_rowid is per connection, so this is the row just inserted provided no other
    // insert runs on db between the two statements.
    return db.scalarId(QStringLiteral("SELECT last_insert_rowid()"));
}

OutboxEntry readOutboxEntry(Database &db, qint64 id)
{
    ResultSet row = db.select(
        QStringLiteral("SELECT %1, contenu FROM transmission WHERE id = :I").arg(columns), { id });
    // No row with that id yields a default entry, id 0.
    if (!row.next())
        return {};
    OutboxEntry entry = entryOf(row);
    entry.contenu = row.value(QStringLiteral("contenu")).toByteArray();
    return entry;
}

QList<OutboxEntry> dueOutboxEntries(Database &db, qint64 entreprise, const QString &now)
{
    QList<OutboxEntry> entries;
    // Sending entries are included: an attempt that stopped midway is taken up again once its time
    // comes.
    ResultSet rows
        = db.select(QStringLiteral("SELECT id FROM transmission WHERE entreprise = :E AND etat IN (:W, :S) "
                                   "AND prochain_essai <= :N ORDER BY id"),
            { entreprise, outboxWaiting, outboxSending, now });
    // Each id is read again in full, with its file, so callers get contenu ready to send.
    while (rows.next())
        entries.append(readOutboxEntry(db, rows.id(QStringLiteral("id"))));
    return entries;
}

QString nextOutboxAttempt(Database &db, qint64 entreprise)
{
    // MIN over no rows is NULL, which toString turns into the empty text.
    return db
        .scalar(
            QStringLiteral(
                "SELECT MIN(prochain_essai) FROM transmission WHERE entreprise = :E AND etat IN (:W, :S)"),
            { entreprise, outboxWaiting, outboxSending })
        .toString();
}

QList<OutboxEntry> documentOutbox(Database &db, qint64 facture_devis)
{
    QList<OutboxEntry> entries;
    ResultSet rows = db.select(
        QStringLiteral("SELECT %1 FROM transmission WHERE facture_devis = :D ORDER BY id").arg(columns),
        { facture_devis });
    while (rows.next())
        entries.append(entryOf(rows));
    return entries;
}

void markOutboxSending(Database &db, qint64 id)
{
    db.exec(QStringLiteral("UPDATE transmission SET etat = :S WHERE id = :I"), { outboxSending, id });
}

void markOutboxSent(Database &db, qint64 id, const QString &flux, const QString &accuse, const QString &when)
{
    // message is cleared so a sent entry no longer shows the last failure.
    db.exec(QStringLiteral(
                "UPDATE transmission SET etat = :S, flux = :F, accuse = :A, transmis_le = :W, message = NULL "
                "WHERE id = :I"),
        { outboxSent, flux, accuse, when, id });
}

void markOutboxRetry(
    Database &db, qint64 id, bool mayHaveArrived, const QString &next, const QString &message)
{
    // essais grows whatever state is chosen: after two failures it is 2, and this call makes it 3.
    db.exec(QStringLiteral(
                "UPDATE transmission SET etat = :W, essais = essais + 1, prochain_essai = :N, message = :M "
                "WHERE id = :I"),
        { mayHaveArrived ? outboxSending : outboxWaiting, next, message, id });
}

void markOutboxRefused(Database &db, qint64 id, const QString &message)
{
    // A refused entry matches neither the waiting nor the sending state the queries look for, so
    // it stops being tried.
    db.exec(QStringLiteral("UPDATE transmission SET etat = :R, message = :M WHERE id = :I"),
        { outboxRefused, message, id });
}
