/*
 * Builds the documents tab's two groups side by side: one adds a quote or an invoice, the other
 * searches for, chooses, shows and saves an existing one. refresh is the single path that loads a
 * document into the modify group. The search list, the chooser and the save all end in it, and it
 * keeps m_shownDocumentId and m_state.id_facture_devis on the document shown. Leaving the shown
 * document first goes through mayLeaveLines. What the tab shows is reported through its signals
 * (documentsListed, documentsPresent, documentKindShown, documentChosen, countersChanged,
 * showRequested) rather than by acting on other tabs.
 */
#include "workspace/DocumentsTab.h"

#include "domain/Amounts.h"
#include "domain/DocumentActions.h"
#include "domain/DocumentLifecycle.h"
#include "domain/Numbering.h"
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
#include <QComboBox>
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
// Initial text of both VAT-mode fields; resetAddFields later replaces the add group's text with
// the company's own mode.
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
    // Reading the text rather than value() takes what the user typed even before the spin box has
    // taken it in. In the range 1–1000000, "12" gives 12, "0" gives 1 and "abc" gives 1.
    const int typed = spin->locale().toInt(spin->cleanText(), &ok);
    return ok ? std::clamp(typed, spin->minimum(), spin->maximum()) : spin->minimum();
}

// Remembers which hit was selected when a mouse button went down on the list,
// so that a click runs the load only when the press did not already run it
// by changing the selection.
class SelectionAtPress : public QObject {
public:
    // Parenting to the list ties the filter's lifetime to it, and the filter sits on the viewport
    // because that is where a list view's mouse events arrive.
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
        // An event filter runs before the list handles the event, so m_row holds the selection as
        // it was before this press could change it.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_row = selectedRow(m_list);
        // The base filter does not consume the event, so the list still handles the press
        // normally.
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget *m_list;
    int m_row = -1;
};
} // namespace

