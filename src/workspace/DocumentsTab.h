#pragma once

#include "storage/NamedRow.h"
#include "workspace/WorkspaceTab.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class DocumentMentions;
class Memo;
class PickList;
class RadioGroup;

// "Factures - Devis": an invoice or a quote added, found, chosen or changed.
class DocumentsTab : public WorkspaceTab {
    Q_OBJECT
public:
    DocumentsTab(Session &session, WorkspaceState &state, QWidget *parent);
    ~DocumentsTab() override;

    // Asked before another document is shown: true when the line editor's
    // unsaved edits allow it.
    std::function<bool()> mayLeaveLines;

    // Shows the document of that id, the company's first for 0; with
    // updateCombobox, reads the list of the company's documents again first.
    void refresh(bool updateCombobox, qint64 id);
    // The add group as for a new document: the company's VAT, no name, no
    // amount paid, the mentions proposed from its date.
    void resetAddFields();
    // The add group's date back to today.
    void resetAddDate();
    // Proposes the number after the invoice counter of the state.
    void proposeNumber();
    // The clients the choosers offer, none when the company has none.
    void showClientsPresent(bool any);
    void setClients(const QList<NamedRow> &clients);
    // The document chosen in the list.
    qint64 chosenId() const;
    // The document to show once the client of that id is deleted: the one
    // chosen, unless it is that client's, then the company's first (0).
    qint64 documentKeptWithout(qint64 clientId) const;
    // The paid amount of the document shown, read again when it is that one.
    void showPaidAmount(qint64 documentId);

signals:
    // The company's documents read again, for the other choosers of documents.
    void documentsListed(const QList<NamedRow> &documents);
    // Whether the company has documents at all, told at every refresh.
    void documentsPresent(bool any);
    // The document shown is a quote or an invoice.
    void documentKindShown(bool quote);
    // The document of that id (none when 0) is the one to edit.
    void documentChosen(qint64 id);
    // A document was added or changed: the counters are to be read again.
    void countersChanged();

private:
    void RadioGroup1Click();
    void Button5Click();
    void Button7Click();
    void ListBox2Click();
    void ComboBox3Change();
    void Button8Click();
    // Empties the add group after a document is added: the date back to
    // today, no client chosen, then the reset above. The type stays.
    void videGroupeAjoutFacture();

    QGroupBox *m_addGroup;
    QLabel *m_addPaidLabel;
    QLineEdit *m_addNameEdit, *m_addVatModeEdit, *m_addPaidEdit;
    QCheckBox *m_addVatCheck;
    QSpinBox *m_addNumberSpin;
    QDateEdit *m_addDatePicker;
    PickList *m_addClientChooser;
    Memo *m_addInfoMemo;
    RadioGroup *m_kindChoice;
    QPushButton *m_addButton;
    QGroupBox *m_modifyGroup, *m_searchGroup;
    QLineEdit *m_searchEdit;
    QPushButton *m_searchButton;
    QListWidget *m_hitList;
    PickList *m_documentChooser;
    QGroupBox *m_editGroup;
    QLabel *m_kindLabel, *m_paidLabel;
    QLineEdit *m_nameEdit, *m_vatModeEdit, *m_paidEdit;
    QCheckBox *m_vatCheck;
    QSpinBox *m_numberSpin;
    QDateEdit *m_datePicker;
    PickList *m_clientChooser;
    Memo *m_infoMemo;
    QPushButton *m_saveButton;
    // Where the quote shown stands, set as soon as chosen.
    QLabel *m_quoteStateLabel;
    QComboBox *m_quoteStateChooser;
    // Due date, delivery date, nature and VAT on debits, after the fields of
    // each group.
    std::unique_ptr<DocumentMentions> m_addMentions, m_editMentions;
    // The document shown in the modify group, which a save acts on.
    qint64 m_shownDocumentId = 0;
};
