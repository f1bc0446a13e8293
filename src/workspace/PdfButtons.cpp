#include "workspace/TForm2.h"

#include "main/Platform.h"
#include "output/DocumentPdf.h"
#include "output/EInvoiceCheck.h"
#include "output/InvoiceRecord.h"
#include "output/PdfStore.h"
#include "registry/TForm1.h"
#include "storage/Documents.h"

#include <QFileInfo>
#include <QScopeGuard>

void TForm2::Button16Click()
{
    const QString chosen
        = platform().openFileName({ QString(), QStringLiteral("pdf"), QStringLiteral("Fichier PDF|*.pdf") });
    if (chosen.isEmpty())
        return;
    storePdf(chosen, form1().dir, state.id_facture_devis);
    platform().message(QStringLiteral("Enregistré !"));
}

void TForm2::Button17Click()
{
    const QString pdf = pdfPath(form1().dir, state.id_facture_devis);
    if (!QFileInfo(pdf).isFile()) {
        platform().message(QStringLiteral("Aucun PDF pour ce document !"));
        return;
    }
    platform().openWithDesktop(pdf);
}

void TForm2::Button18Click()
{
    // The wait for the converter runs the event loop: should a click get
    // past the busy indicator, it does not start a second generation.
    static bool generating = false;
    if (generating)
        return;
    generating = true;
    const auto done = qScopeGuard([] { generating = false; });

    // An invoice without the mentions the law requires may still be wanted
    // (a draft): the user is told what is missing and decides.
    if (readDocument(connection(), state.id_facture_devis).est_devis != 1) {
        const QStringList missing = missingMentions(readInvoiceRecord(connection(), state.id_facture_devis));
        if (!missing.isEmpty()
            && !platform().confirm(QStringLiteral("Il manque sur cette facture :\r\n- ")
                + missing.join(QStringLiteral("\r\n- ")) + QStringLiteral("\r\nGénérer le PDF quand même ?")))
            return;
    }

    const CompanyHeading company { state.logo, form1().nom_entreprise, state.adresse_entreprise,
        state.telephone_entreprise, state.email_entreprise, state.SIRET, state.SIREN,
        state.forme_entreprise };
    // The busy indicator stays up exactly as long as the converter runs.
    const QString pdf
        = generateDocumentPdf(connection(), state.id_facture_devis, company, form1().dir, [](bool running) {
              if (running)
                  platform().beginBusy(QStringLiteral("Génération du PDF…"));
              else
                  platform().endBusy();
          });
    platform().openWithDesktop(pdf);
}