DocumentsTab::DocumentsTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet3", parent)
{
    auto *layout = new QHBoxLayout(this);

    m_addGroup = named(new QGroupBox(QStringLiteral("Ajout d'une facture ou d'un devis"), this), "GroupBox6");
    auto *add = new QFormLayout(m_addGroup);
    // Each label takes its field as buddy, so the label's shortcut focuses the field; the label is
    // returned so the paid label can be hidden along with its field.
    auto addRow = [add](QWidget *parent, const char *labelName, const QString &caption, QWidget *field) {
        auto *label = named(new QLabel(caption, parent), labelName);
        label->setBuddy(field);
        add->addRow(label, field);
        return label;
    };
    m_addNameEdit = named(new QLineEdit(m_addGroup), "Edit11");
    addRow(m_addGroup, "Label21", QStringLiteral("Nom :"), m_addNameEdit);
    m_addVatModeEdit = named(new QLineEdit(defaultVatModeField, m_addGroup), "Edit12");
    addRow(m_addGroup, "Label22", QStringLiteral("Mode TVA : "), m_addVatModeEdit);
    m_addVatCheck = named(new QCheckBox(QStringLiteral("TVA"), m_addGroup), "CheckBox1");
    add->addRow(QString(), m_addVatCheck);
    m_addNumberSpin = named(new QSpinBox(m_addGroup), "SpinEdit6");
    // Same range as the modify group's number, and typedNumber clamps typed text into it.
    m_addNumberSpin->setRange(1, 1000000);
    m_addNumberSpin->setValue(1);
    addRow(m_addGroup, "Label23", QStringLiteral("Numéro :"), m_addNumberSpin);
    m_addDatePicker = datePicker(m_addGroup, "DateTimePicker1");
    m_addDatePicker->setDate(QDate::currentDate());
    addRow(m_addGroup, "Label24", QStringLiteral("Date :"), m_addDatePicker);
    m_addClientChooser = named(new PickList(m_addGroup), "ComboBox2");
    addRow(m_addGroup, "Label25", QStringLiteral("Client :"), m_addClientChooser);
    m_addInfoMemo = named(new Memo(m_addGroup), "Memo4");
    m_addInfoMemo->setMaximumHeight(100);
    addRow(m_addGroup, "Label26", QStringLiteral("Info complémentaires :"), m_addInfoMemo);
    // Index 0 is the quote and index 1 the invoice, which is selected at start; Button5Click and
    // RadioGroup1Click both rely on this order.
    m_kindChoice = named(new RadioGroup(QStringLiteral("Type :"),
                             { QStringLiteral("Devis "), QStringLiteral("Facture") }, m_addGroup),
        "RadioGroup1");
    m_kindChoice->setItemIndex(1);
    add->addRow(QString(), m_kindChoice);
    m_addPaidEdit = named(new QLineEdit(m_addGroup), "Edit18");
    m_addPaidLabel = addRow(m_addGroup, "Label43", QStringLiteral("Déjà payé :"), m_addPaidEdit);
    // The fields the group saves, then its button.
    m_addMentions = std::make_unique<DocumentMentions>(add, m_addGroup, QStringLiteral("Ajout"));
    m_addButton = named(new QPushButton(QStringLiteral("Ajouter"), m_addGroup), "Button5");
    add->addRow(QString(), m_addButton);
    // The company's delay is read from m_state at each change, so a delay changed after the tab
    // was built is still used.
    connect(m_addDatePicker, &QDateEdit::dateChanged, this,
        [this](const QDate &date) { m_addMentions->followDate(date, m_state.delai_paiement_entreprise); });

    m_modifyGroup
        = named(new QGroupBox(QStringLiteral("Modification d'une facture ou un devis"), this), "GroupBox7");
    auto *modify = new QVBoxLayout(m_modifyGroup);
    m_searchGroup = named(
        new QGroupBox(QStringLiteral("Recherche d'une facture ou d'un devis"), m_modifyGroup), "GroupBox9");
    auto *search = new QGridLayout(m_searchGroup);
    auto *Label28 = named(new QLabel(QStringLiteral("Mots :"), m_searchGroup), "Label28");
    m_searchEdit = named(new QLineEdit(m_searchGroup), "Edit14");
    m_searchButton = named(new QPushButton(QStringLiteral("OK"), m_searchGroup), "Button7");
    m_hitList = named(new QListWidget(m_searchGroup), "ListBox2");
    m_hitList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hitList->setUniformItemSizes(true);
    m_hitList->setMaximumHeight(120);
    forgetHitsOnChange(m_hitList);
    search->addWidget(Label28, 0, 0);
    search->addWidget(m_searchEdit, 0, 1);
    search->addWidget(m_searchButton, 0, 2);
    search->addWidget(m_hitList, 1, 0, 1, 3);
    modify->addWidget(m_searchGroup);

    auto *chooser = new QHBoxLayout;
    auto *Label29
        = named(new QLabel(QStringLiteral("Choix de la facture ou du devis :"), m_modifyGroup), "Label29");
    m_documentChooser = named(new PickList(m_modifyGroup), "ComboBox3");
    chooser->addWidget(Label29);
    chooser->addWidget(m_documentChooser, 1);
    modify->addLayout(chooser);

    m_editGroup
        = named(new QGroupBox(QStringLiteral("Modification d'une facture ou d'un devis"), m_modifyGroup),
            "GroupBox10");
    auto *edit = new QFormLayout(m_editGroup);
    auto editRow = [edit, this](const char *labelName, const QString &caption, QWidget *field) {
        auto *label = named(new QLabel(caption, m_editGroup), labelName);
        label->setBuddy(field);
        edit->addRow(label, field);
        return label;
    };
    m_kindLabel = named(new QLabel(m_editGroup), "Label41");
    edit->addRow(QString(), m_kindLabel);
    m_nameEdit = named(new QLineEdit(m_editGroup), "Edit15");
    editRow("Label30", QStringLiteral("Nom :"), m_nameEdit);
    m_vatModeEdit = named(new QLineEdit(defaultVatModeField, m_editGroup), "Edit16");
    editRow("Label31", QStringLiteral("Mode TVA : "), m_vatModeEdit);
    m_vatCheck = named(new QCheckBox(QStringLiteral("TVA"), m_editGroup), "CheckBox2");
    edit->addRow(QString(), m_vatCheck);
    m_numberSpin = named(new QSpinBox(m_editGroup), "SpinEdit7");
    m_numberSpin->setRange(1, 1000000);
    m_numberSpin->setValue(1);
    editRow("Label32", QStringLiteral("Numéro :"), m_numberSpin);
    m_datePicker = datePicker(m_editGroup, "DateTimePicker2");
    editRow("Label33", QStringLiteral("Date :"), m_datePicker);
    m_clientChooser = named(new PickList(m_editGroup), "ComboBox4");
    editRow("Label34", QStringLiteral("Client :"), m_clientChooser);
    m_infoMemo = named(new Memo(m_editGroup), "Memo5");
    m_infoMemo->setMaximumHeight(100);
    editRow("Label35", QStringLiteral("Info complémentaires :"), m_infoMemo);
    m_paidEdit = named(new QLineEdit(m_editGroup), "Edit19");
    m_paidLabel = editRow("Label44", QStringLiteral("Déjà payé : "), m_paidEdit);
    m_editMentions = std::make_unique<DocumentMentions>(edit, m_editGroup, QStringLiteral("Modif"));
    m_quoteStateChooser = named(new QComboBox(m_editGroup), "quoteStateChooser");
    m_quoteStateChooser->addItems(quoteStateCaptions());
    m_quoteStateLabel = editRow("quoteStateLabel", QStringLiteral("État du devis :"), m_quoteStateChooser);
    // activated fires only on the user's choice, so the setCurrentIndex in refresh never writes a
    // state back; the state is stored for m_shownDocumentId.
    connect(m_quoteStateChooser, &QComboBox::activated, this, [this](int state) {
        guarded([this, state] { carriedOut(setQuoteState(connection(), m_shownDocumentId, state)); });
    });
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_editGroup), "Button8");
    edit->addRow(QString(), m_saveButton);
    modify->addWidget(m_editGroup);

    layout->addWidget(m_addGroup, 0, Qt::AlignTop);
    layout->addWidget(m_modifyGroup, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(m_addButton, this, [this] { Button5Click(); });
    onClick(m_searchButton, this, [this] { Button7Click(); });
    onClick(m_saveButton, this, [this] { Button8Click(); });
    connect(m_kindChoice, &RadioGroup::clicked, this, [this] { guarded([this] { RadioGroup1Click(); }); });
    // A change of the hit selected, by mouse or keys, loads it; so does a
    // click on the hit already selected, which changes nothing.
    auto *pressWatch = new SelectionAtPress(m_hitList);
    // itemSelectionChanged misses a click on the row already selected. itemClicked covers that
    // case, and comparing with the row at press time keeps a click that did change the selection
    // from loading the document twice.
    connect(m_hitList, &QListWidget::itemSelectionChanged, this,
        [this] { guarded([this] { ListBox2Click(); }); });
    connect(m_hitList, &QListWidget::itemClicked, this, [this, pressWatch] {
        // For example, with row 2 selected, a click on row 2 records 2 at the press and loads once
        // here. A click on row 3 records 2, loads through the selection change, and does nothing
        // here because 3 differs from 2.
        if (selectedRow(m_hitList) == pressWatch->row())
            guarded([this] { ListBox2Click(); });
    });
    // activated, unlike currentIndexChanged, ignores the selectId calls made in refresh and
    // ListBox2Click.
    connect(
        m_documentChooser, &QComboBox::activated, this, [this] { guarded([this] { ComboBox3Change(); }); });
}

