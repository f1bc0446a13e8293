/*
 * Stores one subject and body template per company in a table keyed by the company. A company with
 * no row gets the struct's default texts, and a save replaces the row whole.
 */
#include "storage/MailTemplates.h"

#include "storage/Database.h"
#include "storage/TableColumns.h"
#include "storage/Transaction.h"

namespace {
const TableColumns<MailTemplate> &templates()
{
    static const TableColumns<MailTemplate> table("modele_envoi", nullptr,
        { { "entreprise", &MailTemplate::entreprise }, { "sujet", &MailTemplate::sujet },
            { "corps", &MailTemplate::corps } });
    return table;
}
} // namespace

void createMailTemplateTable(Database &db)
{
    db.exec(
        QStringLiteral("CREATE TABLE modele_envoi (entreprise INTEGER PRIMARY KEY, sujet TEXT, corps TEXT)"));
}

MailTemplate readMailTemplate(Database &db, qint64 entreprise)
{
    const QList<MailTemplate> rows
        = templates().all(db, QStringLiteral("WHERE entreprise = :E"), { entreprise });
    MailTemplate mailTemplate = rows.isEmpty() ? MailTemplate() : rows.first();
    // Also set on the defaults, so a later save lands on the right company.
    mailTemplate.entreprise = entreprise;
    return mailTemplate;
}

void saveMailTemplate(Database &db, const MailTemplate &mailTemplate)
{
    Transaction transaction(db);
    // The key is entreprise, so the old row must go before the insert.
    db.exec(QStringLiteral("DELETE FROM modele_envoi WHERE entreprise = :E"), { mailTemplate.entreprise });
    templates().insert(db, mailTemplate);
    transaction.commit();
}
