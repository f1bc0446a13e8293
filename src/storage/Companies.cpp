/*
 * Maps the Company struct onto the entreprise table and serves the company manager: reads by name
 * or id, name checks, creation, renaming, deletion, and separate writes of details and logo. Texts
 * bound by hand go through stored, so names compare and are written in the form the table holds. A
 * new company gets only its name, VAT mode and the two default texts; its other columns take the
 * table's defaults until updateCompanyDetails fills them. The logo is written only by
 * setCompanyLogo.
 */
#include "storage/Companies.h"

#include "storage/Database.h"
#include "storage/StoredText.h"
#include "storage/TableColumns.h"

namespace {
const TableColumns<Company> &companies()
{
    static const TableColumns<Company> table("entreprise", &Company::id,
        { { "nom", &Company::nom }, { "mode_tva", &Company::mode_tva }, { "tva", &Company::tva },
            { "email", &Company::email }, { "adresse", &Company::adresse },
            { "telephone", &Company::telephone }, { "siret", &Company::siret }, { "siren", &Company::siren },
            { "forme", &Company::forme }, { "logo", &Company::logo },
            { "tva_intracommunautaire", &Company::tva_intracommunautaire },
            { "immatriculation", &Company::immatriculation }, { "iban", &Company::iban },
            { "bic", &Company::bic }, { "delai_paiement", &Company::delai_paiement },
            { "penalites_retard", &Company::penalites_retard }, { "escompte", &Company::escompte } });
    return table;
}

// A value of the column as it is stored, and looked up.
QString stored(const char *column, const QString &text)
{
    // The table name is fixed to entreprise, so callers name only the column.
    return storedText(QStringLiteral("entreprise"), QLatin1String(column), text);
}
} // namespace

QString defaultPenaltyText()
{
    return QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal");
}

QString defaultDiscountText()
{
    return QStringLiteral("Pas d'escompte pour paiement anticipé");
}

int countCompanies(Database &db)
{
    return db.scalarInt(QStringLiteral("select COUNT (*)  from entreprise"));
}

QList<NamedRow> companyList(Database &db)
{
    return db.namedRows(QStringLiteral("SELECT id, nom FROM entreprise ORDER BY nom COLLATE francais"));
}

Company readCompany(Database &db, const QString &nom)
{
    // An unknown name gives the empty Company from first, whose id is 0.
    return companies().first(db, QStringLiteral("WHERE nom = :N"), { stored("nom", nom) });
}

Company readCompany(Database &db, qint64 id)
{
    return companies().first(db, QStringLiteral("WHERE id = :I"), { id });
}

bool companyNameTaken(Database &db, const QString &nom)
{
    return db.scalarInt(
               QStringLiteral("select COUNT (*)  from entreprise WHERE nom = :N"), { stored("nom", nom) })
        != 0;
}

// Leaving the company's own id aside lets it be saved under its current name without a clash.
bool companyNameTakenByOther(Database &db, const QString &nom, qint64 id)
{
    return db.scalarInt(QStringLiteral("select COUNT (*)  from entreprise WHERE nom = :N AND id <> :I"),
               { stored("nom", nom), id })
        != 0;
}

void insertCompany(Database &db, const QString &nom, const QString &mode_tva)
{
    // Only these four columns are set; every other column starts at its table default.
    db.exec(QStringLiteral("insert into entreprise (nom, mode_tva, penalites_retard, escompte) "
                           "values(:N, :M, :P, :E)"),
        { stored("nom", nom), stored("mode_tva", mode_tva), defaultPenaltyText(), defaultDiscountText() });
}

void renameCompany(Database &db, qint64 id, const QString &newName)
{
    // No uniqueness check is made here; companyNameTakenByOther with the same id answers that
    // beforehand.
    db.exec(QStringLiteral("UPDATE entreprise SET nom = :N WHERE id = :I"), { stored("nom", newName), id });
}

void deleteCompany(Database &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM entreprise WHERE id = :I"), { id });
}

void updateCompanyDetails(Database &db, const Company &company)
{
    // The logo has its own write, made once the picture is in place.
    companies().update(
        db, company, { QStringLiteral("logo") }, QStringLiteral("WHERE id = :cle"), { company.id });
}

void setCompanyLogo(Database &db, qint64 id, const QString &logo)
{
    // The logo name is stored in the same form updateCompanyDetails would use.
    db.exec(QStringLiteral("UPDATE entreprise SET logo = :L WHERE id = :E"), { stored("logo", logo), id });
}
