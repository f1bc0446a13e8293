/*
 * Reads and writes one company's row of the plateforme table, keyed by entreprise: its connection
 * settings, its status cursor and the time of its last full status read. Each writer is an upsert
 * that adds the row when it is missing and otherwise replaces only its own columns. Writing the
 * settings therefore leaves the cursor and the last reading alone, and setting either of those
 * leaves the settings alone.
 */
#include "storage/PlatformSettings.h"

#include "storage/Database.h"

PlatformSettings readPlatformSettings(Database &db, qint64 entreprise)
{
    // entreprise is the table's primary key, so at most one row matches.
    ResultSet row = db.select(QStringLiteral("SELECT adresse_api, adresse_jeton, identifiant_client "
                                             "FROM plateforme WHERE entreprise = :E"),
        { entreprise });
    row.next();
    return PlatformSettings { entreprise, row.text(QStringLiteral("adresse_api")),
        row.text(QStringLiteral("adresse_jeton")), row.text(QStringLiteral("identifiant_client")) };
}

void writePlatformSettings(Database &db, const PlatformSettings &settings)
{
    // ON CONFLICT fires on that primary key. excluded names the values of the refused insert, so
    // only the three settings columns are replaced, while curseur_statuts and derniere_lecture
    // keep theirs.
    db.exec(
        QStringLiteral("INSERT INTO plateforme (entreprise, adresse_api, adresse_jeton, identifiant_client) "
                       "VALUES (:E, :A, :J, :I) ON CONFLICT (entreprise) DO UPDATE SET "
                       "adresse_api = excluded.adresse_api, adresse_jeton = excluded.adresse_jeton, "
                       "identifiant_client = excluded.identifiant_client"),
        { settings.entreprise, settings.adresse_api, settings.adresse_jeton, settings.identifiant_client });
}

QString statusCursor(Database &db, qint64 entreprise)
{
    return db
        .scalar(
            QStringLiteral("SELECT curseur_statuts FROM plateforme WHERE entreprise = :E"), { entreprise })
        .toString();
}

void setStatusCursor(Database &db, qint64 entreprise, const QString &cursor)
{
    // For a company with no row yet, this creates one whose settings columns are null.
    db.exec(
        QStringLiteral("INSERT INTO plateforme (entreprise, curseur_statuts) VALUES (:E, :C) "
                       "ON CONFLICT (entreprise) DO UPDATE SET curseur_statuts = excluded.curseur_statuts"),
        { entreprise, cursor });
}

QString lastStatusReading(Database &db, qint64 entreprise)
{
    return db
        .scalar(
            QStringLiteral("SELECT derniere_lecture FROM plateforme WHERE entreprise = :E"), { entreprise })
        .toString();
}

void setLastStatusReading(Database &db, qint64 entreprise, const QString &when)
{
    // The same upsert, touching only derniere_lecture. The text is stored exactly as given.
    db.exec(
        QStringLiteral("INSERT INTO plateforme (entreprise, derniere_lecture) VALUES (:E, :W) "
                       "ON CONFLICT (entreprise) DO UPDATE SET derniere_lecture = excluded.derniere_lecture"),
        { entreprise, when });
}
