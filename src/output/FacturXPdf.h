#pragma once

#include <QByteArray>
#include <QString>

// Makes a Factur-X invoice of the PDF/A-3 page pagePdf (as WeasyPrint writes
// it with --pdf-variant pdf/a-3b) and the invoice's CII XML, and writes it to
// target:
// - the XML is attached as factur-x.xml (MIME type text/xml, with its size
//   and modification date), listed among the document's embedded files and,
//   as its data (/AFRelationship /Data), in the catalogue's /AF array;
// - the XMP metadata declares PDF/A-3 conformance B and the Factur-X
//   invoice at the EN 16931 level, with the schema extension that PDF/A asks
//   for, and repeats the information dictionary;
// - the dictionary's modification date becomes the time of this step; its
//   creation date is kept, written in the standard form, or becomes that
//   time too when it has none or an unreadable one.
// The finished file is written beside target under a temporary name and
// takes its place only when whole, so a failure leaves an earlier target as
// it was. pagePdf may be target itself.
//
// Raises FileError, with a message for the user, when pagePdf cannot be
// read, is not a sound PDF, is not a PDF/A file (no output intent or no XMP
// metadata), or when target cannot be written.
void finishFacturXPdf(const QString &pagePdf, const QByteArray &invoiceXml, const QString &target);