// Loads document id, or the company's first document for 0, into the modify group; updateCombobox
// also rebuilds the chooser.
void DocumentsTab::refresh(bool updateCombobox, qint64 id)
{
    Database &db = connection();
    // Only a caller that may have added, renamed or removed a document asks for the chooser to be
    // rebuilt and the list announced.
    if (updateCombobox) {
        const QList<NamedRow> documents = documentList(db, m_state.id_entreprise);
        m_documentChooser->setRows(documents);
        emit documentsListed(documents);
    }

    const int count = countDocuments(db, m_state.id_entreprise);
    const bool hasDocuments = count > 0;
    // The modify group hides when the company has no document.
    m_modifyGroup->setVisible(hasDocuments);
    emit documentsPresent(hasDocuments);

    // Without documents, the id requested is passed on unchanged to the chooser and to
    // documentChosen.
    qint64 idToSelect = id;
    QString unreadableDate;
    if (hasDocuments) {
        // A document found by the search may belong to another company: it
        // is loaded all the same.
        const Document row = id == 0 ? readFirstDocument(db, m_state.id_entreprise) : readDocument(db, id);

        const QString loaded = row.nom;
        m_nameEdit->setText(loaded);
        // From here on, the row's own id replaces the argument, so a request with 0 selects the
        // document that was actually loaded.
        idToSelect = row.id;
        m_shownDocumentId = row.id;

        m_vatModeEdit->setText(row.mode_tva);
        m_vatCheck->setChecked(row.tva == 1);
        m_numberSpin->setValue(row.numero);
        m_paidEdit->setText(entryCentsText(row.deja_paye));

        const bool quote = row.est_devis == 1;
        const QString type = quote ? QStringLiteral("DEVIS") : QStringLiteral("FACTURE");
        m_kindLabel->setText(type);
        // A quote hides the paid amount and shows its state, and an invoice does the reverse.
        m_paidLabel->setVisible(!quote);
        m_paidEdit->setVisible(!quote);
        m_quoteStateLabel->setVisible(quote);
        m_quoteStateChooser->setVisible(quote);
        // Also set for an invoice, while that chooser is hidden.
        m_quoteStateChooser->setCurrentIndex(row.etat_devis);
        emit documentKindShown(quote);

        const QString storedDate = row.date_;
        try {
            m_datePicker->setDate(StringToDate(storedDate).date());
        } catch (const ConversionError &error) {
            // A date written by another program: the rest of the document is
            // still loaded, and the user is told once the refresh is done.
            m_datePicker->setDate(QDate::currentDate());
            unreadableDate
                = QStringLiteral("La date du document « %1 » ne peut pas être lue : %2 La date du jour "
                                 "est affichée à sa place.")
                      .arg(loaded, error.message());
        }
        // A client that no longer exists leaves the previous choice showing.
        m_clientChooser->selectId(row.client);
        m_infoMemo->setText(row.infos_complementaires);
        m_editMentions->show(row);

        // Kept on the loaded document; showPaidAmount compares against this id.
        m_state.id_facture_devis = row.id;
    }

    // Neither chooser lists another company's document: both then keep
    // their selection.
    m_documentChooser->selectId(idToSelect);
    // Emitted on every refresh, even with no document, so listeners always learn the current id.
    emit documentChosen(idToSelect);
    if (!unreadableDate.isEmpty())
        platform().message(unreadableDate);
}

