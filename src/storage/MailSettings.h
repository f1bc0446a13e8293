#pragma once

#include <QList>
#include <QString>

class Database;

// How the link to the sending server is encrypted. Both encrypt before the
// password is sent: there is no unencrypted mode.
enum class SmtpSecurity : int {
    StartTls = 0, // the submission port (587), encrypted by STARTTLS
    ImplicitTls = 1, // TLS from the first byte (465)
};

// The usual port of each mode, which the settings propose.
int defaultSmtpPort(SmtpSecurity security);

// A company's sending server: a row of the table serveur_envoi. The
// password is not here: it lives in the desktop's secret store (output/SecretStore.h).
struct SmtpSettings {
    qint64 entreprise = 0;
    QString serveur; // host name
    int port = defaultSmtpPort(SmtpSecurity::StartTls);
    int securite = int(SmtpSecurity::StartTls); // an SmtpSecurity; any other value reads as StartTls
    QString utilisateur; // the login; empty for a server that asks none
    QString expediteur; // the From address

    SmtpSecurity security() const;
    bool operator==(const SmtpSettings &) const = default;
};

// A message the server accepted: a row of the table envoi.
struct MailSending {
    qint64 id = 0;
    qint64 facture_devis = 0; // the document sent
    QString date_; // "yyyy-mm-dd hh:mm:ss", local time
    QString adresse; // the address it went to

    bool operator==(const MailSending &) const = default;
};

// The schema step that brings in both tables.
void createMailTables(Database &db);

// The company's settings; for a company that has none, an empty server on
// the submission port with STARTTLS.
SmtpSettings readSmtpSettings(Database &db, qint64 entreprise);
// Writes the settings of settings.entreprise in place of any it had.
void saveSmtpSettings(Database &db, const SmtpSettings &settings);

// Records a message the server accepted.
void recordSending(Database &db, const MailSending &sending);
// The sendings of a document, oldest first.
QList<MailSending> readSendings(Database &db, qint64 facture_devis);
