#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class Database;

// One file to send to the e-invoicing platform: a row of the table transmission.
// Times are UTC, "yyyy-MM-ddTHH:mm:ssZ", so that they sort as text.
struct OutboxEntry {
    qint64 id = 0;
    qint64 entreprise = 0;
    qint64 facture_devis = 0; // the document the file is, or the status is about
    QString genre; // outboxInvoice or outboxStatus
    QString suivi; // the tracking id the platform sees, unique
    QString nom_fichier;
    QString type_fichier; // "application/pdf" or "application/xml"
    QString syntaxe; // the platform's flow syntax: "Factur-X", "CDAR"
    QString profil; // the flow profile, empty for none
    QByteArray contenu;
    QString sha256; // of contenu, in lowercase hexadecimal
    QString etat; // one of the outbox states below
    int essais = 0; // failed attempts so far
    QString prochain_essai; // not before then
    QString message; // why the last attempt failed, in French
    QString flux; // the platform's flow id, once sent
    QString accuse; // the platform's acknowledgement, as JSON
    QString cree_le;
    QString transmis_le;
};

inline const QString outboxInvoice = QStringLiteral("facture");
inline const QString outboxStatus = QStringLiteral("statut");

// Waiting for its first or next attempt.
inline const QString outboxWaiting = QStringLiteral("en_attente");
// An attempt began and its answer was never recorded (the program stopped
// during it): the platform may hold the file already.
inline const QString outboxSending = QStringLiteral("en_cours");
inline const QString outboxSent = QStringLiteral("transmis");
// The platform refused the file; it is not tried again.
inline const QString outboxRefused = QStringLiteral("refuse");

// Adds the entry as given (its id aside); gives its id.
qint64 insertOutboxEntry(Database &db, const OutboxEntry &entry);
OutboxEntry readOutboxEntry(Database &db, qint64 id);
// The company's entries waiting or left sending whose attempt is due at
// `now`, oldest first.
QList<OutboxEntry> dueOutboxEntries(Database &db, qint64 entreprise, const QString &now);
// The earliest next attempt of the company's entries not yet sent; empty
// for none.
QString nextOutboxAttempt(Database &db, qint64 entreprise);
// The entries of a document, oldest first, their files left out.
QList<OutboxEntry> documentOutbox(Database &db, qint64 facture_devis);

void markOutboxSending(Database &db, qint64 id);
void markOutboxSent(Database &db, qint64 id, const QString &flux, const QString &accuse, const QString &when);
// Counts a failed attempt and sets the next. An attempt that got no answer
// may have reached the platform: the entry is then left sending, so that
// the next attempt asks the platform first.
void markOutboxRetry(
    Database &db, qint64 id, bool mayHaveArrived, const QString &next, const QString &message);
void markOutboxRefused(Database &db, qint64 id, const QString &message);
