/*
 * Keeps each company's sending-server settings and the log of accepted messages in two tables,
 * read and written through column maps built once on first use. The settings table is keyed by the
 * company, so a company has at most one row, replaced whole on save; the sendings table gets its
 * own ids and is read per document.
 */
#include "storage/MailSettings.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"
#include "storage/Transaction.h"

namespace {
const TableColumns<SmtpSettings> &servers()
{
    // Passes nullptr where sendings passes its id member: this table's key is the entreprise
    // column itself.
    static const TableColumns<SmtpSettings> table("serveur_envoi", nullptr,
        { { "entreprise", &SmtpSettings::entreprise }, { "serveur", &SmtpSettings::serveur },
            { "port", &SmtpSettings::port }, { "securite", &SmtpSettings::securite },
            { "utilisateur", &SmtpSettings::utilisateur }, { "expediteur", &SmtpSettings::expediteur } });
    return table;
}

const TableColumns<MailSending> &sendings()
{
    static const TableColumns<MailSending> table("envoi", &MailSending::id,
        { { "facture_devis", &MailSending::facture_devis }, { "date_", &MailSending::date_ },
            { "adresse", &MailSending::adresse } });
    return table;
}
} // namespace

int defaultSmtpPort(SmtpSecurity security)
{
    return security == SmtpSecurity::ImplicitTls ? 465 : 587;
}

SmtpSecurity SmtpSettings::security() const
{
    // Only the value of ImplicitTls is checked, so 0, 2 or a negative stored value all read as
    // StartTls.
    return securite == int(SmtpSecurity::ImplicitTls) ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
}

void createMailTables(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE serveur_envoi (entreprise INTEGER PRIMARY KEY, serveur TEXT, "
                           "port INTEGER, securite INTEGER, utilisateur TEXT, expediteur TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE envoi (id INTEGER PRIMARY KEY AUTOINCREMENT, facture_devis INTEGER, "
                           "date_ TEXT, adresse TEXT)"));
    // Matches readSendings, which filters on facture_devis and sorts on date_.
    db.exec(QStringLiteral("CREATE INDEX envoi_document ON envoi (facture_devis, date_)"));
}

SmtpSettings readSmtpSettings(Database &db, qint64 entreprise)
{
    // A missing row reads as the defaults, not as a row of zeros.
    const QList<SmtpSettings> rows
        = servers().all(db, QStringLiteral("WHERE entreprise = :E"), { entreprise });
    SmtpSettings settings = rows.isEmpty() ? SmtpSettings() : rows.first();
    // Set even on the defaults, so saving them later writes the asked company's row.
    settings.entreprise = entreprise;
    return settings;
}

void saveSmtpSettings(Database &db, const SmtpSettings &settings)
{
    Transaction transaction(db);
    // Delete then insert stands in for an upsert, and the commit comes only after both.
    db.exec(QStringLiteral("DELETE FROM serveur_envoi WHERE entreprise = :E"), { settings.entreprise });
    servers().insert(db, settings);
    transaction.commit();
}

void recordSending(Database &db, const MailSending &sending)
{
    sendings().insert(db, sending);
}

QList<MailSending> readSendings(Database &db, qint64 facture_devis)
{
    // id orders sendings recorded in the same second.
    return sendings().all(
        db, QStringLiteral("WHERE facture_devis = :D ORDER BY date_, id"), { facture_devis });
}
