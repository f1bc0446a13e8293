#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Database;

// One lifecycle status the platform reported.
struct StatusStep {
    int code = 0;
    QString date; // "yyyy-MM-ddTHH:mm:ss"
    QString reason; // the reason's label, else its free text

    bool operator==(const StatusStep &) const = default;
};

// What became of a document once made, as the Suivi shows it beside its
// figures: the last message sent about it, its invoice's place in the
// platform's outbox and the last lifecycle status the platform reported.
struct DocumentMarks {
    QString lastSending; // "yyyy-mm-dd hh:mm:ss"; empty when never sent
    QString outboxState; // of the invoice's last entry (Outbox.h); empty when never queued
    QString outboxMessage; // why the platform refused it
    // The statuses reported, in the order they were set; the last is where
    // the invoice stands.
    QList<StatusStep> statuses;

    bool operator==(const DocumentMarks &) const = default;
};

// The marks of every document of the company that has any, by id: read in
// three statements, whatever the number of documents.
QHash<qint64, DocumentMarks> readDocumentMarks(Database &db, qint64 entreprise);
