#include "workspace/TForm2.h"

#include "domain/DocumentActions.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Text.h"
#include "workspace/DocumentMentions.h"
#include "workspace/PriceEntry.h"
#include "workspace/ShownOutcome.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString defaultVatModeField = QStringLiteral("TVA non applicable, art. 293-B du CGI ");

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = named(new QDateEdit(parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

// A spin edit's number as typed: a text that is not a whole number reads as
// the minimum, and the value is kept within the range.
int typedNumber(const QSpinBox *spin)
{
    bool ok = false;
    const int typed = spin->locale().toInt(spin->cleanText(), &ok);
    return ok ? std::clamp(typed, spin->minimum(), spin->maximum()) : spin->minimum();
}

// The hits a search put in the list, kept beside it; forgotten as soon as
// the list changes any other way.
const char *const hitsProperty = "korvaneHits";

QStringList shownHits(const QListWidget *list)
{
    return list->property(hitsProperty).toStringList();
}

void rememberHits(QListWidget *list, const QStringList &hits)
{
    list->setProperty(hitsProperty, hits);
}

void forgetHitsOnChange(QListWidget *list)
{
    QAbstractItemModel *model = list->model();
    const auto forget = [list] { list->setProperty(hitsProperty, QVariant()); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, list, forget);
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, forget);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, forget);
}

// The row of the hit selected in a list, or -1.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// Remembers which hit was selected when a mouse button went down on the list,
// so that a click runs the load only when the press did not already run it
// by changing the selection.
class SelectionAtPress : public QObject {
public:
    explicit SelectionAtPress(QListWidget *list)
        : QObject(list)
        , m_list(list)
    {
        list->viewport()->installEventFilter(this);
    }
    int row() const { return m_row; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_row = selectedRow(m_list);
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget *m_list;
    int m_row = -1;
};
} // namespace

