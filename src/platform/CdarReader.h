#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A lifecycle status as a CDAR message (UN/CEFACT Cross Domain
// Acknowledgement And Response) states it about one invoice.
struct CdarStatus {
    QString reference; // the invoice's number (BT-1)
    int code = 0; // 200 ... 213
    QDateTime date; // when the status was set, as the message gives it
    QString reasonCode; // e.g. "DOUBLON"; empty for none
    QString reason; // the reason's label
    QString text; // the note that came with it
};

// The status, or why the message cannot be read, in French.
struct CdarReading {
    std::optional<CdarStatus> status;
    QString problem;
};

// Reads a message about a single document. Refuses, with the reason, what
// is not well-formed XML, not a CDAR message, about several documents, or
// lacks the document's reference, a known status code or the status date.
CdarReading readCdar(const QByteArray &xml);
