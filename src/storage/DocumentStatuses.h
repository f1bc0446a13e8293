#pragma once

#include <QList>
#include <QString>

class Database;

// A lifecycle status the platform reported for a document: a row of the
// table statut_document.
struct DocumentStatus {
    qint64 id = 0;
    qint64 facture_devis = 0;
    QString flux; // the platform's flow that carried it
    int code = 0; // 200 Déposée ... 213 Rejetée
    QString date_; // when the status was set, "yyyy-MM-ddTHH:mm:ss"
    QString motif_code; // the reason's code, e.g. "DOUBLON"; empty for none
    QString motif; // the reason's label
    QString texte; // the free text that came with it

    bool operator==(const DocumentStatus &) const = default;
};

// Records the status; false, recording nothing, when its flow was recorded
// already.
bool recordDocumentStatus(Database &db, const DocumentStatus &status);
// A document's statuses in the order they were set.
QList<DocumentStatus> documentStatuses(Database &db, qint64 facture_devis);
// The company's invoice of that number; 0 for none.
qint64 invoiceWithNumber(Database &db, qint64 entreprise, int numero);
