#pragma once

#include "domain/InvoiceRecord.h"

#include <QByteArray>
#include <QString>

// The company's part of a printed document, as the workspace holds it.
struct CompanyHeading {
    QString logo;
    QString nom_entreprise;
    QString adresse_entreprise;
    QString telephone_entreprise;
    QString email_entreprise;
    QString SIRET;
    QString SIREN;
    QString forme_entreprise;
};

// The page of the document's record, as the bytes written to the page file:
// UTF-8 without byte-order mark, CR LF after every line. A stored date that
// is not a date raises ConversionError. The page shows a logo only when
// given logoSource, the address of its picture (a data: URI, see
// LogoFile.h); company.logo, a stored name, is never printed.
QByteArray renderDocumentPage(
    const InvoiceRecord &record, const CompanyHeading &company, const QString &logoSource = {});

// The page with "BROUILLON" across every sheet: how a draft invoice is
// previewed, never handed out.
QByteArray draftMarkedPage(const QByteArray &page);

// Renders the record's page and writes it to <dir>html2pdf/facture_devis.html,
// replacing the previous page; raises FileError when the file cannot be
// written. dir ends with a separator. The page holds the company's logo, as
// the bytes logoDataUri (LogoFile.h) read and checked, or no logo.
// A page's finish, given, changes the page before it is written.
void writeDocumentPage(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    QByteArray (*finish)(const QByteArray &page) = nullptr);

// The text with &, <, > and " written as HTML entities.
QString htmlEscape(const QString &text);

// Every carriage return replaced by "<br>"; line feeds stay.
QString nl2br(const QString &text);
