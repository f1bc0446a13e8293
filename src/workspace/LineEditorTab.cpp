#include "workspace/LineEditorTab.h"

#include "domain/Amounts.h"
#include "domain/CatalogueLines.h"
#include "domain/DocumentLifecycle.h"
#include "domain/LineActions.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Text.h"
#include "workspace/ArticleSuggestions.h"
#include "workspace/CatalogueChooser.h"
#include "workspace/LifecycleBar.h"
#include "workspace/ShownOutcome.h"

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
constexpr int maximumCount = maxLineCount;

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

// A description wraps at the field's width, as the page prints it; a
// scroll bar shows only for a text taller than the field.
Memo *wrappingTextField(QWidget *row)
{
    auto *memo = new Memo(row);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
        description = wrappingTextField(this);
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
        // The count, hidden, follows the decimal quantity, which is the one
        // the user types: what reads the count finds the same quantity.
        quantite->hide();
        connect(quantiteDecimale, &QLineEdit::textEdited, this, [this] {
            const std::optional<qint64> typed = parseQuantity(trimmed(quantiteDecimale->text()));
            if (typed && countable(*typed))
                quantite->setValue(std::clamp(wholeQuantity(*typed), minimumCount, maximumCount));
        });
        // What the user types in the reference or the description, for the
        // completer; a fill or an article taken is no typing.
        for (Memo *memo : { reference, description }) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
                if (!m_filling && onTyped)
                    onTyped(memo);
            });
        }
    }

    // Fills the fields with an article of the catalogue, as if typed: the
    // line keeps this copy once saved.
    void takeArticle(const Article &article)
    {
        m_filling = true;
        reference->setText(article.reference);
        description->setText(article.description);
        prix->setText(entryCentsText(article.prix_unitaire));
        selectData(taux, article.taux_tva, vatRateText(article.taux_tva));
        selectData(unite, article.unite, article.unite);
        m_filling = false;
        showAmount();
        if (onAmountChanged)
            onAmountChanged();
    }

    void fill(const Line &line, double ratio, int top, int width)
    {
        const QString id_ligne = QString::number(line.id);
        if (!m_named || line.id != m_line.id)
            name(id_ligne);
        if (m_tag != line.id) {
            setProperty("tag", line.id);
            m_tag = line.id;
        }
        if (m_filled && line == m_line && ratio == m_ratio && top == m_top) {
            layOut(width);
            if (m_viewMoved) {
                putBack(reference);
                putBack(description);
                putBack(prix);
            }
        } else {
            m_filling = true;
            m_ratio = ratio;
            m_top = top;
            reference->setText(line.reference);
            description->setText(line.description);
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
            m_width = -1;
            layOut(width);
            m_filling = false;
            showAmount();
            m_loaded = fieldValues();
            m_line = line;
            m_filled = true;
        }
        m_viewMoved = false;
        show();
    }

    // Places the row and its fields for a line area `width` wide: the
    // description takes what the area has beyond the row's drawn width, the
    // fields after it move right by as much.
    void layOut(int width)
    {
        const double ratio = m_ratio;
        const int drawn = scaled(881, ratio);
        const int rowWidth = std::max(drawn, width);
        if (rowWidth == m_width)
            return;
        m_width = rowWidth;
        const int extra = rowWidth - drawn;
        setGeometry(0, m_top, rowWidth, scaled(75, ratio));
        reference->setGeometry(scaled(32, ratio), scaled(5, ratio), scaled(175, ratio), scaled(70, ratio));
        description->setGeometry(
            scaled(216, ratio), scaled(5, ratio), scaled(175, ratio) + extra, scaled(70, ratio));
        // The count keeps its place, hidden; the decimal quantity is shown
        // where the count was, the only quantity field in view.
        const struct {
            QWidget *field;
            int left;
            int top;
        } smallFields[] = { { quantite, 424, 20 }, { prix, 593, 20 }, { ordre, 760, 20 },
            { quantiteDecimale, 424, 20 }, { taux, 593, 48 }, { unite, 760, 48 } };
        for (const auto &small : smallFields) {
            small.field->setGeometry(scaled(small.left, ratio) + extra, scaled(small.top, ratio),
                scaled(121, ratio), small.field->sizeHint().height());
        }
        // Above the small fields, up to the row's right edge.
        montant->setGeometry(scaled(424, ratio) + extra, scaled(2, ratio), scaled(881 - 424 - 8, ratio),
            scaled(20, ratio) - scaled(2, ratio));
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
    // Called with the reference or description field the user typed in.
    std::function<void(Memo *)> onTyped;

    // The quantity the user means: the decimal field when the user changed
    // it (or left it unreadable), else the whole count when the user changed
    // that.
    QString quantityMeant() const
    {
        const QString text = trimmed(quantiteDecimale->text());
        if (parseQuantity(text) != m_shownMilli)
            return text;
        const int count = countValue(quantite);
        return count != m_shownCount ? quantityText(count * qint64(1000)) : text;
    }

    // The line as the row shows it, to be saved.
    TypedLine typedLine() const
    {
        return { m_tag, reference->text(), description->text(), quantityMeant(), prix->text(),
            countValue(ordre), taux->currentData().toInt(), unite->currentData().toString() };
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
        const std::optional<qint64> quantity = lineQuantity(quantityMeant(), &refusal);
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
    int m_width = -1; // as last laid out
    qint64 m_tag = -1;
    bool m_named = false;
    bool m_filled = false;
    bool m_viewMoved = false;
    bool m_filling = false;
};

// The rows showing the lines of the last rebuild.
QList<LineRow *> rowsInUse(QWidget *m_lineArea)
{
    QList<LineRow *> rows;
    for (QObject *child : m_lineArea->children()) {
        auto *row = dynamic_cast<LineRow *>(child);
        if (row && row->inUse())
            rows.append(row);
    }
    return rows;
}

} // namespace