void DocumentsTab::resetAddFields()
{
    m_addVatModeEdit->setText(m_state.mode_tva_entreprise);
    m_addVatCheck->setChecked(m_state.tva_entreprise);
    m_addNameEdit->clear();
    m_addInfoMemo->setText(QString());
    m_addPaidEdit->setText(QStringLiteral("0"));
    // The mentions start from the add date already in the picker, so videGroupeAjoutFacture sets
    // today's date before calling this.
    m_addMentions->propose(m_addDatePicker->date(), m_state.delai_paiement_entreprise);
}

DocumentsTab::~DocumentsTab() = default;

void DocumentsTab::resetAddDate()
{
    m_addDatePicker->setDate(QDate::currentDate());
}

void DocumentsTab::proposeNumber()
{
    // The number proposed follows the company's last invoice number kept in m_state; the user may
    // still type another.
    m_addNumberSpin->setValue(followingNumber(m_state.dernier_numero_facture));
}

void DocumentsTab::showClientsPresent(bool any)
{
    // The add group hides while there is no client, and both client lists are emptied of stale
    // entries.
    m_addGroup->setVisible(any);
    if (!any) {
        m_addClientChooser->setEntries({});
        m_clientChooser->setEntries({});
    }
}

void DocumentsTab::setClients(const QList<NamedRow> &clients)
{
    m_addClientChooser->setRows(clients);
    m_clientChooser->setRows(clients);
}

qint64 DocumentsTab::chosenId() const
{
    return m_documentChooser->selectedId();
}

qint64 DocumentsTab::documentKeptWithout(qint64 clientId) const
{
    // A match between the client shown in the modify group and clientId gives 0; otherwise the
    // chooser's document id is returned.
    return m_clientChooser->selectedId() == clientId ? 0 : m_documentChooser->selectedId();
}

void DocumentsTab::showPaidAmount(qint64 documentId)
{
    // Only the document currently loaded is updated, since the field shows no other document.
    if (m_state.id_facture_devis == documentId)
        m_paidEdit->setText(entryCentsText(readDocument(connection(), documentId).deja_paye));
}

void DocumentsTab::videGroupeAjoutFacture()
{
    // The next document is for a client the user chooses, not silently the
    // previous one's.
    m_addClientChooser->setCurrentIndex(-1);
    m_addDatePicker->setDate(QDate::currentDate());
    resetAddFields();
}

void DocumentsTab::RadioGroup1Click()
{
    // The amount stays in the hidden field: the add reads it for a quote too.
    const bool invoice = m_kindChoice->itemIndex() != 0;
    m_addPaidLabel->setVisible(invoice);
    m_addPaidEdit->setVisible(invoice);
}

