#pragma once

#include "output/DocumentPage.h"

#include <QByteArray>
#include <QString>

#include <functional>

class WarmConverter;

// Produces the PDF of the document's record: writes its page to
// <dir>html2pdf/facture_devis.html, runs the converter <dir>html2pdf/lance.sh
// and waits for its end, checks that it made <dir>html2pdf/facture.pdf, and
// stores that file as the document's PDF (see PdfStore.h). Gives the path
// of the stored PDF; a failure at any step leaves the stored PDF as it was.
// dir ends with a separator.
//
// Given the invoice's CII XML (facturXml), the PDF is a Factur-X invoice: the
// converter makes a PDF/A-3b page (--pdf-a-3b) and the XML is embedded in it
// (see FacturXPdf.h). Without it the PDF is a plain one.
//
// converterRunning, when given, is called with true just before the converter
// starts and with false once it has ended, however it ended. A converter that
// cannot start, fails, is stopped or makes no file raises FileError, whose
// text ends with what the converter said last; a stored date that is not a
// date raises ConversionError before anything runs.
//
// Given a warm converter (WarmConverter.h), the PDF is asked of it first;
// lance.sh runs only when it could not make the PDF, and what the user is
// told of a failure is then what lance.sh gives.
QString generateDocumentPdf(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    const std::function<void(bool running)> &converterRunning = {}, const QByteArray &facturX = {},
    WarmConverter *warm = nullptr);

// The PDF of a draft invoice's record, marked BROUILLON on every page
// (draftMarkedPage), made as above but never stored as the document's PDF:
// it is <dir>html2pdf/brouillon.pdf, replaced by the next preview. Gives
// its path.
QString previewDraftPdf(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    const std::function<void(bool running)> &converterRunning = {}, WarmConverter *warm = nullptr);
