#include "workspace/TForm2.h"

#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "storage/Documents.h"
#include "storage/Text.h"

#include <QTabWidget>

void TForm2::Button14Click()
{
    Database &db = connection();
    const qint64 id_devis = state.id_facture_devis;

    // The quote is read at once: no result set stays open over the dialog.
    const Document devis = readDocument(db, id_devis);

    QString nom;
    for (;;) {
        const std::optional<QString> answer = platform().askText(
            QStringLiteral("Nom de la facture"), QStringLiteral("Nom de la facture"), QString());
        // Cancelling the dialog gives up the conversion: nothing is written.
        if (!answer)
            return;
        nom = trimmed(*answer);
        const bool taken = documentNameTaken(db, nom);
        if (taken) {
            platform().message(QStringLiteral("Une facture ou un devis de ce nom existe déjà !\r"
                                              "Veuillez choisir un autre nom !"));
        }
        if (nom.isEmpty())
            platform().message(QStringLiteral("Veuillez préciser un nom pour la facture !"));
        if (!taken && !nom.isEmpty())
            break;
    }

    // Invoices follow one unbroken sequence: the new one takes the next
    // number, never the quote's.
    const int numero = state.dernier_numero_facture + 1;
    convertQuote(db, id_devis, devis, nom, numero);
    state.dernier_numero_facture = numero;
    enregistre_derniers_numeros(InvoiceCounter, 0);
    rafraichit_derniers_numeros();

    rafraichitFactureDevis(true, ComboBox3->selectedText());
    PageControl1->setCurrentWidget(TabSheet6);
}
