#pragma once

#include <QByteArray>
#include <QString>

// The XMP metadata of a Factur-X invoice PDF: the PDF/A-3 identification
// (part 3, conformance B), the Factur-X properties with the extension schema
// that describes them to a PDF/A reader, and the properties that repeat the
// document information dictionary.

// The name under which the invoice XML is attached to the PDF.
inline const QString facturXFileName = QStringLiteral("factur-x.xml");

// The entries of the PDF's document information dictionary that XMP repeats.
// An empty text is an entry the dictionary does not have; dates are in
// ISO 8601 form ("2026-12-15T10:30:00+01:00").
struct DocumentInfo {
    QString title; // dc:title
    QString author; // dc:creator
    QString subject; // dc:description
    QString keywords; // pdf:Keywords
    QString creator; // xmp:CreatorTool
    QString producer; // pdf:Producer
    QString creationDate; // xmp:CreateDate
    QString modificationDate; // xmp:ModifyDate and xmp:MetadataDate
};

// The XMP packet for a PDF whose current metadata is pageXmp and whose
// information dictionary holds info. Whatever pageXmp says that is not
// regenerated here is kept as it is; what is regenerated (the PDF/A
// identification, the Factur-X properties and extension schemas, and every
// property that repeats an entry the dictionary has) is replaced, so that the
// two always agree. Raises FileError when pageXmp is not well-formed XML.
QByteArray facturXMetadata(const QByteArray &pageXmp, const DocumentInfo &info);
