#pragma once

#include "domain/InvoiceRecord.h"

#include <QString>

// The name a document's file takes when it leaves the program (a saved copy,
// the export of the e-invoice, the accountant's archive, a mail's
// attachment): "Facture F-2026-0042 - Client.pdf", its type, its number as
// printed and its client, so that a person finds it among others. Every
// character that a file name cannot hold on some system (control
// characters, / \ : * ? " < > |) is made "_", runs of blanks in the
// client's name are made one, and the client's name is cut to keep the whole
// within maxEntryNameBytes (AccountantExport.h). A document whose client is
// gone is named by its type and number. The ending is ".pdf", ".xml" or the
// like. Inside the application folder a
// document's PDF keeps its id for a name (PdfStore.h).
QString documentFileName(const InvoiceRecord &record, const QString &ending);