LineEditorTab::LineEditorTab(
    Session &session, WorkspaceState &state, WarmConverter &warmConverter, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet6", parent)
    , m_warmConverter(warmConverter)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = named(new QFrame(this), "Panel2");
    m_toolbar->setFixedHeight(128);
    m_toolbar->setMinimumWidth(860);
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
    m_kindLabel = named(new QLabel(m_toolbar), "Label42");
    place(m_kindLabel, 16, 8, 80, 16);
    auto *Label37 = named(new QLabel(QStringLiteral("Facture - devis :"), m_toolbar), "Label37");
    place(Label37, 80, 24, 96, 21);
    m_documentChooser = named(new PickList(m_toolbar), "ComboBox5");
    place(m_documentChooser, 176, 24, 145, 21);
    m_addLineButton = named(new QPushButton(QStringLiteral("Ajouter une ligne"), m_toolbar), "Button12");
    place(m_addLineButton, 327, 24, 113, 25);
    m_addFromCatalogueButton = named(
        new QPushButton(QStringLiteral("Ajouter depuis le catalogue…"), m_toolbar), "addFromCatalogueButton");
    place(m_addFromCatalogueButton, m_addLineButton->geometry().right() + 6, 24);
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_toolbar), "Button13");
    place(m_saveButton, m_addFromCatalogueButton->geometry().right() + 6, 24, 75, 25);
    m_convertButton
        = named(new QPushButton(QStringLiteral("Transformer le devis en facture"), m_toolbar), "Button14");
    place(m_convertButton, 451, 92, 201, 25);
    m_choosePdfButton
        = named(new QPushButton(QStringLiteral("Définir le PDF de la facture/devis"), m_toolbar), "Button16");
    place(m_choosePdfButton, 16, 59, 201, 25);
    m_openPdfButton
        = named(new QPushButton(QStringLiteral("Ouvrir le PDF de la facture/devis"), m_toolbar), "Button17");
    place(m_openPdfButton, 235, 58, 193, 25);
    m_makePdfButton
        = named(new QPushButton(QStringLiteral("Génerer le PDF de la facture/devis"), m_toolbar), "Button18");
    place(m_makePdfButton, 451, 58, 201, 25);
    m_exportEInvoiceButton
        = named(new QPushButton(QStringLiteral("Exporter la facture électronique"), m_toolbar),
            "exportEInvoiceButton");
    place(m_exportEInvoiceButton, 664, 58, 177, 25);
    // Away from the line buttons, below the others: it deletes the whole
    // document, not a line.
    m_deleteDocumentButton
        = named(new QPushButton(QStringLiteral("Supprimer le document"), m_toolbar), "Button15");
    place(m_deleteDocumentButton, 664, 92, 177, 25);
    layout->addWidget(m_toolbar);
    m_lifecycleBar = new LifecycleBar(session, state, this);
    m_lifecycleBar->mayAct = [this] { return enregistreOuOublieLignes(); };
    connect(m_lifecycleBar, &LifecycleBar::previewRequested, this, [this] { draftPreviewClick(); });
    connect(m_lifecycleBar, &LifecycleBar::documentMade, this, [this](qint64 id) {
        emit countersChanged();
        emit documentsChanged(id);
        emit showRequested();
    });
    layout->addWidget(m_lifecycleBar);

    m_scrollBox = named(new QScrollArea(this), "ScrollBox1");
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lineArea = named(new QWidget, "lineArea");
    m_headerPanel = named(new QFrame(m_lineArea), "Panel3");
    m_headerPanel->setGeometry(0, 0, 881, 50);
    m_headerPanel->setFrameShape(QFrame::StyledPanel);
    auto header = [this, &place](const char *name, const QString &caption, int left) {
        auto *label = named(new QLabel(caption, m_headerPanel), name);
        place(label, left, 16);
        return label;
    };
    m_referenceCaption = header("Label38", QStringLiteral("Référence"), 32);
    m_descriptionCaption = header("Label45", QStringLiteral("Description"), 216);
    m_quantityCaption = header("Label39", QStringLiteral("Quantité"), 424);
    m_priceCaption = header("Label40", QStringLiteral("Prix unitaire"), 593);
    m_orderCaption = header("Ordre_lab", QStringLiteral("Ordre"), 760);
    m_decimalQuantityCaption = header("Label46", QStringLiteral("Quantité (décimales)"), 424);
    m_rateCaption = header("Label47", QStringLiteral("Taux de TVA"), 593);
    m_unitCaption = header("Label48", QStringLiteral("Unité"), 760);
    // One quantity field is shown, under "Quantité".
    m_decimalQuantityCaption->hide();
    m_lineArea->resize(881, 50);
    m_scrollBox->setWidget(m_lineArea);
    layout->addWidget(m_scrollBox, 1);

    // Under the rows, always in view however far they are scrolled.
    m_totalsPanel = named(new QFrame(this), "PanelTotaux");
    m_totalsPanel->setFrameShape(QFrame::StyledPanel);
    auto *totals = new QHBoxLayout(m_totalsPanel);
    totals->setContentsMargins(16, 6, 16, 6);
    totals->setSpacing(32);
    const auto total = [this, totals](const char *name) {
        auto *label = named(new QLabel(m_totalsPanel), name);
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        totals->addWidget(label);
        return label;
    };
    m_netTotalLabel = total("LabelTotalHT");
    m_vatTotalLabel = total("LabelTotalTVA");
    m_grossTotalLabel = total("LabelTotalTTC");
    totals->addStretch(1);
    layout->addWidget(m_totalsPanel);

    m_suggestions = new ArticleSuggestions(this);
    m_scrollBox->viewport()->installEventFilter(this);

    m_lineMenu = named(new QMenu(this), "PopupMenu1");
    m_deleteLineAction = m_lineMenu->addAction(QStringLiteral("Supprimer"));
    m_deleteLineAction->setObjectName(QStringLiteral("Supprimer1"));

    onClick(m_addLineButton, this, [this] { Button12Click(); });
    onClick(m_addFromCatalogueButton, this, [this] { addFromCatalogueClick(); });
    onClick(m_saveButton, this, [this] { Button13Click(); });
    onClick(m_convertButton, this, [this] { Button14Click(); });
    onClick(m_deleteDocumentButton, this, [this] { Button15Click(); });
    onClick(m_choosePdfButton, this, [this] { Button16Click(); });
    onClick(m_openPdfButton, this, [this] { Button17Click(); });
    onClick(m_makePdfButton, this, [this] { Button18Click(); });
    onClick(m_exportEInvoiceButton, this, [this] { exportEInvoiceClick(); });
    connect(
        m_deleteLineAction, &QAction::triggered, this, [this] { guarded([this] { Supprimer1Click(); }); });
    connect(
        m_documentChooser, &QComboBox::activated, this, [this] { guarded([this] { ComboBox5Change(); }); });
}

