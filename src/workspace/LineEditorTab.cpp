#include "workspace/TForm2.h"

#include "domain/Amounts.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Lines.h"
#include "storage/Text.h"
#include "workspace/PriceEntry.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {
const QString rowPrefix = QStringLiteral("ligne_");
const QString referencePrefix = QStringLiteral("reference_");
const QString descriptionPrefix = QStringLiteral("description_");
const QString quantitePrefix = QStringLiteral("quantite_");
const QString prixPrefix = QStringLiteral("prix_unitaire_");
const QString ordrePrefix = QStringLiteral("ordre_");
const QString quantiteDecimalePrefix = QStringLiteral("quantite_decimale_");
const QString tauxPrefix = QStringLiteral("taux_tva_");
const QString unitePrefix = QStringLiteral("unite_");
const QString montantPrefix = QStringLiteral("montant_");

constexpr int minimumCount = 1;
constexpr int maximumCount = 1000000;

// Row geometry is laid out for 96 dots per inch and scaled to the screen;
// halves go to the even number, as the default rounding mode does.
int scaled(int pixels, double ratio)
{
    return static_cast<int>(std::nearbyint(pixels * ratio));
}

QSpinBox *countField(QWidget *row)
{
    auto *spin = new QSpinBox(row);
    spin->setRange(minimumCount, maximumCount);
    spin->setValue(1);
    return spin;
}

QComboBox *rateField(QWidget *row)
{
    auto *combo = new QComboBox(row);
    for (const int rate : vatRates)
        combo->addItem(vatRateText(rate), rate);
    return combo;
}

QComboBox *unitField(QWidget *row)
{
    auto *combo = new QComboBox(row);
    for (const LineUnit &unit : lineUnits)
        combo->addItem(QString::fromUtf8(unit.caption), QLatin1String(unit.code));
    return combo;
}

