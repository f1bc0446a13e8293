#pragma once

#include "storage/NamedRow.h"

#include <QString>
#include <QStringList>

class Database;

// A company: a row of the table entreprise. Names are unique: the manager and
// the workspace find a company by its name.
struct Company {
    qint64 id = 0;
    QString nom;
    QString mode_tva;
    int tva = 0; // 1 when VAT applies
    QString email;
    QString adresse;
    QString telephone;
    QString siret;
    QString siren;
    QString forme;
    QString logo; // the file name in the folder logos, empty without one
    QString tva_intracommunautaire; // e.g. "FR44732829320"
    QString immatriculation; // RCS or RM registration, as printed
    QString iban;
    QString bic;
    int delai_paiement = 0; // days from the invoice date to its due date; 0: on receipt
    QString penalites_retard;
    QString escompte;

    bool operator==(const Company &) const = default;
};

// The texts a new company starts with, which the details offer to a company
// that has none.
QString defaultPenaltyText();
QString defaultDiscountText();

int countCompanies(Database &db);
// Every company, in the French order of names (FrenchOrder.h).
QList<NamedRow> companyList(Database &db);
// The company of that name or id; an empty row when there is none.
Company readCompany(Database &db, const QString &nom);
Company readCompany(Database &db, qint64 id);
// Whether a company has that name; the second form leaves the company id aside.
bool companyNameTaken(Database &db, const QString &nom);
bool companyNameTakenByOther(Database &db, const QString &nom, qint64 id);

// A new company with its name, its VAT mode and the default penalty and
// discount texts.
void insertCompany(Database &db, const QString &nom, const QString &mode_tva);
void renameCompany(Database &db, qint64 id, const QString &newName);
void deleteCompany(Database &db, qint64 id);
// Writes every detail of the company company.id but its logo.
void updateCompanyDetails(Database &db, const Company &company);
void setCompanyLogo(Database &db, qint64 id, const QString &logo);