void LineEditorTab::refresh()
{
    const double ratio = m_state.resolution_ecran / 96.0;

    // The rows of the previous rebuild are used again rather than destroyed
    // and created anew; each is renamed after the line it now shows and
    // refilled from the database, so that the user's unsaved edits are gone,
    // as they would be with new rows. Rows left over are hidden, without
    // names: an old line's row is never found again.
    m_menuRow = nullptr;
    QList<LineRow *> rows;
    for (QObject *child : m_lineArea->children()) {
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

    m_suggestions->close();
    // The page applies VAT as the stored document says.
    m_vatApplies = readDocument(connection(), m_state.id_facture_devis).tva == 1;

    int haut = scaled(50, ratio);
    qsizetype used = 0;
    for (const Line &line : readLines(connection(), m_state.id_facture_devis)) {
        LineRow *row;
        if (used < rows.size()) {
            row = rows.at(used);
        } else {
            row = new LineRow(m_lineArea);
            row->onAmountChanged = [this] { afficheTotaux(); };
            row->onTyped = [this, row](Memo *field) {
                m_suggestions->offer(field, [row](const Article &article) { row->takeArticle(article); });
            };
            connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &pos) {
                m_menuRow = row;
                m_lineMenu->popup(row->mapToGlobal(pos));
            });
            rows.append(row);
        }
        ++used;
        row->fill(line, ratio, haut, m_scrollBox->viewport()->width());
        haut += scaled(75, ratio);
    }
    for (qsizetype i = used; i < rows.size(); ++i)
        rows.at(i)->park();

    m_linesHeight = haut;
    layOutLines();
    afficheTotaux();
}

