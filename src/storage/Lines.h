#pragma once

#include <QList>
#include <QString>

#include <functional>

class Database;

// A line of a document: a row of the table ligne_facture_devis.
struct Line {
    qint64 id = 0;
    qint64 facture_devis = 0; // the document's id
    QString reference;
    QString description;
    int quantite = 0;
    qint64 prix_unitaire = 0; // cents, within 32 signed bits as the entry reads prices
    int ordre = 0;
    // The quantity in thousandths; the writer sets `quantite` to it rounded
    // (wholeQuantity), for readers of whole quantities.
    qint64 quantite_milliemes = 0;
    int taux_tva = 0; // hundredths of a percent
    QString unite {}; // UN/ECE Recommendation 20 code
    QString categorie_tva {}; // the VAT situation's key (VatCategories.h), empty before any choice
    int remise = 0; // the line's discount, hundredths of a percent

    bool operator==(const Line &) const = default;
};

// The units a line may be counted in, with their UN/ECE Recommendation 20
// codes, the default first.
struct LineUnit {
    const char *code;
    const char *caption;
};
inline constexpr LineUnit lineUnits[]
    = { { "C62", "pièce" }, { "HUR", "heure" }, { "DAY", "jour" }, { "LS", "forfait" }, { "MTR", "m" },
          { "MTK", "m²" }, { "MTQ", "m³" }, { "KGM", "kg" }, { "LTR", "litre" } };

// A quantity in thousandths as a whole number, halves away from zero: what
// the column quantite holds beside quantite_milliemes.
int wholeQuantity(qint64 quantityMilli);

// The lines of a document, in their order.
QList<Line> readLines(Database &db, qint64 facture_devis);
// Hands take each line of every document of the company, by document, each
// document's in their order, with its id, its document and its amounts
// only (quantite_milliemes, prix_unitaire, taux_tva): the other members keep
// their initial values.
void readCompanyLineAmounts(Database &db, qint64 entreprise, const std::function<void(Line &&)> &take);
// A line of the document with nothing else filled in.
void insertEmptyLine(Database &db, qint64 facture_devis);
// Writes a new line of every member of `line` but its id.
void insertLine(Database &db, const Line &line);
// The largest order of the document's lines, 0 without one.
int lastLineOrder(Database &db, qint64 facture_devis);
// Writes everything of the line line.id but its document.
void updateLine(Database &db, const Line &line);
void deleteLine(Database &db, qint64 id);
// The document the line belongs to; 0 when the line is gone.
qint64 lineDocument(Database &db, qint64 lineId);
// Copies every line of one document to another, value for value, an empty
// column staying empty.
void copyLines(Database &db, qint64 fromDocument, qint64 toDocument);