// Selects the entry holding `value`; a value the list lacks (written by
// another program) is added, so that saving the line keeps it.
void selectData(QComboBox *combo, const QVariant &value, const QString &caption)
{
    int index = combo->findData(value);
    if (index < 0) {
        combo->addItem(caption, value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

Memo *textField(QWidget *row)
{
    auto *memo = new Memo(row);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// The count as typed, even while the field still has the focus: a text that
// is not a whole number reads as the minimum, any other is clamped.
int countValue(const QSpinBox *spin)
{
    bool ok = false;
    const qlonglong typed = spin->cleanText().trimmed().toLongLong(&ok);
    if (!ok)
        return spin->minimum();
    return static_cast<int>(std::clamp<qlonglong>(typed, spin->minimum(), spin->maximum()));
}
// Whether the count's range holds the quantity, from a thousandth up.
bool countable(qint64 quantityMilli)
{
    return quantityMilli > 0 && quantityMilli <= maximumCount * qint64(1000);
}

// A memo or a price field the user has not touched shows its text as a new
// one would: cursor at the start (at the end for the price), nothing
// selected, scrolled to the top left.
void putBack(Memo *memo)
{
    QTextCursor cursor = memo->textCursor();
    if (cursor.position() != 0 || cursor.hasSelection()) {
        cursor.setPosition(0);
        memo->setTextCursor(cursor);
    }
    for (QScrollBar *bar : { memo->horizontalScrollBar(), memo->verticalScrollBar() }) {
        if (bar->value() != 0)
            bar->setValue(0);
    }
}

void putBack(QLineEdit *edit)
{
    const int end = int(edit->text().size());
    if (edit->cursorPosition() != end || edit->hasSelectedText())
        edit->setCursorPosition(end);
}

// What a row's fields show, compared with what they were filled with to
// tell an edit from a value typed and typed back.
struct FieldValues {
    QString reference;
    QString description;
    QString quantite;
    QString prix;
    QString ordre;
    QString quantiteDecimale;
    int taux = -1;
    int unite = -1;

    bool operator==(const FieldValues &) const = default;
};

// One row of the line area. Rows are kept from one rebuild to the next and
// refilled, which gives what new rows would show; a row whose fields nobody
// has touched since it was filled, showing a line that has not changed,
// needs nothing more.
class LineRow : public QFrame {
public:
    explicit LineRow(QWidget *parent)
        : QFrame(parent)
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setContextMenuPolicy(Qt::CustomContextMenu);
        reference = textField(this);
        description = textField(this);
        quantite = countField(this);
        prix = new QLineEdit(this);
        ordre = countField(this);
        quantiteDecimale = new QLineEdit(this);
        taux = rateField(this);
        unite = unitField(this);
        montant = new QLabel(this);
        montant->setTextFormat(Qt::PlainText);
        montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Any change of a field's content, typed or set by a program.
        const auto touched = [this] { m_filled = false; };
        connect(reference->document(), &QTextDocument::contentsChanged, this, touched);
        connect(description->document(), &QTextDocument::contentsChanged, this, touched);
        connect(quantite, &QSpinBox::textChanged, this, touched);
        connect(prix, &QLineEdit::textChanged, this, touched);
        connect(ordre, &QSpinBox::textChanged, this, touched);
        connect(quantiteDecimale, &QLineEdit::textChanged, this, touched);
        connect(taux, &QComboBox::currentIndexChanged, this, touched);
        connect(unite, &QComboBox::currentIndexChanged, this, touched);
        // Where the cursor, the selection or the scrolling of a field has gone.
        const auto moved = [this] { m_viewMoved = true; };
        for (Memo *memo : { reference, description }) {
            connect(memo, &QPlainTextEdit::cursorPositionChanged, this, moved);
            connect(memo, &QPlainTextEdit::selectionChanged, this, moved);
            connect(memo->horizontalScrollBar(), &QScrollBar::valueChanged, this, moved);
            connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, this, moved);
        }
        connect(prix, &QLineEdit::cursorPositionChanged, this, moved);
        connect(prix, &QLineEdit::selectionChanged, this, moved);
        // The amount follows what is typed; a fill computes it once, at its end.
        const auto amountInputChanged = [this] {
            if (m_filling)
                return;
            showAmount();
            if (onAmountChanged)
                onAmountChanged();
        };
        connect(quantite, &QSpinBox::textChanged, this, amountInputChanged);
        connect(prix, &QLineEdit::textChanged, this, amountInputChanged);
        connect(quantiteDecimale, &QLineEdit::textChanged, this, amountInputChanged);
        connect(taux, &QComboBox::currentIndexChanged, this, amountInputChanged);
    }

    void fill(const Line &line, double ratio, int top)
    {
        const QString id_ligne = QString::number(line.id);
        if (!m_named || line.id != m_line.id)
            name(id_ligne);
        if (m_tag != line.id) {
            setProperty("tag", line.id);
            m_tag = line.id;
        }
        if (m_filled && line == m_line && ratio == m_ratio && top == m_top) {
            if (m_viewMoved) {
                putBack(reference);
                putBack(description);
                putBack(prix);
            }
        } else {
            m_filling = true;
            setGeometry(0, top, scaled(881, ratio), scaled(75, ratio));
            reference->setText(line.reference);
            reference->setGeometry(
                scaled(32, ratio), scaled(5, ratio), scaled(175, ratio), scaled(70, ratio));
            description->setText(line.description);
            description->setGeometry(
                scaled(216, ratio), scaled(5, ratio), scaled(175, ratio), scaled(70, ratio));
            quantite->setValue(std::clamp(line.quantite, minimumCount, maximumCount));
            prix->setText(entryCentsText(line.prix_unitaire));
            ordre->setValue(std::clamp(line.ordre, minimumCount, maximumCount));
            // A quantity the count cannot hold (none yet, or out of its range)
            // is shown as the count shows it.
            m_shownCount = quantite->value();
            m_shownMilli
                = countable(line.quantite_milliemes) ? line.quantite_milliemes : m_shownCount * qint64(1000);
            quantiteDecimale->setText(quantityText(m_shownMilli));
            selectData(taux, line.taux_tva, vatRateText(line.taux_tva));
            selectData(unite, line.unite, line.unite);
            const struct {
                QWidget *field;
                int left;
                int top;
            } smallFields[] = { { quantite, 424, 20 }, { prix, 593, 20 }, { ordre, 760, 20 },
                { quantiteDecimale, 424, 48 }, { taux, 593, 48 }, { unite, 760, 48 } };
            for (const auto &small : smallFields) {
                small.field->setGeometry(scaled(small.left, ratio), scaled(small.top, ratio),
                    scaled(121, ratio), small.field->sizeHint().height());
            }
            // Above the small fields, up to the row's right edge.
            montant->setGeometry(scaled(424, ratio), scaled(2, ratio), scaled(881 - 424 - 8, ratio),
                scaled(20, ratio) - scaled(2, ratio));
            m_filling = false;
            showAmount();
            m_loaded = fieldValues();
            m_line = line;
            m_ratio = ratio;
            m_top = top;
            m_filled = true;
        }
        m_viewMoved = false;
        show();
    }

    // Out of use: hidden, and found by no name.
    void park()
    {
        if (!m_named)
            return;
        hide();
        name(QString());
        setProperty("tag", QVariant());
        m_tag = -1;
        m_named = false;
    }

    // Whether the row shows a line of the last rebuild.
    bool inUse() const { return m_named; }

    // Whether a field differs from what the last fill put into it.
    bool edited() const { return m_named && fieldValues() != m_loaded; }

    // The line's figures as typed; none when its quantity or price cannot be
    // read, as the save would refuse or not store them.
    const std::optional<AmountLine> &amountLine() const { return m_amountLine; }

    // Called when a typed quantity, price or rate changes the line's amount.
    std::function<void()> onAmountChanged;

    // The quantity to save in thousandths: the decimal field when the user
    // changed it, else the whole count when the user changed that; none when
    // the decimal field holds no quantity the count's range allows, and
    // *refusal then says why.
    std::optional<qint64> quantityMilli(QString *refusal) const
    {
        const QString text = trimmed(quantiteDecimale->text());
        const std::optional<qint64> typed = parseQuantity(text);
        if (!typed) {
            *refusal = QStringLiteral("La quantité « %1 » n'est pas un nombre d'au plus trois décimales !")
                           .arg(text);
            return std::nullopt;
        }
        if (!countable(*typed)) {
            *refusal = QStringLiteral("La quantité « %1 » doit être comprise entre 0,001 et %2 !")
                           .arg(text, QString::number(maximumCount));
            return std::nullopt;
        }
        if (*typed != m_shownMilli)
            return typed;
        const int count = countValue(quantite);
        return count != m_shownCount ? count * qint64(1000) : typed;
    }

    Memo *reference;
    Memo *description;
    QSpinBox *quantite;
    QLineEdit *prix;
    QSpinBox *ordre;
    QLineEdit *quantiteDecimale;
    QComboBox *taux;
    QComboBox *unite;
    QLabel *montant;

private:
    FieldValues fieldValues() const
    {
        return { reference->text(), description->text(), quantite->text(), prix->text(), ordre->text(),
            quantiteDecimale->text(), taux->currentIndex(), unite->currentIndex() };
    }

    std::optional<AmountLine> typedAmountLine() const
    {
        QString refusal;
        const std::optional<qint64> quantity = quantityMilli(&refusal);
        if (!quantity)
            return std::nullopt;
        std::optional<qint64> cents;
        try {
            cents = correctPrix(prix->text());
        } catch (const ConversionError &) {
            // Out of range: the save refuses the line.
        }
        if (!cents)
            return std::nullopt;
        return AmountLine { *quantity, *cents, taux->currentData().toInt() };
    }

    void showAmount()
    {
        m_amountLine = typedAmountLine();
        const QString text = QStringLiteral("Montant HT : ")
            + (m_amountLine ? euroText(lineAmount(m_amountLine->quantityMilli, m_amountLine->unitPriceCents))
                            : QStringLiteral("illisible"));
        if (montant->text() != text)
            montant->setText(text);
    }

    void name(const QString &id_ligne)
    {
        const auto named = [&id_ligne](const QString &prefix) {
            return id_ligne.isEmpty() ? QString() : prefix + id_ligne;
        };
        setObjectName(named(rowPrefix));
        reference->setObjectName(named(referencePrefix));
        description->setObjectName(named(descriptionPrefix));
        quantite->setObjectName(named(quantitePrefix));
        prix->setObjectName(named(prixPrefix));
        ordre->setObjectName(named(ordrePrefix));
        quantiteDecimale->setObjectName(named(quantiteDecimalePrefix));
        taux->setObjectName(named(tauxPrefix));
        unite->setObjectName(named(unitePrefix));
        montant->setObjectName(named(montantPrefix));
        m_named = !id_ligne.isEmpty();
    }

    Line m_line;
    FieldValues m_loaded;
    std::optional<AmountLine> m_amountLine;
    int m_shownCount = 0;
    qint64 m_shownMilli = 0;
    double m_ratio = 0;
    int m_top = -1;
    qint64 m_tag = -1;
    bool m_named = false;
    bool m_filled = false;
    bool m_viewMoved = false;
    bool m_filling = false;
};

// The rows showing the lines of the last rebuild.
QList<LineRow *> rowsInUse(QWidget *lineArea)
{
    QList<LineRow *> rows;
    for (QObject *child : lineArea->children()) {
        auto *row = dynamic_cast<LineRow *>(child);
        if (row && row->inUse())
            rows.append(row);
    }
    return rows;
}

// A field of a row, found again by its name; a row the rebuild did not make
// (a line added since) has none.
template <typename T> T *rowField(QWidget *row, const QString &name)
{
    T *field = row ? row->findChild<T *>(name, Qt::FindDirectChildrenOnly) : nullptr;
    if (!field)
        throw KorvaneError(QStringLiteral("Champ introuvable : ") + name);
    return field;
}

} // namespace

void TForm2::buildLineEditorTab()
{
    auto *layout = new QVBoxLayout(TabSheet6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = named(new QFrame(TabSheet6), "Panel2");
    Panel2->setFixedHeight(104);
    Panel2->setMinimumWidth(860);
    auto place = [](QWidget *w, int left, int top, int width = -1, int height = -1) {
        if (width < 0)
            w->adjustSize();
        // The desktop's font may be wider than the one the layout was drawn
        // with: a caption is never cut.
        int shown = width < 0 ? w->width() : width;
        if (qobject_cast<QPushButton *>(w))
            shown = std::max(shown, w->sizeHint().width());
        w->setGeometry(left, top, shown, height < 0 ? w->height() : height);
        return w;
    };
    Label42 = named(new QLabel(Panel2), "Label42");
    place(Label42, 16, 8, 80, 16);
    Label37 = named(new QLabel(QStringLiteral("Facture - devis :"), Panel2), "Label37");
    place(Label37, 80, 24, 96, 21);
    ComboBox5 = named(new PickList(Panel2), "ComboBox5");
    place(ComboBox5, 176, 24, 145, 21);
    Button12 = named(new QPushButton(QStringLiteral("Ajouter une ligne"), Panel2), "Button12");
    place(Button12, 327, 24, 113, 25);
    Button15 = named(new QPushButton(QStringLiteral("Supprimer"), Panel2), "Button15");
    place(Button15, 464, 24, 75, 25);
    Button13 = named(new QPushButton(QStringLiteral("Enregistrer"), Panel2), "Button13");
    place(Button13, 552, 24, 75, 25);
    Button14 = named(new QPushButton(QStringLiteral("Transformer le devis en facture"), Panel2), "Button14");
    place(Button14, 664, 24, 177, 25);
    Button16
        = named(new QPushButton(QStringLiteral("Définir le PDF de la facture/devis"), Panel2), "Button16");
    place(Button16, 16, 59, 201, 25);
    Button17
        = named(new QPushButton(QStringLiteral("Ouvrir le PDF de la facture/devis"), Panel2), "Button17");
    place(Button17, 235, 58, 193, 25);
    Button18
        = named(new QPushButton(QStringLiteral("Génerer le PDF de la facture/devis"), Panel2), "Button18");
    place(Button18, 451, 58, 201, 25);
    exportEInvoiceButton = named(
        new QPushButton(QStringLiteral("Exporter la facture électronique"), Panel2), "exportEInvoiceButton");
    place(exportEInvoiceButton, 664, 58, 177, 25);
    layout->addWidget(Panel2);

    ScrollBox1 = named(new QScrollArea(TabSheet6), "ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lineArea = named(new QWidget, "lineArea");
    Panel3 = named(new QFrame(lineArea), "Panel3");
    Panel3->setGeometry(0, 0, 881, 50);
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto header = [this, &place](const char *name, const QString &caption, int left) {
        auto *label = named(new QLabel(caption, Panel3), name);
        place(label, left, 16);
        return label;
    };
    Label38 = header("Label38", QStringLiteral("Référence"), 32);
    Label45 = header("Label45", QStringLiteral("Description"), 216);
    Label39 = header("Label39", QStringLiteral("Quantité"), 424);
    Label40 = header("Label40", QStringLiteral("Prix unitaire"), 593);
    Ordre_lab = header("Ordre_lab", QStringLiteral("Ordre"), 760);
    Label46 = header("Label46", QStringLiteral("Quantité (décimales)"), 424);
    Label47 = header("Label47", QStringLiteral("Taux de TVA"), 593);
    Label48 = header("Label48", QStringLiteral("Unité"), 760);
    lineArea->resize(881, 50);
    ScrollBox1->setWidget(lineArea);
    layout->addWidget(ScrollBox1, 1);

    // Under the rows, always in view however far they are scrolled.
    PanelTotaux = named(new QFrame(TabSheet6), "PanelTotaux");
    PanelTotaux->setFrameShape(QFrame::StyledPanel);
    auto *totals = new QHBoxLayout(PanelTotaux);
    totals->setContentsMargins(16, 6, 16, 6);
    totals->setSpacing(32);
    const auto total = [this, totals](const char *name) {
        auto *label = named(new QLabel(PanelTotaux), name);
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        totals->addWidget(label);
        return label;
    };
    LabelTotalHT = total("LabelTotalHT");
    LabelTotalTVA = total("LabelTotalTVA");
    LabelTotalTTC = total("LabelTotalTTC");
    totals->addStretch(1);
    layout->addWidget(PanelTotaux);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Supprimer1 = PopupMenu1->addAction(QStringLiteral("Supprimer"));
    Supprimer1->setObjectName(QStringLiteral("Supprimer1"));

    onClick(Button12, this, [this] { Button12Click(); });
    onClick(Button13, this, [this] { Button13Click(); });
    onClick(Button14, this, [this] { Button14Click(); });
    onClick(Button15, this, [this] { Button15Click(); });
    onClick(Button16, this, [this] { Button16Click(); });
    onClick(Button17, this, [this] { Button17Click(); });
    onClick(Button18, this, [this] { Button18Click(); });
    onClick(exportEInvoiceButton, this, [this] { exportEInvoiceClick(); });
    connect(Supprimer1, &QAction::triggered, this, [this] { guarded([this] { Supprimer1Click(); }); });
    connect(ComboBox5, &QComboBox::activated, this, [this] { guarded([this] { ComboBox5Change(); }); });
}

void TForm2::rafraichit_lignes()
{
    const double ratio = state.resolution_ecran / 96.0;

    // The rows of the previous rebuild are used again rather than destroyed
    // and created anew; each is renamed after the line it now shows and
    // refilled from the database, so that the user's unsaved edits are gone,
    // as they would be with new rows. Rows left over are hidden, without
    // names: an old line's row is never found again.
    popupComponent = nullptr;
    QList<LineRow *> rows;
    for (QObject *child : lineArea->children()) {
        if (auto *row = dynamic_cast<LineRow *>(child))
            rows.append(row);
    }
    // A field that had the focus loses it, as when its row is destroyed.
    if (QWidget *focused = window()->focusWidget()) {
        for (LineRow *row : std::as_const(rows)) {
            if (row->isAncestorOf(focused)) {
                focused->clearFocus();
                break;
            }
        }
    }

    // The header is a window control: it follows the same scale so that its
    // captions stay above the rows' fields.
    Panel3->setGeometry(0, 0, scaled(881, ratio), scaled(50, ratio));
    const struct {
        QLabel *label;
        int left;
        int top;
    } captions[] = { { Label38, 32, 16 }, { Label45, 216, 16 }, { Label39, 424, 16 }, { Label40, 593, 16 },
        { Ordre_lab, 760, 16 }, { Label46, 424, 32 }, { Label47, 593, 32 }, { Label48, 760, 32 } };
    for (const auto &caption : captions)
        caption.label->move(scaled(caption.left, ratio), scaled(caption.top, ratio));

    // The page applies VAT as the stored document says.
    tvaLignes = readDocument(connection(), state.id_facture_devis).tva == 1;

    int haut = scaled(50, ratio);
    qsizetype used = 0;
    for (const Line &line : readLines(connection(), state.id_facture_devis)) {
        LineRow *row;
        if (used < rows.size()) {
            row = rows.at(used);
        } else {
            row = new LineRow(lineArea);
            row->onAmountChanged = [this] { afficheTotaux(); };
            connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &pos) {
                popupComponent = row;
                PopupMenu1->popup(row->mapToGlobal(pos));
            });
            rows.append(row);
        }
        ++used;
        row->fill(line, ratio, haut);
        haut += scaled(75, ratio);
    }
    for (qsizetype i = used; i < rows.size(); ++i)
        rows.at(i)->park();

    lineArea->resize(std::max(Panel3->width(), scaled(881, ratio)), std::max(haut, Panel3->height()));
    afficheTotaux();
}

void TForm2::afficheTotaux()
{
    std::vector<AmountLine> lines;
    bool readable = true;
    for (const LineRow *row : rowsInUse(lineArea)) {
        if (const std::optional<AmountLine> &line = row->amountLine())
            lines.push_back(*line);
        else
            readable = false;
    }
    // A line left out would make every total wrong: none is shown.
    if (!readable) {
        LabelTotalHT->setText(
            QStringLiteral("Total HT : non calculé, une ligne a une quantité ou un prix illisible"));
        LabelTotalTVA->setText(QStringLiteral("TVA : non calculée"));
        LabelTotalTTC->setText(QStringLiteral("Total TTC : non calculé"));
        return;
    }
    const DocumentTotals totals = documentTotals(lines, tvaLignes);
    LabelTotalHT->setText(QStringLiteral("Total HT : ") + euroText(totals.netCents));
    QString vat = QStringLiteral("TVA : ") + euroText(totals.vatCents);
    // The page then prints each rate's VAT.
    if (tvaLignes && totals.rates.size() > 1) {
        QStringList perRate;
        for (const RateTotal &rate : totals.rates)
            perRate << vatRateText(rate.vatRate) + QStringLiteral(" : ") + euroText(rate.vatCents);
        vat += QStringLiteral(" (") + perRate.join(QStringLiteral(" ; ")) + QLatin1Char(')');
    }
    LabelTotalTVA->setText(vat);
    LabelTotalTTC->setText(QStringLiteral("Total TTC : ") + euroText(totals.grossCents));
}

bool TForm2::lignesModifiees()
{
    const QList<LineRow *> rows = rowsInUse(lineArea);
    return std::any_of(rows.cbegin(), rows.cend(), [](const LineRow *row) { return row->edited(); });
}

bool TForm2::enregistreOuOublieLignes()
{
    if (!lignesModifiees())
        return true;
    switch (platform().askYesNoCancel(QStringLiteral("Enregistrer les modifications ?"))) {
    case Platform::Answer::Yes:
        return enregistreLignes();
    case Platform::Answer::No:
        rafraichit_lignes();
        return true;
    case Platform::Answer::Cancel:
        break;
    }
    return false;
}

void TForm2::ComboBox5Change()
{
    const qint64 id = ComboBox5->selectedId();
    if (!enregistreOuOublieLignes()) {
        ComboBox5->selectId(state.id_facture_devis);
        return;
    }
    state.id_facture_devis = id;
    rafraichit_lignes();
    if (readDocument(connection(), id).est_devis == 1) {
        Button14->show();
        Label42->setText(QStringLiteral("DEVIS"));
    } else {
        Button14->hide();
        Label42->setText(QStringLiteral("FACTURE"));
    }
}

void TForm2::Button12Click()
{
    Button13Click();
    insertEmptyLine(connection(), state.id_facture_devis);
    rafraichit_lignes();
}

void TForm2::Button13Click()
{
    enregistreLignes();
}

bool TForm2::enregistreLignes()
{
    bool savedAsShown = true;
    // The stored lines drive the save. Their ids are read first, so that the
    // updates of the order never disturb the walk over the lines.
    const QList<Line> stored = readLines(connection(), state.id_facture_devis);
    for (const Line &storedLine : stored) {
        const QString id_ligne = QString::number(storedLine.id);
        try {
            QWidget *row = lineArea->findChild<QWidget *>(rowPrefix + id_ligne, Qt::FindDirectChildrenOnly);
            rowField<QLineEdit>(row, quantiteDecimalePrefix + id_ligne);
            QString refusal;
            const std::optional<qint64> quantity = static_cast<LineRow *>(row)->quantityMilli(&refusal);
            if (!quantity) {
                // Never read as some other number: the line keeps what it holds.
                platform().message(refusal);
                savedAsShown = false;
                continue;
            }
            Line line;
            line.id = storedLine.id;
            line.reference = rowField<Memo>(row, referencePrefix + id_ligne)->text();
            line.description = rowField<Memo>(row, descriptionPrefix + id_ligne)->text();
            const QString prix = rowField<QLineEdit>(row, prixPrefix + id_ligne)->text();
            // A price that is not a number is stored as 0, which is not what
            // the row shows.
            if (!correctPrix(prix))
                savedAsShown = false;
            line.prix_unitaire = prixSaisi(prix);
            line.ordre = countValue(rowField<QSpinBox>(row, ordrePrefix + id_ligne));
            line.quantite_milliemes = *quantity;
            line.quantite = wholeQuantity(*quantity);
            line.taux_tva = rowField<QComboBox>(row, tauxPrefix + id_ligne)->currentData().toInt();
            line.unite = rowField<QComboBox>(row, unitePrefix + id_ligne)->currentData().toString();
            updateLine(connection(), line);
        } catch (const DatabaseError &) {
            // The database refuses the write (full disk, read-only file): no
            // field is to blame, and the next lines would fail alike. The
            // rows keep what was typed, to be saved again later.
            throw;
        } catch (const std::exception &) {
            // One bad line must not keep the others from being saved.
            platform().message(QStringLiteral("Les champs ne sont pas bien remplis !"));
            savedAsShown = false;
        }
    }

    rafraichit_lignes();
    return savedAsShown;
}

void TForm2::Button15Click()
{
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer cette facture/devis ?")))
        return;
    deleteDocument(connection(), state.id_facture_devis);
    rafraichitFactureDevis(true, 0);
    if (ComboBox5->count() > 0) {
        ComboBox5->setCurrentIndex(0);
        rafraichit_lignes();
    } else {
        ComboBox5->setCurrentIndex(-1);
    }
    PageControl1->setCurrentWidget(TabSheet6);
    platform().message(QStringLiteral("Supprimé !"));
}

void TForm2::Supprimer1Click()
{
    if (!popupComponent)
        return;
    const qint64 id_ligne = popupComponent->property("tag").toLongLong();
    deleteLine(connection(), id_ligne);
    rafraichit_lignes();
    platform().message(QStringLiteral("Ligne supprimée !"));
}
