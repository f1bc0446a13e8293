#include "workspace/TForm2.h"

#include "main/Database.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "registry/TForm1.h"
#include "storage/Conversions.h"
#include "storage/Errors.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
const QString rowPrefix = QStringLiteral("ligne_");
const QString referencePrefix = QStringLiteral("reference_");
const QString descriptionPrefix = QStringLiteral("description_");
const QString quantitePrefix = QStringLiteral("quantite_");
const QString prixPrefix = QStringLiteral("prix_unitaire_");
const QString ordrePrefix = QStringLiteral("ordre_");
const QString linesOfDocument =
    QStringLiteral("SELECT * FROM ligne_facture_devis WHERE facture_devis = :F ORDER BY ordre");

constexpr int minimumCount = 1;
constexpr int maximumCount = 1000000;

// Row geometry is laid out for 96 dots per inch and scaled to the screen;
// halves go to the even number, as the default rounding mode does.
int scaled(int pixels, double ratio)
{
    return static_cast<int>(std::nearbyint(pixels * ratio));
}

// Marks the line area's row containers, named or waiting to be used again.
const char *const rowMarker = "korvaneLineRow";

QSpinBox *countField(QWidget *row)
{
    auto *spin = new QSpinBox(row);
    spin->setRange(minimumCount, maximumCount);
    spin->setValue(1);
    return spin;
}

