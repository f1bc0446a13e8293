#pragma once

#include <QString>

class Database;

// How a company reaches its e-invoicing platform: a row of the table
// plateforme. The client secret is not here: it goes through the secret
// store (platform/PlatformSecret.h).
struct PlatformSettings {
    qint64 entreprise = 0;
    QString adresse_api; // the flow service's base address, e.g. "https://pa.example/flow-service"
    QString adresse_jeton; // the OAuth 2.0 token address
    QString identifiant_client; // the OAuth 2.0 client id

    bool operator==(const PlatformSettings &) const = default;
};

// The company's settings; empty texts when it has none.
PlatformSettings readPlatformSettings(Database &db, qint64 entreprise);
// Writes the settings of settings.entreprise, keeping its status cursor.
void writePlatformSettings(Database &db, const PlatformSettings &settings);

// The platform's own time of the last status read, from which the next
// search goes on; empty before the first.
QString statusCursor(Database &db, qint64 entreprise);
void setStatusCursor(Database &db, qint64 entreprise, const QString &cursor);

// When the statuses were last read to the end, UTC, "yyyy-MM-ddTHH:mm:ssZ";
// empty before the first time.
QString lastStatusReading(Database &db, qint64 entreprise);
void setLastStatusReading(Database &db, qint64 entreprise, const QString &when);
