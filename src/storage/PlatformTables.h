#pragma once

class Database;

// The schema step that brings the e-invoicing platform in: each company's
// platform settings (plateforme), the outbox of what is to be sent to it
// (transmission) and the lifecycle statuses read back for each document
// (statut_document). The client secret has no column: it stays in the
// desktop's secret store.
void createPlatformTables(Database &db);
