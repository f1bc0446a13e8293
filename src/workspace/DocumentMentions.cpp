/*
 * Builds and drives the mention rows of a document form. The constructor creates the widgets,
 * names each by a fixed prefix plus the caller's suffix, and appends them to the given form. show
 * fills them from a stored document, propose fills them for a new invoice from its date and
 * payment delay, followDate moves only the due date, and readInto writes them back. Dates live in
 * the document as text, empty when their box is unticked, and both discounts are stored as
 * integers scaled by 100 and shown as decimals.
 */
#include "workspace/DocumentMentions.h"

#include "main/Platform.h"
#include "storage/Bounds.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include <cmath>
#include <optional>

namespace {
// The suffix keeps the names of the two groups apart, e.g. "CheckBoxEcheance" with "Ajout" gives
// "CheckBoxEcheanceAjout".
template <typename W> W *withName(W *widget, const char *name, const QString &suffix)
{
    widget->setObjectName(QLatin1String(name) + suffix);
    return widget;
}

QDateEdit *dateField(QWidget *parent, const char *name, const QString &suffix)
{
    auto *picker = withName(new QDateEdit(parent), name, suffix);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

// A ticked box and its date side by side; the date can be changed only while
// the box is ticked.
void addDateRow(QFormLayout *form, QWidget *parent, QCheckBox *box, QDateEdit *date)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(date, 1);
    // The picker starts disabled to match the unticked box, and the toggled connection keeps the
    // two in step from then on.
    date->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, date, &QWidget::setEnabled);
    form->addRow(QString(), row);
}

// A stored date, or none when the text holds none or no date.
std::optional<QDate> storedDate(const QString &text)
{
    // A blank or whitespace-only text counts as no date without trying the conversion.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        // A ConversionError from StringToDate also becomes no date, so an unreadable stored date
        // shows as an unticked box.
        return StringToDate(text).date();
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

// The box is ticked exactly when a date could be read; otherwise the picker still shows fallback,
// so ticking the box later starts from that day.
void showDate(QCheckBox *box, QDateEdit *date, const QString &stored, const QDate &fallback)
{
    const std::optional<QDate> value = storedDate(stored);
    box->setChecked(value.has_value());
    date->setEnabled(value.has_value());
    date->setDate(value.value_or(fallback));
}
} // namespace

DocumentMentions::DocumentMentions(QFormLayout *form, QWidget *parent, const QString &suffix)
    : echeance(withName(new QCheckBox(QStringLiteral("Échéance :"), parent), "CheckBoxEcheance", suffix))
    , dateEcheance(dateField(parent, "DateEcheance", suffix))
    , livraison(withName(
          new QCheckBox(QStringLiteral("Livraison ou prestation le :"), parent), "CheckBoxLivraison", suffix))
    , dateLivraison(dateField(parent, "DateLivraison", suffix))
    , nature(withName(new QComboBox(parent), "ComboBoxNature", suffix))
    , debits(withName(
          new QCheckBox(QStringLiteral("TVA acquittée sur les débits"), parent), "CheckBoxDebits", suffix))
    , remisePourcent(withName(new QDoubleSpinBox(parent), "SpinRemisePourcent", suffix))
    , remiseMontant(withName(new QDoubleSpinBox(parent), "SpinRemiseMontant", suffix))
    , remiseMotif(withName(new QLineEdit(parent), "EditRemiseMotif", suffix))
{
    addDateRow(form, parent, echeance, dateEcheance);
    addDateRow(form, parent, livraison, dateLivraison);
    // The empty first item stands for a nature not given, and propose selects it as index 0.
    nature->addItem(QString());
    for (const char *caption : documentNatures)
        nature->addItem(QString::fromUtf8(caption));
    form->addRow(QStringLiteral("Nature de l'opération :"), nature);
    form->addRow(QString(), debits);
    // The limits are kept in the stored scale (rate times 100, amount in cents) and divided by 100
    // for display.
    remisePourcent->setRange(0, maxDiscountRate / 100.0);
    remisePourcent->setSuffix(QStringLiteral(" %"));
    remiseMontant->setRange(0, double(maxAmountCents) / 100);
    remiseMontant->setSuffix(QStringLiteral(" €"));
    remiseMotif->setMaxLength(maxLineTextLength);
    for (QDoubleSpinBox *spin : { remisePourcent, remiseMontant })
        spin->setDecimals(2);
    // One discount at a time: the page and the e-invoice take a rate before
    // an amount, so the user never sees an amount that does not count.
    QObject::connect(remisePourcent, &QDoubleSpinBox::valueChanged, remiseMontant, [this](double value) {
        // Only a nonzero value clears the other field, so the zero written there fires this
        // handler's twin without clearing anything back.
        if (value != 0)
            remiseMontant->setValue(0);
    });
    QObject::connect(remiseMontant, &QDoubleSpinBox::valueChanged, remisePourcent, [this](double value) {
        if (value != 0)
            remisePourcent->setValue(0);
    });
    form->addRow(QStringLiteral("Remise sur le document :"), remisePourcent);
    form->addRow(QStringLiteral("ou remise en montant :"), remiseMontant);
    form->addRow(QStringLiteral("Motif de la remise :"), remiseMotif);
}

