#pragma once

#include "storage/NamedRow.h"
#include "workspace/WorkspaceTab.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class ClientMentions;
class Memo;
class PickList;

// "Clients": a client added, found, chosen, changed or deleted.
class ClientsTab : public WorkspaceTab {
    Q_OBJECT
public:
    ClientsTab(Session &session, WorkspaceState &state, QWidget *parent);
    ~ClientsTab() override;

    // Shows the client chosen again; with updateCombobox, reads the list of
    // the company's clients again first, for every chooser of clients.
    void refresh(bool updateCombobox);
    // Proposes the number after the client counter of the state.
    void proposeNumber();

signals:
    // Whether the company has clients at all, told at every refresh.
    void clientsPresent(bool any);
    // The company's clients read again, for the other choosers of clients.
    void clientsListed(const QList<NamedRow> &clients);
    // A client was changed: what shows clients is to be read again.
    void clientChanged();
    // The client of that id was deleted: the window refreshes the tabs,
    // this one included.
    void clientDeleted(qint64 id);

private:
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void ListBox1Click();
    void ComboBox1Change();
    void Button9Click();
    // Empties the add group after a client is added; the number is the
    // counters' to propose.
    void videGroupeAjoutClient();

    QGroupBox *m_addGroup;
    QLineEdit *m_addCodeEdit, *m_addNameEdit;
    Memo *m_addAddressMemo;
    QSpinBox *m_addNumberSpin;
    QPushButton *m_addButton;
    QGroupBox *m_modifyGroup, *m_searchGroup;
    QLineEdit *m_searchEdit;
    QPushButton *m_searchButton;
    QListWidget *m_hitList;
    PickList *m_clientChooser;
    QGroupBox *m_editGroup;
    QLineEdit *m_codeEdit, *m_nameEdit;
    Memo *m_addressMemo;
    QSpinBox *m_numberSpin;
    QPushButton *m_saveButton, *m_deleteButton;
    // SIREN, VAT number, delivery address and kind of client, after the
    // fields of each group.
    std::unique_ptr<ClientMentions> m_addMentions, m_editMentions;
};