void LineEditorTab::layOutLines()
{
    const double ratio = m_state.resolution_ecran / 96.0;
    const int drawn = scaled(881, ratio);
    const int width = std::max(drawn, m_scrollBox->viewport()->width());
    const int extra = width - drawn;
    for (LineRow *row : rowsInUse(m_lineArea))
        row->layOut(width);
    // The header is a window control: it follows the same scale so that its
    // captions stay above the rows' fields, those after the description
    // moved as far as they are.
    m_headerPanel->setGeometry(0, 0, width, scaled(50, ratio));
    const struct {
        QLabel *label;
        int left;
        int top;
        int moved;
    } captions[] = { { m_referenceCaption, 32, 16, 0 }, { m_descriptionCaption, 216, 16, 0 },
        { m_quantityCaption, 424, 16, extra }, { m_priceCaption, 593, 16, extra },
        { m_orderCaption, 760, 16, extra }, { m_decimalQuantityCaption, 424, 32, extra },
        { m_rateCaption, 593, 32, extra }, { m_unitCaption, 760, 32, extra } };
    for (const auto &caption : captions)
        caption.label->move(scaled(caption.left, ratio) + caption.moved, scaled(caption.top, ratio));
    m_lineArea->resize(width, std::max(m_linesHeight, m_headerPanel->height()));
}

bool LineEditorTab::eventFilter(QObject *watched, QEvent *event)
{
    // The rows' width follows the scrolled area's, once the layout has set
    // it: also when the window was resized while another tab was shown.
    if (watched == m_scrollBox->viewport() && event->type() == QEvent::Resize) {
        m_suggestions->close();
        layOutLines();
    }
    return WorkspaceTab::eventFilter(watched, event);
}

void LineEditorTab::setCatalogue(const QList<Article> &articles)
{
    m_suggestions->setCatalogue(articles);
}

void LineEditorTab::addFromCatalogueClick()
{
    if (m_suggestions->matcher().articles().isEmpty()) {
        platform().message(
            QStringLiteral("Le catalogue est vide : ajoutez des articles dans l'onglet « Articles ». "));
        return;
    }
    auto *chooser = new CatalogueChooser(m_suggestions->matcher(), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::accepted, this, [this, chooser] {
        guarded([this, chooser] {
            // Unsaved edits are saved first, as "Ajouter une ligne" does.
            Button13Click();
            carriedOut(addArticleLines(connection(), m_state.id_facture_devis, chooser->chosen()));
            refresh();
        });
    });
    chooser->open();
}