void TForm2::buildDocumentsTab()
{
    auto *layout = new QHBoxLayout(TabSheet3);

    GroupBox6
        = named(new QGroupBox(QStringLiteral("Ajout d'une facture ou d'un devis"), TabSheet3), "GroupBox6");
    auto *add = new QFormLayout(GroupBox6);
    auto addRow = [add](QWidget *parent, QLabel *&label, const char *labelName, const QString &caption,
                      QWidget *field) {
        label = named(new QLabel(caption, parent), labelName);
        label->setBuddy(field);
        add->addRow(label, field);
    };
    Edit11 = named(new QLineEdit(GroupBox6), "Edit11");
    addRow(GroupBox6, Label21, "Label21", QStringLiteral("Nom :"), Edit11);
    Edit12 = named(new QLineEdit(defaultVatModeField, GroupBox6), "Edit12");
    addRow(GroupBox6, Label22, "Label22", QStringLiteral("Mode TVA : "), Edit12);
    CheckBox1 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox6), "CheckBox1");
    add->addRow(QString(), CheckBox1);
    SpinEdit6 = named(new QSpinBox(GroupBox6), "SpinEdit6");
    SpinEdit6->setRange(1, 1000000);
    SpinEdit6->setValue(1);
    addRow(GroupBox6, Label23, "Label23", QStringLiteral("Numéro :"), SpinEdit6);
    DateTimePicker1 = datePicker(GroupBox6, "DateTimePicker1");
    DateTimePicker1->setDate(QDate::currentDate());
    addRow(GroupBox6, Label24, "Label24", QStringLiteral("Date :"), DateTimePicker1);
    ComboBox2 = named(new PickList(GroupBox6), "ComboBox2");
    addRow(GroupBox6, Label25, "Label25", QStringLiteral("Client :"), ComboBox2);
    Memo4 = named(new Memo(GroupBox6), "Memo4");
    Memo4->setMaximumHeight(100);
    addRow(GroupBox6, Label26, "Label26", QStringLiteral("Info complémentaires :"), Memo4);
    RadioGroup1 = named(new RadioGroup(QStringLiteral("Type :"),
                            { QStringLiteral("Devis "), QStringLiteral("Facture") }, GroupBox6),
        "RadioGroup1");
    RadioGroup1->setItemIndex(1);
    add->addRow(QString(), RadioGroup1);
    Edit18 = named(new QLineEdit(GroupBox6), "Edit18");
    addRow(GroupBox6, Label43, "Label43", QStringLiteral("Déjà payé :"), Edit18);
    Button5 = named(new QPushButton(QStringLiteral("Ajouter"), GroupBox6), "Button5");
    add->addRow(QString(), Button5);
    documentAddMentions = std::make_unique<DocumentMentions>(add, GroupBox6, QStringLiteral("Ajout"));
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        documentAddMentions->followDate(date, state.delai_paiement_entreprise);
    });

    GroupBox7 = named(
        new QGroupBox(QStringLiteral("Modification d'une facture ou un devis"), TabSheet3), "GroupBox7");
    auto *modify = new QVBoxLayout(GroupBox7);
    GroupBox9 = named(
        new QGroupBox(QStringLiteral("Recherche d'une facture ou d'un devis"), GroupBox7), "GroupBox9");
    auto *search = new QGridLayout(GroupBox9);
    Label28 = named(new QLabel(QStringLiteral("Mots :"), GroupBox9), "Label28");
    Edit14 = named(new QLineEdit(GroupBox9), "Edit14");
    Button7 = named(new QPushButton(QStringLiteral("OK"), GroupBox9), "Button7");
    ListBox2 = named(new QListWidget(GroupBox9), "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox2->setUniformItemSizes(true);
    ListBox2->setMaximumHeight(120);
    forgetHitsOnChange(ListBox2);
    search->addWidget(Label28, 0, 0);
    search->addWidget(Edit14, 0, 1);
    search->addWidget(Button7, 0, 2);
    search->addWidget(ListBox2, 1, 0, 1, 3);
    modify->addWidget(GroupBox9);

    auto *chooser = new QHBoxLayout;
    Label29 = named(new QLabel(QStringLiteral("Choix de la facture ou du devis :"), GroupBox7), "Label29");
    ComboBox3 = named(new PickList(GroupBox7), "ComboBox3");
    chooser->addWidget(Label29);
    chooser->addWidget(ComboBox3, 1);
    modify->addLayout(chooser);

    GroupBox10 = named(
        new QGroupBox(QStringLiteral("Modification d'une facture ou d'un devis"), GroupBox7), "GroupBox10");
    auto *edit = new QFormLayout(GroupBox10);
    auto editRow
        = [edit, this](QLabel *&label, const char *labelName, const QString &caption, QWidget *field) {
              label = named(new QLabel(caption, GroupBox10), labelName);
              label->setBuddy(field);
              edit->addRow(label, field);
          };
    Label41 = named(new QLabel(GroupBox10), "Label41");
    edit->addRow(QString(), Label41);
    Edit15 = named(new QLineEdit(GroupBox10), "Edit15");
    editRow(Label30, "Label30", QStringLiteral("Nom :"), Edit15);
    Edit16 = named(new QLineEdit(defaultVatModeField, GroupBox10), "Edit16");
    editRow(Label31, "Label31", QStringLiteral("Mode TVA : "), Edit16);
    CheckBox2 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox10), "CheckBox2");
    edit->addRow(QString(), CheckBox2);
    SpinEdit7 = named(new QSpinBox(GroupBox10), "SpinEdit7");
    SpinEdit7->setRange(1, 1000000);
    SpinEdit7->setValue(1);
    editRow(Label32, "Label32", QStringLiteral("Numéro :"), SpinEdit7);
    DateTimePicker2 = datePicker(GroupBox10, "DateTimePicker2");
    editRow(Label33, "Label33", QStringLiteral("Date :"), DateTimePicker2);
    ComboBox4 = named(new PickList(GroupBox10), "ComboBox4");
    editRow(Label34, "Label34", QStringLiteral("Client :"), ComboBox4);
    Memo5 = named(new Memo(GroupBox10), "Memo5");
    Memo5->setMaximumHeight(100);
    editRow(Label35, "Label35", QStringLiteral("Info complémentaires :"), Memo5);
    Edit19 = named(new QLineEdit(GroupBox10), "Edit19");
    editRow(Label44, "Label44", QStringLiteral("Déjà payé : "), Edit19);
    Button8 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox10), "Button8");
    edit->addRow(QString(), Button8);
    documentEditMentions = std::make_unique<DocumentMentions>(edit, GroupBox10, QStringLiteral("Modif"));
    modify->addWidget(GroupBox10);

    layout->addWidget(GroupBox6, 0, Qt::AlignTop);
    layout->addWidget(GroupBox7, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(Button5, this, [this] { Button5Click(); });
    onClick(Button7, this, [this] { Button7Click(); });
    onClick(Button8, this, [this] { Button8Click(); });
    connect(RadioGroup1, &RadioGroup::clicked, this, [this] { guarded([this] { RadioGroup1Click(); }); });
    // A change of the hit selected, by mouse or keys, loads it; so does a
    // click on the hit already selected, which changes nothing.
    auto *pressWatch = new SelectionAtPress(ListBox2);
    connect(
        ListBox2, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { ListBox2Click(); }); });
    connect(ListBox2, &QListWidget::itemClicked, this, [this, pressWatch] {
        if (selectedRow(ListBox2) == pressWatch->row())
            guarded([this] { ListBox2Click(); });
    });
    connect(ComboBox3, &QComboBox::activated, this, [this] { guarded([this] { ComboBox3Change(); }); });
}