Memo *textField(QWidget *row)
{
    auto *memo = new Memo(row);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// The five fields of a row, in the order in which they were created.
struct RowFields
{
    Memo *reference;
    Memo *description;
    QSpinBox *quantite;
    QLineEdit *prix;
    QSpinBox *ordre;
};

RowFields fieldsOf(QWidget *row)
{
    const QObjectList &children = row->children();
    return {static_cast<Memo *>(children.at(0)), static_cast<Memo *>(children.at(1)),
            static_cast<QSpinBox *>(children.at(2)), static_cast<QLineEdit *>(children.at(3)),
            static_cast<QSpinBox *>(children.at(4))};
}

// A memo shows the stored text as a new one would: text, cursor at the
// start, no undo history, scrolled to the top left. A memo the user has not
// edited already holds that text, and is not laid out again.
void showText(Memo *memo, const QString &stored)
{
    QString plain = stored;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextDocument *document = memo->document();
    if (document->isUndoAvailable() || document->isRedoAvailable() || memo->toPlainText() != plain) {
        memo->setPlainText(plain);
        return;
    }
    QTextCursor cursor = memo->textCursor();
    if (cursor.position() != 0 || cursor.hasSelection()) {
        cursor.setPosition(0);
        memo->setTextCursor(cursor);
    }
    memo->horizontalScrollBar()->setValue(0);
    memo->verticalScrollBar()->setValue(0);
}

void showText(QLineEdit *edit, const QString &text)
{
    if (edit->isUndoAvailable() || edit->isRedoAvailable() || edit->text() != text)
        edit->setText(text);
    else if (edit->cursorPosition() != text.size() || edit->hasSelectedText())
        edit->setCursorPosition(int(text.size()));
}

// A count field shows the value as a new one would; one that already shows
// it, untouched, is left alone.
void showCount(QSpinBox *spin, int value)
{
    const int shown = std::clamp(value, minimumCount, maximumCount);
    QString text = spin->locale().toString(shown);
    if (!spin->isGroupSeparatorShown() && std::abs(shown) >= 1000)
        text.remove(spin->locale().groupSeparator());
    if (spin->value() != shown || spin->text() != text)
        spin->setValue(shown);
}

void nameRow(QWidget *row, const RowFields &fields, const QString &id_ligne)
{
    row->setObjectName(id_ligne.isEmpty() ? QString() : rowPrefix + id_ligne);
    fields.reference->setObjectName(id_ligne.isEmpty() ? QString() : referencePrefix + id_ligne);
    fields.description->setObjectName(id_ligne.isEmpty() ? QString() : descriptionPrefix + id_ligne);
    fields.quantite->setObjectName(id_ligne.isEmpty() ? QString() : quantitePrefix + id_ligne);
    fields.prix->setObjectName(id_ligne.isEmpty() ? QString() : prixPrefix + id_ligne);
    fields.ordre->setObjectName(id_ligne.isEmpty() ? QString() : ordrePrefix + id_ligne);
}

// A field of a row, found again by its name; a row the rebuild did not make
// (a line added since) has none.
template <typename T>
T *rowField(QWidget *row, const QString &name)
{
    T *field = row ? row->findChild<T *>(name, Qt::FindDirectChildrenOnly) : nullptr;
    if (!field)
        throw KorvaneError(QStringLiteral("Champ introuvable : ") + name);
    return field;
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
    Button16 = named(new QPushButton(QStringLiteral("Définir le PDF de la facture/devis"), Panel2), "Button16");
    place(Button16, 16, 59, 201, 25);
    Button17 = named(new QPushButton(QStringLiteral("Ouvrir le PDF de la facture/devis"), Panel2), "Button17");
    place(Button17, 235, 58, 193, 25);
    Button18 = named(new QPushButton(QStringLiteral("Génerer le PDF de la facture/devis"), Panel2), "Button18");
    place(Button18, 451, 58, 201, 25);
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
    lineArea->resize(881, 50);
    ScrollBox1->setWidget(lineArea);
    layout->addWidget(ScrollBox1, 1);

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
    connect(Supprimer1, &QAction::triggered, this, [this] { guarded([this] { Supprimer1Click(); }); });
    connect(ComboBox5, &QComboBox::activated, this, [this] { guarded([this] { ComboBox5Change(); }); });
    ComboBox5->onKeyPress = [this](QChar &key) { ComboBox5KeyPress(key); };
}

void TForm2::rafraichit_lignes()
{
    const double ratio = form1().resolution_ecran / 96.0;

    // The rows of the previous rebuild are used again rather than destroyed
    // and created anew; each is renamed after the line it now shows and
    // refilled from the database, so that the user's unsaved edits are gone,
    // as they would be with new rows. Rows left over are hidden, without
    // names: an old line's row is never found again.
    popupComponent = nullptr;
    QList<QFrame *> rows;
    for (QObject *child : lineArea->children()) {
        if (child->property(rowMarker).isValid())
            rows.append(static_cast<QFrame *>(child));
    }
    // A field that had the focus loses it, as when its row is destroyed.
    if (QWidget *focused = window()->focusWidget()) {
        for (QFrame *row : std::as_const(rows)) {
            if (row->isAncestorOf(focused)) {
                focused->clearFocus();
                break;
            }
        }
    }

    // The header is a window control: it follows the same scale so that its
    // captions stay above the rows' fields.
    Panel3->setGeometry(0, 0, scaled(881, ratio), scaled(50, ratio));
    const struct
    {
        QLabel *label;
        int left;
    } captions[] = {{Label38, 32}, {Label45, 216}, {Label39, 424}, {Label40, 593}, {Ordre_lab, 760}};
    for (const auto &caption : captions)
        caption.label->move(scaled(caption.left, ratio), scaled(16, ratio));

    ResultSet lines = connection().select(linesOfDocument, {state.id_facture_devis});
    int haut = scaled(50, ratio);
    qsizetype used = 0;
    while (lines.next()) {
        const QString id_ligne = QString::number(lines.integer(QStringLiteral("id")));

        QFrame *row;
        if (used < rows.size()) {
            row = rows.at(used);
        } else {
            row = new QFrame(lineArea);
            row->setProperty(rowMarker, true);
            row->setFrameShape(QFrame::Panel);
            row->setFrameShadow(QFrame::Raised);
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &pos) {
                popupComponent = row;
                PopupMenu1->popup(row->mapToGlobal(pos));
            });
            textField(row);
            textField(row);
            countField(row);
            new QLineEdit(row);
            countField(row);
            rows.append(row);
        }
        ++used;
        const RowFields fields = fieldsOf(row);
        if (row->objectName() != rowPrefix + id_ligne)
            nameRow(row, fields, id_ligne);
        if (row->property("tag") != QVariant(id_ligne.toInt()))
            row->setProperty("tag", id_ligne.toInt());
        row->setGeometry(0, haut, scaled(881, ratio), scaled(75, ratio));
        haut += scaled(75, ratio);

        showText(fields.reference, lines.text(QStringLiteral("reference")));
        fields.reference->setGeometry(scaled(32, ratio), scaled(5, ratio), scaled(175, ratio), scaled(70, ratio));
        showText(fields.description, lines.text(QStringLiteral("description")));
        fields.description->setGeometry(scaled(216, ratio), scaled(5, ratio), scaled(175, ratio), scaled(70, ratio));

        showCount(fields.quantite, lines.integer(QStringLiteral("quantite")));
        showText(fields.prix, numberText(lines.integer(QStringLiteral("prix_unitaire")) / 100.0));
        showCount(fields.ordre, lines.integer(QStringLiteral("ordre")));
        const struct
        {
            QWidget *field;
            int left;
        } smallFields[] = {{fields.quantite, 424}, {fields.prix, 593}, {fields.ordre, 760}};
        for (const auto &small : smallFields) {
            small.field->setGeometry(scaled(small.left, ratio), scaled(20, ratio), scaled(121, ratio),
                                     small.field->sizeHint().height());
        }
        row->show();
    }
    for (qsizetype i = used; i < rows.size(); ++i) {
        QFrame *row = rows.at(i);
        if (!row->objectName().isEmpty()) {
            row->hide();
            nameRow(row, fieldsOf(row), QString());
            row->setProperty("tag", QVariant());
        }
    }

    lineArea->resize(std::max(Panel3->width(), scaled(881, ratio)), std::max(haut, Panel3->height()));
}

