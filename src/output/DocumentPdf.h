#pragma once

#include "output/DocumentPage.h"

#include <QString>

#include <functional>

class Database;

// What the PDF of a document is: a plain PDF, or a Factur-X invoice (a
// PDF/A-3 page with the invoice's XML inside, see FacturXPdf.h).
enum class PdfForm { Plain, FacturX };

// Produces the PDF of document id_facture_devis: writes its page to
// <dir>html2pdf/facture_devis.html, runs the converter <dir>html2pdf/lance.sh
// (with --pdf-a-3b for a Factur-X PDF) and waits for its end, checks that it
// made <dir>html2pdf/facture.pdf, embeds the invoice's XML in a Factur-X PDF,
// and stores that file as the document's PDF (see PdfStore.h). Gives the path
// of the stored PDF; a failure at any step leaves the stored PDF as it was.
// dir ends with a separator.
//
// converterRunning, when given, is called with true just before the converter
// starts and with false once it has ended, however it ended. A converter that
// cannot start, fails, is stopped or makes no file raises FileError, whose
// text ends with what the converter said last; a stored date that is not a
// date raises ConversionError before anything runs.
QString generateDocumentPdf(Database &db, qint64 id_facture_devis, const CompanyHeading &company,
    const QString &dir, const std::function<void(bool running)> &converterRunning = {},
    PdfForm form = PdfForm::Plain);
