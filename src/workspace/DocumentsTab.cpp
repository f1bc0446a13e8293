#include "workspace/TForm2.h"

#include "domain/Amounts.h"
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
#include "workspace/SearchHits.h"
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

void TForm2::rafraichitFactureDevis(bool updateCombobox, qint64 id)
{
    Database &db = connection();
    if (updateCombobox) {
        const QList<NamedRow> documents = documentList(db, state.id_entreprise);
        ComboBox3->setRows(documents);
        ComboBox5->setRows(documents);
    }

    const int count = countDocuments(db, state.id_entreprise);
    const bool hasDocuments = count > 0;
    GroupBox7->setVisible(hasDocuments);
    Panel2->setVisible(hasDocuments);
    ScrollBox1->setVisible(hasDocuments);
    PanelTotaux->setVisible(hasDocuments);

    qint64 idToSelect = id;
    QString unreadableDate;
    if (hasDocuments) {
        // A document found by the search may belong to another company: it
        // is loaded all the same.
        const Document row = id == 0 ? readFirstDocument(db, state.id_entreprise) : readDocument(db, id);

        const QString loaded = row.nom;
        Edit15->setText(loaded);
        idToSelect = row.id;
        shownDocumentId = row.id;

        Edit16->setText(row.mode_tva);
        CheckBox2->setChecked(row.tva == 1);
        SpinEdit7->setValue(row.numero);
        Edit19->setText(entryCentsText(row.deja_paye));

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
        ComboBox4->selectId(row.client);
        Memo5->setText(row.infos_complementaires);
        documentEditMentions->show(row);

        state.id_facture_devis = row.id;
    }

    // Neither chooser lists another company's document: both then keep
    // their selection.
    ComboBox3->selectId(idToSelect);
    ComboBox5->selectId(idToSelect);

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
    const qint64 client = ComboBox2->selectedId();
    // Converted before any check: its own message may come first, and its
    // error stops the add before anything is written.
    const qint64 deja_paye = prixSaisi(Edit18->text());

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
    if (!carriedOut(addDocument(connection(), document, client != 0)))
        return;

    if (est_devis) {
        rafraichit_derniers_numeros();
        rafraichitFactureDevis(true, 0);
        videGroupeAjoutFacture();
        PageControl1->setCurrentWidget(TabSheet3);
        platform().message(QStringLiteral("Devis ajouté !"));
        rafraichit_derniers_numeros();
    } else {
        rafraichitFactureDevis(true, 0);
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

    // The list may hold every document of every company: a list that has not
    // changed is not built again.
    const QList<NamedRow> shown = shownHits(ListBox2);
    const QList<NamedRow> hits = searchDocuments(connection(), pattern);
    // Refilling the list is no choice of the user: it loads nothing.
    const QSignalBlocker blocker(ListBox2);
    if (hits == shown && !shown.isEmpty()) {
        // What a refill leaves: no hit selected or current, the top in view.
        ListBox2->selectionModel()->clear();
        ListBox2->scrollToTop();
        ListBox2->horizontalScrollBar()->setValue(0);
        return;
    }
    showHits(ListBox2, hits);
}

void TForm2::ListBox2Click()
{
    const qint64 id = selectedHitId(ListBox2);
    if (!enregistreOuOublieLignes())
        return;
    ComboBox3->selectId(id);
    rafraichitFactureDevis(false, id);
}

void TForm2::ComboBox3Change()
{
    const qint64 id = ComboBox3->selectedId();
    if (!enregistreOuOublieLignes()) {
        ComboBox3->selectId(shownDocumentId);
        return;
    }
    rafraichitFactureDevis(false, id);
    ComboBox5->selectId(id);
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
    const qint64 client = ComboBox4->selectedId();
    const qint64 deja_paye = prixSaisi(Edit19->text());
    // The document shown, which a loaded search hit of another company makes
    // differ from the chooser's selection: the save must act on what is shown.
    const qint64 id = shownDocumentId;

    Database &db = connection();
    const bool est_devis = readDocument(db, id).est_devis == 1;

    Document document;
    document.id = id;
    document.nom = nom;
    document.mode_tva = mode_tva;
    document.tva = tva;
    document.numero = numero;
    document.date_ = date_;
    document.client = client;
    document.infos_complementaires = infos;
    document.deja_paye = deja_paye;
    documentEditMentions->readInto(document);
    if (!carriedOut(modifyDocument(db, document)))
        return;
    rafraichitFactureDevis(true, id);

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