void TForm2::ComboBox5Change()
{
    const QString nom = ComboBox5->selectedText();
    state.id_facture_devis =
        connection().scalarInt(QStringLiteral("select id  from facture_devis WHERE nom = :N"), {nom});
    rafraichit_lignes();
    const int est_devis =
        connection().scalarInt(QStringLiteral("select est_devis  from facture_devis WHERE nom = :N"), {nom});
    if (est_devis == 1) {
        Button14->show();
        Label42->setText(QStringLiteral("DEVIS"));
    } else {
        Button14->hide();
        Label42->setText(QStringLiteral("FACTURE"));
    }
}

void TForm2::ComboBox5KeyPress(QChar &key)
{
    key = QChar();
}

void TForm2::Button12Click()
{
    Button13Click();
    connection().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis) VALUES  (:F)"),
                      {state.id_facture_devis});
    rafraichit_lignes();
}

void TForm2::Button13Click()
{
    // The stored lines drive the save. Their ids are read first, so that the
    // updates of the order never disturb the walk over the lines.
    QList<int> ids;
    {
        ResultSet lines = connection().select(linesOfDocument, {state.id_facture_devis});
        while (lines.next())
            ids.append(lines.integer(QStringLiteral("id")));
    }

    for (const int id : ids) {
        const QString id_ligne = QString::number(id);
        try {
            QWidget *row = lineArea->findChild<QWidget *>(rowPrefix + id_ligne, Qt::FindDirectChildrenOnly);
            const QString reference = rowField<Memo>(row, referencePrefix + id_ligne)->text();
            const QString description = rowField<Memo>(row, descriptionPrefix + id_ligne)->text();
            const int quantite = countValue(rowField<QSpinBox>(row, quantitePrefix + id_ligne));
            const int prix_unitaire = correctPrix(rowField<QLineEdit>(row, prixPrefix + id_ligne)->text());
            const int ordre = countValue(rowField<QSpinBox>(row, ordrePrefix + id_ligne));
            connection().exec(QStringLiteral("UPDATE ligne_facture_devis SET reference = :R, quantite = :Q, "
                                             "prix_unitaire = :P, ordre = :O, description = :Z WHERE id = :I"),
                              {reference, quantite, prix_unitaire, ordre, description, id});
        } catch (const DatabaseError &) {
            // The database refuses the write (full disk, read-only file): no
            // field is to blame, and the next lines would fail alike. The
            // rows keep what was typed, to be saved again later.
            throw;
        } catch (const std::exception &) {
            // One bad line must not keep the others from being saved.
            platform().message(QStringLiteral("Les champs ne sont pas bien remplis !"));
        }
    }

    rafraichit_lignes();
}

void TForm2::Button15Click()
{
    if (!platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer cette facture/devis ?")))
        return;
    connection().exec(QStringLiteral("delete from facture_devis  WHERE id = :I"), {state.id_facture_devis});
    rafraichitFactureDevis(true, QString());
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
    const int id_ligne = popupComponent->property("tag").toInt();
    connection().exec(QStringLiteral("DELETE FROM ligne_facture_devis WHERE id = :I"), {id_ligne});
    rafraichit_lignes();
    platform().message(QStringLiteral("Ligne supprimée !"));
}