void TForm2::rafraichitFactureDevis(bool updateCombobox, const QString &nom)
{
    Database &db = connection();
    if (updateCombobox) {
        // Read against the names shown: those that have not changed are not
        // built again, and the choosers see at once that nothing else did.
        const QStringList names = documentNames(db, state.id_entreprise, ComboBox3->entries());
        ComboBox3->setEntries(names);
        ComboBox5->setEntries(names);
    }

    const int count = countDocuments(db, state.id_entreprise);
    const bool hasDocuments = count > 0;
    GroupBox7->setVisible(hasDocuments);
    Panel2->setVisible(hasDocuments);
    ScrollBox1->setVisible(hasDocuments);
    PanelTotaux->setVisible(hasDocuments);

    QString nameToSelect = nom;
    QString unreadableDate;
    if (hasDocuments) {
        // A name found by the search may belong to another company: the
        // lookup by name is deliberately not limited to this one.
        const Document row
            = nom.isEmpty() ? readFirstDocument(db, state.id_entreprise) : readDocument(db, nom);

        const QString loaded = row.nom;
        Edit15->setText(loaded);
        nameToSelect = Edit15->text();
        shownDocumentName = loaded;

        Edit16->setText(row.mode_tva);
        CheckBox2->setChecked(row.tva == 1);
        SpinEdit7->setValue(row.numero);
        Edit19->setText(numberText(row.deja_paye / 100.0));

        const bool quote = row.est_devis == 1;
        const QString type = quote ? QStringLiteral("DEVIS") : QStringLiteral("FACTURE");
        Label41->setText(type);
        Label42->setText(type);
        Label44->setVisible(!quote);
        Edit19->setVisible(!quote);
        Button14->setVisible(quote);

        const QString storedDate = row.date_;
        try {
            DateTimePicker2->setDate(StringToDate(storedDate).date());
        } catch (const ConversionError &error) {
            // A date written by another program: the rest of the document is
            // still loaded, and the user is told once the refresh is done.
            DateTimePicker2->setDate(QDate::currentDate());
            unreadableDate
                = QStringLiteral("La date du document « %1 » ne peut pas être lue : %2 La date du jour "
                                 "est affichée à sa place.")
                      .arg(loaded, error.message());
        }
        // A client that no longer exists leaves the previous choice showing.
        ComboBox4->selectFirstEqual(getIdentifiantClient(row.client));
        Memo5->setText(row.infos_complementaires);
        documentEditMentions->show(row);

        state.id_facture_devis = documentId(db, loaded);
    }

    // Neither chooser lists another company's document: both then keep
    // their selection.
    ComboBox3->selectFirstEqual(nameToSelect);
    ComboBox5->selectFirstEqual(nameToSelect);

    rafraichit_lignes();
    if (!unreadableDate.isEmpty())
        platform().message(unreadableDate);
}

void TForm2::rafraichit_champs_ajout_facture()
{
    Edit12->setText(state.mode_tva_entreprise);
    CheckBox1->setChecked(state.tva_entreprise);
    Edit11->clear();
    Memo4->setText(QString());
    Edit18->setText(QStringLiteral("0"));
    documentAddMentions->propose(DateTimePicker1->date(), state.delai_paiement_entreprise);
}

void TForm2::videGroupeAjoutFacture()
{
    // The next document is for a client the user chooses, not silently the
    // previous one's.
    ComboBox2->setCurrentIndex(-1);
    DateTimePicker1->setDate(QDate::currentDate());
    rafraichit_champs_ajout_facture();
}

void TForm2::RadioGroup1Click()
{
    // The amount stays in the hidden field: the add reads it for a quote too.
    const bool invoice = RadioGroup1->itemIndex() != 0;
    Label43->setVisible(invoice);
    Edit18->setVisible(invoice);
}