void DocumentMentions::show(const Document &document)
{
    // The document's own date, or today when it holds none that can be read, is the fallback for
    // both pickers.
    const QDate date = storedDate(document.date_).value_or(QDate::currentDate());
    showDate(echeance, dateEcheance, document.date_echeance, date);
    showDate(livraison, dateLivraison, document.date_livraison, date);
    // A nature of another program's is shown, so that saving keeps it.
    if (nature->findText(document.nature) < 0)
        nature->addItem(document.nature);
    // After the add above, findText always finds the text; an empty nature selects the empty first
    // item.
    nature->setCurrentIndex(nature->findText(document.nature));
    debits->setChecked(document.tva_debits == 1);
    // The stored rate is the percentage times 100 and the amount is in cents: 1250 shows as 12.50
    // % and 4999 as 49.99 €.
    remisePourcent->setValue(document.remise_pourcent / 100.0);
    remiseMontant->setValue(double(document.remise_montant) / 100);
    remiseMotif->setText(document.remise_motif);
}

void DocumentMentions::propose(const QDate &date, int delay)
{
    // Ticking the box also enables the due-date picker through the toggled connection.
    echeance->setChecked(true);
    followDate(date, delay);
    livraison->setChecked(false);
    // The delivery date is set even though its box is unticked, so ticking it starts at the
    // document's date.
    dateLivraison->setDate(date);
    nature->setCurrentIndex(0);
    debits->setChecked(false);
    remisePourcent->setValue(0);
    remiseMontant->setValue(0);
    remiseMotif->clear();
}

void DocumentMentions::followDate(const QDate &date, int delay)
{
    // For example, 10/03/2025 with a delay of 30 gives 09/04/2025.
    dateEcheance->setDate(date.addDays(delay));
}

void DocumentMentions::readInto(Document &document) const
{
    // An unticked box stores an empty text, whatever date its picker shows.
    document.date_echeance = echeance->isChecked() ? sqlite_date(dateEcheance->date()) : QString();
    document.date_livraison = livraison->isChecked() ? sqlite_date(dateLivraison->date()) : QString();
    document.nature = nature->currentText();
    document.tva_debits = debits->isChecked() ? 1 : 0;
    // Rounded rather than truncated, because 12.29 * 100 comes out just under 1229 as a double;
    // lround gives 1229.
    document.remise_pourcent = int(std::lround(remisePourcent->value() * 100));
    document.remise_montant = std::llround(remiseMontant->value() * 100);
    document.remise_motif = trimmed(remiseMotif->text());
}
