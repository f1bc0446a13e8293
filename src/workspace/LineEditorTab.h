#pragma once

#include "storage/Articles.h"
#include "storage/NamedRow.h"
#include "workspace/WorkspaceTab.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class LifecycleBar;
class PickList;
class ArticleSuggestions;
class WarmConverter;
struct CompanyHeading;

// "Editer une facture ou un devis": the lines of one document edited in rows,
// its totals, its PDF, its conversion from a quote.
class LineEditorTab : public WorkspaceTab {
    Q_OBJECT
public:
    LineEditorTab(Session &session, WorkspaceState &state, WarmConverter &warmConverter, QWidget *parent);

    // Shows the stored lines of the document of the state in the rows again.
    void refresh();
    // Asked before anything that would lose the rows' unsaved edits or act
    // without them: "Enregistrer les modifications ?". True when the caller
    // may go on: nothing was edited, the edits are saved (Oui) or forgotten
    // and the rows show the stored lines again (Non). False on Annuler, or
    // when the save refused a line.
    bool enregistreOuOublieLignes();

    // The documents the chooser offers.
    void setDocuments(const QList<NamedRow> &documents);
    // Whether the company has documents to edit at all.
    void showDocumentsPresent(bool any);
    // The kind of the document chosen: a quote may be made an invoice.
    void showDocumentKind(bool quote);
    // Chooses the document of that id (when listed) and shows its lines.
    void showDocument(qint64 id);
    // The catalogue the reference and description complete from.
    void setCatalogue(const QList<Article> &articles);

signals:
    // Documents were deleted or made: the window shows the list again, on
    // the document of that id (the first for 0).
    void documentsChanged(qint64 shownId);
    // A counter moved.
    void countersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ComboBox5Change();
    // "Ajouter depuis le catalogue…": the articles ticked in the chooser
    // become lines after the others, the edits saved first.
    void addFromCatalogueClick();
    // Lays the rows and their header out for the scrolled area's width.
    void layOutLines();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Supprimer1Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    // "Exporter la facture électronique": the current invoice's Factur-X PDF,
    // or its XML alone, saved where the user chooses.
    void exportEInvoiceClick();
    // "Aperçu (brouillon)": a draft invoice's PDF marked BROUILLON, shown
    // and never stored.
    void draftPreviewClick();
    // Saves every row as "Enregistrer" does, with its messages; false when a
    // line could not be saved as shown.
    bool enregistreLignes();
    // Whether a row's fields differ from what the last rebuild loaded into it.
    bool lignesModifiees();
    // The document's totals from what the rows show, computed as the printed
    // page computes them from the stored lines.
    void afficheTotaux();

    WarmConverter &m_warmConverter;
    QFrame *m_toolbar;
    // Issue, credit note, deposit invoice and duplicate of the document.
    LifecycleBar *m_lifecycleBar;
    QLabel *m_kindLabel;
    PickList *m_documentChooser;
    QPushButton *m_addLineButton, *m_addFromCatalogueButton, *m_deleteDocumentButton, *m_saveButton,
        *m_convertButton, *m_choosePdfButton, *m_openPdfButton, *m_makePdfButton, *m_exportEInvoiceButton;
    QScrollArea *m_scrollBox;
    QWidget *m_lineArea; // the scrolled content of m_scrollBox
    QFrame *m_headerPanel;
    QLabel *m_referenceCaption, *m_descriptionCaption, *m_quantityCaption, *m_priceCaption, *m_orderCaption,
        *m_decimalQuantityCaption, *m_rateCaption, *m_unitCaption;
    QMenu *m_lineMenu;
    QAction *m_deleteLineAction;
    // The row container on which the pop-up menu was opened.
    QWidget *m_menuRow = nullptr;
    QFrame *m_totalsPanel;
    QLabel *m_netTotalLabel, *m_vatTotalLabel, *m_grossTotalLabel;
    ArticleSuggestions *m_suggestions;
    // The height of the header and the rows in use.
    int m_linesHeight = 0;
    // Whether VAT applies to the document edited, as stored.
    bool m_vatApplies = false;
};

// The company's part of the printed page, from the company loaded.
CompanyHeading companyHeading(const WorkspaceState &state);