void DocumentsTab::Button5Click()
{
    const QString nom = trimmed(m_addNameEdit->text());
    const QString infos = trimmed(m_addInfoMemo->text());
    const QString mode_tva = trimmed(m_addVatModeEdit->text());
    const int tva = m_addVatCheck->isChecked() ? 1 : 0;
    const bool est_devis = m_kindChoice->itemIndex() == 0;
    // typedNumber rather than value(), so a number still being typed is the one saved.
    const int numero = typedNumber(m_addNumberSpin);
    const QString date_ = sqlite_date(m_addDatePicker->date());
    const qint64 client = m_addClientChooser->selectedId();
    // Converted before any check: its own message may come first, and its
    // error stops the add before anything is written.
    const qint64 deja_paye = prixSaisi(m_addPaidEdit->text());

    Document document;
    document.nom = nom;
    document.est_devis = est_devis ? 1 : 0;
    document.mode_tva = mode_tva;
    document.tva = tva;
    document.numero = numero;
    document.date_ = date_;
    document.client = client;
    document.infos_complementaires = infos;
    document.entreprise = m_state.id_entreprise;
    document.deja_paye = deja_paye;
    m_addMentions->readInto(document);
    // client != 0 tells addDocument whether a client was chosen. When the outcome is refused,
    // carriedOut returns false and every field stays as typed so it can be corrected.
    if (!carriedOut(addDocument(connection(), document, client != 0)))
        return;

    // Both branches reload from the company's first document, clear the add group and ask to be
    // shown; the quote branch also emits countersChanged before its refresh.
    if (est_devis) {
        emit countersChanged();
        // refresh with 0 loads the company's first document, not necessarily the one just added.
        refresh(true, 0);
        videGroupeAjoutFacture();
        emit showRequested();
        platform().message(QStringLiteral("Devis ajouté !"));
        emit countersChanged();
    } else {
        refresh(true, 0);
        videGroupeAjoutFacture();
        emit showRequested();
        platform().message(QStringLiteral("Facture ajoutée !"));
        emit countersChanged();
    }
}

void DocumentsTab::Button7Click()
{
    // Blanks separate words that must appear in that order, anything between.
    QString pattern = m_searchEdit->text();
    // For example, "dupont mars" becomes "%dupont%mars%"; any % or _ the user types also act as
    // wildcards.
    pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');

    // The list may hold every document of every company: a list that has not
    // changed is not built again.
    const QList<NamedRow> shown = shownHits(m_hitList);
    const QList<NamedRow> hits = searchDocuments(connection(), pattern);
    // Refilling the list is no choice of the user: it loads nothing.
    const QSignalBlocker blocker(m_hitList);
    // An unchanged, non-empty list only loses its selection and scroll position, while an empty
    // result always goes through showHits.
    if (hits == shown && !shown.isEmpty()) {
        // What a refill leaves: no hit selected or current, the top in view.
        m_hitList->selectionModel()->clear();
        m_hitList->scrollToTop();
        m_hitList->horizontalScrollBar()->setValue(0);
        return;
    }
    showHits(m_hitList, hits);
}

void DocumentsTab::ListBox2Click()
{
    const qint64 id = selectedHitId(m_hitList);
    if (!mayLeaveLines())
        return;
    // The chooser follows the hit before the load, so both show the same document when it belongs
    // to this company.
    m_documentChooser->selectId(id);
    refresh(false, id);
}

void DocumentsTab::ComboBox3Change()
{
    const qint64 id = m_documentChooser->selectedId();
    if (!mayLeaveLines()) {
        // On a refusal, the chooser goes back to the document still shown, so the two never
        // disagree.
        m_documentChooser->selectId(m_shownDocumentId);
        return;
    }
    refresh(false, id);
    // Unlike loading a search hit, a choice made here also asks for the tab to be shown.
    emit showRequested();
}

void DocumentsTab::Button8Click()
{
    const QString nom = trimmed(m_nameEdit->text());
    const QString infos = trimmed(m_infoMemo->text());
    const QString mode_tva = trimmed(m_vatModeEdit->text());
    const int tva = m_vatCheck->isChecked() ? 1 : 0;
    const int numero = typedNumber(m_numberSpin);
    const QString date_ = sqlite_date(m_datePicker->date());
    const qint64 client = m_clientChooser->selectedId();
    const qint64 deja_paye = prixSaisi(m_paidEdit->text());
    // The document shown, which a loaded search hit of another company makes
    // differ from the chooser's selection: the save must act on what is shown.
    const qint64 id = m_shownDocumentId;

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
    m_editMentions->readInto(document);
    // The outcome is kept so its report can be shown after the refresh.
    const Outcome outcome = modifyDocument(connection(), document);
    if (!carriedOut(outcome))
        return;
    // Rebuilding the chooser makes a renamed document appear under its new name, and the refresh
    // reloads what was stored rather than what was typed.
    refresh(true, id);
    emit showRequested();
    platform().message(outcome.report());
    emit countersChanged();
}
