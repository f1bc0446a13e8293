#pragma once

#include <QDate>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QFormLayout;
class QWidget;
struct Document;

// The fields of a document that invoices must state, as rows that the add
// and the modify groups of the documents tab each append to their form: the
// due date, the date of delivery or service when it differs, the nature of
// the operation, the option for VAT on debits and a discount on the whole
// document, as a rate or as an amount (typing one clears the other), with
// its reason. A date is given only while its box is ticked. Control names end with `suffix`
// ("DateEcheanceAjout").
class DocumentMentions {
public:
    DocumentMentions(QFormLayout *form, QWidget *parent, const QString &suffix);

    void show(const Document &document);
    // What a new invoice dated `date` starts with: due `delay` days later,
    // delivered on its date, nature not given, no option.
    void propose(const QDate &date, int delay);
    // Moves the due date along with the document's date.
    void followDate(const QDate &date, int delay);
    void readInto(Document &document) const;

    QCheckBox *echeance;
    QDateEdit *dateEcheance;
    QCheckBox *livraison;
    QDateEdit *dateLivraison;
    QComboBox *nature;
    QCheckBox *debits;
    QDoubleSpinBox *remisePourcent;
    QDoubleSpinBox *remiseMontant;
    QLineEdit *remiseMotif;
};