void TForm2::Button5Click()
{
    const QString nom = trimmed(Edit11->text());
    const QString infos = trimmed(Memo4->text());
    const QString mode_tva = trimmed(Edit12->text());
    const int tva = CheckBox1->isChecked() ? 1 : 0;
    const bool est_devis = RadioGroup1->itemIndex() == 0;
    const int numero = typedNumber(SpinEdit6);
    const QString date_ = sqlite_date(DateTimePicker1->date());
    const QString identifiant = ComboBox2->selectedText();
    const qint64 client = getIdClient(identifiant);
    // Converted before any check: its own message may come first, and its
    // error stops the add before anything is written.
    const int deja_paye = prixSaisi(Edit18->text());

    Document document;
    document.nom = nom;
    document.est_devis = est_devis ? 1 : 0;
    document.mode_tva = mode_tva;
    document.tva = tva;
    document.numero = numero;
    document.date_ = date_;
    document.client = client;
    document.infos_complementaires = infos;
    document.entreprise = state.id_entreprise;
    document.deja_paye = deja_paye;
    documentAddMentions->readInto(document);
    if (!carriedOut(addDocument(connection(), document, !identifiant.isEmpty())))
        return;

    if (est_devis) {
        rafraichit_derniers_numeros();
        rafraichitFactureDevis(true, QString());
        videGroupeAjoutFacture();
        PageControl1->setCurrentWidget(TabSheet3);
        platform().message(QStringLiteral("Devis ajouté !"));
        rafraichit_derniers_numeros();
    } else {
        rafraichitFactureDevis(true, QString());
        videGroupeAjoutFacture();
        PageControl1->setCurrentWidget(TabSheet3);
        platform().message(QStringLiteral("Facture ajoutée !"));
        rafraichit_derniers_numeros();
    }
}

void TForm2::Button7Click()
{
    // Blanks separate words that must appear in that order, anything between.
    QString pattern = Edit14->text();
    pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');

    // The list may hold every document of every company: the hits are read
    // against those shown, and a list that has not changed is not built again.
    const QStringList shown = shownHits(ListBox2);
    const QStringList names = searchDocumentNames(connection(), pattern, shown);
    // Refilling the list is no choice of the user: it loads nothing.
    const QSignalBlocker blocker(ListBox2);
    if (names == shown && !shown.isEmpty()) {
        // What a refill leaves: no hit selected or current, the top in view.
        ListBox2->selectionModel()->clear();
        ListBox2->scrollToTop();
        ListBox2->horizontalScrollBar()->setValue(0);
        return;
    }
    ListBox2->clear();
    ListBox2->addItems(names);
    rememberHits(ListBox2, names);
}

void TForm2::ListBox2Click()
{
    const int row = selectedRow(ListBox2);
    const QString nom = row < 0 ? QString() : ListBox2->item(row)->text();
    if (!enregistreOuOublieLignes())
        return;
    ComboBox3->selectFirstEqual(nom);
    rafraichitFactureDevis(false, nom);
}

void TForm2::ComboBox3Change()
{
    const QString nom = ComboBox3->selectedText();
    if (!enregistreOuOublieLignes()) {
        ComboBox3->selectFirstEqual(shownDocumentName);
        return;
    }
    rafraichitFactureDevis(false, nom);
    ComboBox5->selectFirstEqual(nom);
    PageControl1->setCurrentWidget(TabSheet3);
}

void TForm2::Button8Click()
{
    const QString nom = trimmed(Edit15->text());
    const QString infos = trimmed(Memo5->text());
    const QString mode_tva = trimmed(Edit16->text());
    const int tva = CheckBox2->isChecked() ? 1 : 0;
    const int numero = typedNumber(SpinEdit7);
    const QString date_ = sqlite_date(DateTimePicker2->date());
    const qint64 client = getIdClient(ComboBox4->selectedText());
    const int deja_paye = prixSaisi(Edit19->text());
    // The document shown, which a loaded search hit of another company makes
    // differ from the chooser's selection: the save must act on what is shown.
    const QString ancien_nom = shownDocumentName;

    Database &db = connection();
    const bool est_devis = isQuote(db, ancien_nom);

    Document document;
    document.nom = nom;
    document.mode_tva = mode_tva;
    document.tva = tva;
    document.numero = numero;
    document.date_ = date_;
    document.client = client;
    document.infos_complementaires = infos;
    document.deja_paye = deja_paye;
    documentEditMentions->readInto(document);
    if (!carriedOut(modifyDocument(db, ancien_nom, document)))
        return;
    rafraichitFactureDevis(true, nom);

    if (est_devis) {
        rafraichit_derniers_numeros();
        PageControl1->setCurrentWidget(TabSheet3);
        platform().message(QStringLiteral("Devis modifié !"));
        rafraichit_derniers_numeros();
    } else {
        PageControl1->setCurrentWidget(TabSheet3);
        platform().message(QStringLiteral("Facture modifiée !"));
        rafraichit_derniers_numeros();
    }
}