void LineEditorTab::afficheTotaux()
{
    std::vector<AmountLine> lines;
    bool readable = true;
    for (const LineRow *row : rowsInUse(m_lineArea)) {
        if (const std::optional<AmountLine> &line = row->amountLine())
            lines.push_back(*line);
        else
            readable = false;
    }
    // A line left out would make every total wrong: none is shown.
    if (!readable) {
        m_netTotalLabel->setText(
            QStringLiteral("Total HT : non calculé, une ligne a une quantité ou un prix illisible"));
        m_vatTotalLabel->setText(QStringLiteral("TVA : non calculée"));
        m_grossTotalLabel->setText(QStringLiteral("Total TTC : non calculé"));
        return;
    }
    const DocumentTotals totals = documentTotals(lines, m_vatApplies);
    m_netTotalLabel->setText(QStringLiteral("Total HT : ") + euroText(totals.netCents));
    QString vat = QStringLiteral("TVA : ") + euroText(totals.vatCents);
    // The page then prints each rate's VAT.
    if (m_vatApplies && totals.rates.size() > 1) {
        QStringList perRate;
        for (const RateTotal &rate : totals.rates)
            perRate << vatRateText(rate.vatRate) + QStringLiteral(" : ") + euroText(rate.vatCents);
        vat += QStringLiteral(" (") + perRate.join(QStringLiteral(" ; ")) + QLatin1Char(')');
    }
    m_vatTotalLabel->setText(vat);
    m_grossTotalLabel->setText(QStringLiteral("Total TTC : ") + euroText(totals.grossCents));
}

bool LineEditorTab::lignesModifiees()
{
    const QList<LineRow *> rows = rowsInUse(m_lineArea);
    return std::any_of(rows.cbegin(), rows.cend(), [](const LineRow *row) { return row->edited(); });
}

bool LineEditorTab::enregistreOuOublieLignes()
{
    if (!lignesModifiees())
        return true;
    switch (platform().askYesNoCancel(QStringLiteral("Enregistrer les modifications ?"))) {
    case Platform::Answer::Yes:
        return enregistreLignes();
    case Platform::Answer::No:
        refresh();
        return true;
    case Platform::Answer::Cancel:
        break;
    }
    return false;
}

void LineEditorTab::setDocuments(const QList<NamedRow> &documents)
{
    m_documentChooser->setRows(documents);
}

void LineEditorTab::showDocumentsPresent(bool any)
{
    m_toolbar->setVisible(any);
    m_scrollBox->setVisible(any);
    m_totalsPanel->setVisible(any);
}

void LineEditorTab::showDocumentKind(bool quote)
{
    m_kindLabel->setText(quote ? QStringLiteral("DEVIS") : QStringLiteral("FACTURE"));
    m_convertButton->setVisible(quote);
}

void LineEditorTab::showDocument(qint64 id)
{
    m_documentChooser->selectId(id);
    refresh();
}

void LineEditorTab::ComboBox5Change()
{
    const qint64 id = m_documentChooser->selectedId();
    if (!enregistreOuOublieLignes()) {
        m_documentChooser->selectId(m_state.id_facture_devis);
        return;
    }
    m_state.id_facture_devis = id;
    refresh();
    if (readDocument(connection(), id).est_devis == 1) {
        m_convertButton->show();
        m_kindLabel->setText(QStringLiteral("DEVIS"));
    } else {
        m_convertButton->hide();
        m_kindLabel->setText(QStringLiteral("FACTURE"));
    }
}

void LineEditorTab::Button12Click()
{
    Button13Click();
    carriedOut(addEmptyLine(connection(), m_state.id_facture_devis));
    refresh();
}

void LineEditorTab::Button13Click()
{
    enregistreLignes();
}

bool LineEditorTab::enregistreLignes()
{
    QList<TypedLine> typed;
    for (const LineRow *row : rowsInUse(m_lineArea))
        typed.append(row->typedLine());
    const SavedLines saved = saveLines(connection(), m_state.id_facture_devis, typed);
    for (const QString &message : saved.messages)
        platform().message(message);
    refresh();
    return saved.asTyped;
}

void LineEditorTab::Button15Click()
{
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer cette facture/devis ?")))
        return;
    if (!carriedOut(removeDocument(connection(), m_state.id_facture_devis)))
        return;
    emit documentsChanged(0);
    if (m_documentChooser->count() > 0) {
        m_documentChooser->setCurrentIndex(0);
        refresh();
    } else {
        m_documentChooser->setCurrentIndex(-1);
    }
    emit showRequested();
    platform().message(QStringLiteral("Supprimé !"));
}

void LineEditorTab::Supprimer1Click()
{
    if (!m_menuRow)
        return;
    const qint64 id_ligne = m_menuRow->property("tag").toLongLong();
    if (!carriedOut(removeLine(connection(), id_ligne)))
        return;
    refresh();
    platform().message(QStringLiteral("Ligne supprimée !"));
}
