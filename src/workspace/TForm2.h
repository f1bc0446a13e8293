#pragma once

#include "workspace/WorkspaceState.h"

#include <QWidget>

#include <memory>

class QChartView;
class QCloseEvent;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class ClientMentions;
class QTableView;
class QModelIndex;
class FollowUpModel;
class Database;
class DocumentMentions;
struct Company;
class Memo;
class PickList;
class RadioGroup;
class Session;
struct CompanyHeading;
class WarmConverter;

// The workspace window: one company in seven tabs. Its methods are spread over
// one source file per tab.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(Session &session, QWidget *parent = nullptr);
    ~TForm2() override;

    // Shows the window modally over the manager and runs the activation.
    void openModal();

    // Loads the session's company and refreshes every tab. Run at every
    // opening and called directly to reload.
    void FormActivate();

    Database &connection();
    Session &session() { return m_session; }

    WorkspaceState state;
    // The PDF converter kept warm while the window is open.
    std::unique_ptr<WarmConverter> warmConverter;

    // --- Frame (TForm2.cpp)
    QFrame *Panel1;
    QLabel *Label1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1; // "Infos entreprise"
    QWidget *TabSheet2; // "Clients"
    QWidget *TabSheet3; // "Factures - Devis"
    QWidget *TabSheet5; // "Base de données"
    QWidget *TabSheet6; // "Editer une facture ou un devis"
    QWidget *TabSheet8; // "Derniers numéros"
    QWidget *TabSheetSuivi; // "Suivi"

    // --- Company details and logo (DetailsTab.cpp)
    void buildDetailsTab();
    void Button1Click();
    void Button19Click();
    // On failure, *error (when given) receives the picture reader's message.
    bool affiche_logo(const QString &path, QString *error = nullptr);
    QGroupBox *GroupBox1;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label36;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit17;
    Memo *Memo1;
    QCheckBox *CheckBox3;
    QPushButton *Button1;
    QGroupBox *GroupBox11;
    QLabel *Image1;
    QPushButton *Button19;
    // The mentions an invoice carries, saved by Button1 with the details.
    void afficheMentionsEntreprise(const Company &company);
    QGroupBox *GroupBoxMentions;
    QLineEdit *EditTvaIntra, *EditImmatriculation, *EditIban, *EditBic, *EditPenalites, *EditEscompte;
    QSpinBox *SpinDelaiPaiement;
    // Says why the stored logo is neither shown nor printed; hidden while
    // there is nothing to say.
    QLabel *LabelLogoRefuse;
    // Shows the stored logo when the logo rule (LogoFile.h) allows it,
    // and otherwise says why in LabelLogoRefuse.
    void showStoredLogo();

    // --- Numbering counters (CountersTab.cpp)
    void buildCountersTab();
    void rafraichit_derniers_numeros();
    void Button2Click();
    QGroupBox *GroupBox3;
    QLabel *Label10, *Label11, *Label12;
    QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit3;
    QPushButton *Button2;

    // --- Clients (ClientsTab.cpp)
    void buildClientsTab();
    void rafraichitClients(bool updateCombobox);
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void ListBox1Click();
    void ComboBox1Change();
    void Button9Click();
    // Empties the add group after a client is added; the number is the
    // counters' to propose.
    void videGroupeAjoutClient();
    QGroupBox *GroupBox2;
    QLabel *Label15, *label9, *Label13, *Label14;
    QLineEdit *Edit8, *Edit7;
    Memo *Memo2;
    QSpinBox *SpinEdit4;
    QPushButton *Button3;
    QGroupBox *GroupBox4;
    QGroupBox *GroupBox8;
    QLabel *Label27;
    QLineEdit *Edit13;
    QPushButton *Button6;
    QListWidget *ListBox1;
    QLabel *Label16;
    PickList *ComboBox1;
    QGroupBox *GroupBox5;
    QLabel *Label17, *Label18, *Label19, *Label20;
    QLineEdit *Edit9, *Edit10;
    Memo *Memo3;
    QSpinBox *SpinEdit5;
    QPushButton *Button4;
    QPushButton *Button9;
    // SIREN, VAT number, delivery address and kind of client, after the
    // fields of each group.
    std::unique_ptr<ClientMentions> clientAddMentions, clientEditMentions;

    // --- Documents (DocumentsTab.cpp)
    void buildDocumentsTab();
    // Shows the document of that id, the company's first for 0.
    void rafraichitFactureDevis(bool updateCombobox, qint64 id);
    void rafraichit_champs_ajout_facture();
    // Empties the add group after a document is added: the date back to
    // today, no client chosen, then the reset above. The type stays.
    void videGroupeAjoutFacture();
    void RadioGroup1Click();
    void Button5Click();
    void Button7Click();
    void ListBox2Click();
    void ComboBox3Change();
    void Button8Click();
    QGroupBox *GroupBox6;
    QLabel *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label43;
    QLineEdit *Edit11, *Edit12, *Edit18;
    QCheckBox *CheckBox1;
    QSpinBox *SpinEdit6;
    QDateEdit *DateTimePicker1;
    PickList *ComboBox2;
    Memo *Memo4;
    RadioGroup *RadioGroup1;
    QPushButton *Button5;
    QGroupBox *GroupBox7;
    QGroupBox *GroupBox9;
    QLabel *Label28;
    QLineEdit *Edit14;
    QPushButton *Button7;
    QListWidget *ListBox2;
    QLabel *Label29;
    PickList *ComboBox3;
    QGroupBox *GroupBox10;
    QLabel *Label30, *Label31, *Label32, *Label33, *Label34, *Label35, *Label41, *Label44;
    QLineEdit *Edit15, *Edit16, *Edit19;
    QCheckBox *CheckBox2;
    QSpinBox *SpinEdit7;
    QDateEdit *DateTimePicker2;
    PickList *ComboBox4;
    Memo *Memo5;
    QPushButton *Button8;
    // Due date, delivery date, nature and VAT on debits, after the fields of
    // each group.
    std::unique_ptr<DocumentMentions> documentAddMentions, documentEditMentions;
    // The document shown in the modify group, which a save acts on.
    qint64 shownDocumentId = 0;

    // --- Line editor and conversion (LineEditorTab.cpp, Conversion.cpp)
    void buildLineEditorTab();
    void rafraichit_lignes();
    void ComboBox5Change();
    void Button12Click();
    void Button13Click();
    void Button15Click();
    void Supprimer1Click();
    void Button14Click();
    QFrame *Panel2;
    QLabel *Label42, *Label37;
    PickList *ComboBox5;
    QPushButton *Button12, *Button15, *Button13, *Button14, *Button16, *Button17, *Button18;
    QScrollArea *ScrollBox1;
    QWidget *lineArea; // the scrolled content of ScrollBox1
    QFrame *Panel3;
    QLabel *Label38, *Label45, *Label39, *Label40, *Ordre_lab;
    QLabel *Label46, *Label47, *Label48;
    QMenu *PopupMenu1;
    QAction *Supprimer1;
    // The row container on which the pop-up menu was opened.
    QWidget *popupComponent = nullptr;
    // Saves every row as "Enregistrer" does, with its messages; false when a
    // line could not be saved as shown.
    bool enregistreLignes();
    // Whether a row's fields differ from what the last rebuild loaded into it.
    bool lignesModifiees();
    // Asked before anything that would lose the rows' unsaved edits or act
    // without them: "Enregistrer les modifications ?". True when the caller
    // may go on: nothing was edited, the edits are saved (Oui) or forgotten
    // and the rows show the stored lines again (Non). False on Annuler, or
    // when the save refused a line.
    bool enregistreOuOublieLignes();
    // The document's totals from what the rows show, computed as the printed
    // page computes them from the stored lines.
    void afficheTotaux();
    QFrame *PanelTotaux;
    QLabel *LabelTotalHT, *LabelTotalTVA, *LabelTotalTTC;
    // Whether VAT applies to the document edited, as stored.
    bool tvaLignes = false;

    // --- PDF (PdfButtons.cpp)
    void Button16Click();
    void Button17Click();
    void Button18Click();
    // "Exporter la facture électronique": the current invoice's Factur-X PDF,
    // or its XML alone, saved where the user chooses.
    void exportEInvoiceClick();
    QPushButton *exportEInvoiceButton;
    // The company's part of the printed page, from the details shown.
    CompanyHeading companyHeading();

    // --- Export and import (DatabaseTab.cpp)
    void buildDatabaseTab();
    void Button10Click();
    void Button11Click();
    QPushButton *Button10, *Button11;

    // --- Follow-up of documents and payments (FollowUpTab.cpp)
    void buildFollowUpTab();
    // Reads the company's documents again into the table, the totals and the chart.
    void rafraichitSuivi();
    void SuiviFilterChange();
    void TableSuiviDoubleClick(const QModelIndex &index);
    void ButtonPaiementClick();
    void ButtonExportComptableClick();
    QComboBox *ComboBoxSuiviType, *ComboBoxSuiviStatut, *ComboBoxSuiviAnnee;
    QLineEdit *EditSuiviRecherche;
    QPushButton *ButtonPaiement, *ButtonExportComptable;
    QTableView *TableSuivi;
    FollowUpModel *suiviModel;
    QLabel *LabelSuiviTotaux;
    QChartView *ChartSuivi;

protected:
    // Unsaved line edits are asked about before the window goes.
    void closeEvent(QCloseEvent *event) override;

private:
    void showSuiviTotals();
    void showSuiviChart();

    Session &m_session;
};
