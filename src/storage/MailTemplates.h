#pragma once

#include <QString>

class Database;

// The subject and body a company's messages to its clients start from: a
// row of the table modele_envoi. Each may hold the fields {type},
// {numero}, {montant}, {echeance}, {entreprise} and {client}, filled for
// each document (domain/MailFields.h). The defaults serve a company that
// wrote none.
struct MailTemplate {
    qint64 entreprise = 0;
    QString sujet = QStringLiteral("{entreprise} — {type} n° {numero}");
    QString corps = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint notre {type} n° {numero} d'un "
                                   "montant de {montant}, à régler avant le {echeance}.\n\n"
                                   "Cordialement,\n{entreprise}");

    bool operator==(const MailTemplate &) const = default;
};

// The schema step that brings in the table.
void createMailTemplateTable(Database &db);

// The company's templates; the defaults for a company that has none.
MailTemplate readMailTemplate(Database &db, qint64 entreprise);
// Writes the templates of mailTemplate.entreprise in place of any it had.
void saveMailTemplate(Database &db, const MailTemplate &mailTemplate);
