#include "workspace/LineEditorTab.h"

#include "domain/DocumentLifecycle.h"

#include "main/Platform.h"
#include "main/Session.h"
#include "output/DocumentFileName.h"
#include "output/DocumentPdf.h"
#include "output/DurableCopy.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXml.h"
#include "output/FolderUtils.h"
#include "output/PdfStore.h"
#include "storage/Documents.h"
#include "workspace/ExportFiles.h"
#include "workspace/PdfBusy.h"
#include "workspace/ShownOutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

namespace {
// One item a line, after "Il manque ...".
QString itemLines(const QStringList &missing)
{
    return QStringLiteral("\r\n- ") + missing.join(QStringLiteral("\r\n- "));
}

// The mentions the law requires first, then what else an electronic invoice
// needs, each named once.
QStringList missingForInvoicePdf(const QStringList &mentions, const QStringList &eInvoice)
{
    QStringList all = mentions;
    for (const QString &item : eInvoice) {
        if (!all.contains(item))
            all << item;
    }
    return all;
}

// Opens a PDF in the desktop's viewer; when no program could show it, the
// user is told where the file is, to open it another way.
void showPdf(const QString &pdf)
{
    if (!platform().openWithDesktop(pdf))
        platform().message(QStringLiteral("Impossible d'ouvrir le PDF : aucun programme n'est installé pour "
                                          "afficher les fichiers PDF.\r\nLe fichier est ici : ")
            + QDir::toNativeSeparators(pdf));
}
} // namespace

CompanyHeading companyHeading(const WorkspaceState &state)
{
    return { state.logo, state.nom_entreprise, state.adresse_entreprise, state.telephone_entreprise,
        state.email_entreprise, state.SIRET, state.SIREN, state.forme_entreprise };
}

void LineEditorTab::Button16Click()
{
    // An issued invoice's PDF is the one it was issued with.
    const QString refusal
        = lockedRefusal(readDocument(connection(), m_state.id_facture_devis), LockedAction::Modify);
    if (!refusal.isEmpty()) {
        platform().message(refusal);
        return;
    }
    const QString chosen
        = platform().openFileName({ QString(), QStringLiteral("pdf"), QStringLiteral("Fichier PDF|*.pdf") });
    if (chosen.isEmpty())
        return;
    storePdf(chosen, session().dir(), m_state.id_facture_devis);
    platform().message(QStringLiteral("Enregistré !"));
}

void LineEditorTab::Button17Click()
{
    const QString pdf = pdfPath(session().dir(), m_state.id_facture_devis);
    if (!QFileInfo(pdf).isFile()) {
        platform().message(QStringLiteral("Aucun PDF pour ce document !"));
        return;
    }
    showPdf(pdf);
}

void LineEditorTab::Button18Click()
{
    // The wait for the converter runs the event loop: should a click get
    // past the busy indicator, it does not start a second generation.
    static bool generating = false;
    if (generating)
        return;
    generating = true;
    const auto done = qScopeGuard([] { generating = false; });
    // The page is made of the stored lines.
    if (!enregistreOuOublieLignes())
        return;

    // An invoice's PDF is also its electronic invoice when its data make a
    // valid one. An invoice that lacks mentions or e-invoice data may still
    // be wanted (a draft, a paper invoice): the user is told and decides.
    QByteArray facturX;
    const InvoiceRecord record = readInvoiceRecord(connection(), m_state.id_facture_devis);
    if (record.document.id != 0 && record.document.est_devis != 1) {
        const EInvoice invoice = eInvoiceOf(record);
        const QStringList eInvoiceMissing = missingForEInvoice(invoice);
        const QStringList missing = missingForInvoicePdf(missingMentions(invoice), eInvoiceMissing);
        if (eInvoiceMissing.isEmpty())
            facturX = facturXml(invoice);
        if (!missing.isEmpty()
            && !platform().confirm(QStringLiteral("Il manque sur cette facture :") + itemLines(missing)
                + QStringLiteral("\r\nGénérer le PDF quand même ?")
                + (eInvoiceMissing.isEmpty()
                        ? QString()
                        : QStringLiteral("\r\nCe PDF ne sera pas une facture électronique valide."))))
            return;
        // The PDF handed out is the issued invoice's: a draft is issued
        // first, or nothing is made.
        if (!carriedOut(issueInvoice(connection(), record.document.id, askUser())))
            return;
    }
    // The busy indicator stays up exactly as long as the converter runs.
    const QString pdf = generateDocumentPdf(
        record, companyHeading(m_state), session().dir(), pdfBusy, facturX, &m_warmConverter);
    showPdf(pdf);
}

void LineEditorTab::exportEInvoiceClick()
{
    const Document document = readDocument(connection(), m_state.id_facture_devis);
    if (document.id == 0 || document.est_devis != 0) {
        platform().message(QStringLiteral("Seule une facture a une facture électronique : un devis doit "
                                          "d'abord être transformé en facture."));
        return;
    }
    // The electronic invoice is made of the stored lines.
    if (!enregistreOuOublieLignes())
        return;
    const InvoiceRecord record = readInvoiceRecord(connection(), document.id);
    const EInvoice invoice = eInvoiceOf(record);
    const QStringList missing = missingForEInvoice(invoice);
    if (!missing.isEmpty()) {
        platform().message(
            QStringLiteral("Cette facture ne peut pas être une facture électronique valide. Il manque :")
            + itemLines(missing));
        return;
    }
    // What leaves the program is the issued invoice: a draft is issued
    // first, or nothing is made, as for its PDF.
    if (!carriedOut(issueInvoice(connection(), record.document.id, askUser())))
        return;
    const QString target
        = platform().saveFileName({ documentFileName(record, QStringLiteral(".pdf")), QStringLiteral("pdf"),
            QStringLiteral(
                "Facture électronique Factur-X (PDF)|*.pdf|Facture électronique seule (XML CII)|*.xml") });
    if (target.isEmpty() || !mayWriteExport(session().dir(), { target }))
        return;
    const auto writeFailed = [&target](const QString &reason) {
        return FileError(QStringLiteral("Impossible d'enregistrer la facture électronique dans %1 : %2")
                             .arg(QDir::toNativeSeparators(target), reason));
    };
    if (target.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !writeFully(file, facturXml(invoice)))
            throw writeFailed(file.errorString());
        commitReplacing(file, writeFailed);
    } else {
        const QString pdf = generateDocumentPdf(
            record, companyHeading(m_state), session().dir(), pdfBusy, facturXml(invoice), &m_warmConverter);
        copyReplacing(pdf, target, writeFailed);
    }
    platform().message(QStringLiteral("Facture électronique enregistrée !"));
}

void LineEditorTab::draftPreviewClick()
{
    if (!enregistreOuOublieLignes())
        return;
    const InvoiceRecord record = readInvoiceRecord(connection(), m_state.id_facture_devis);
    if (record.document.id == 0 || record.document.est_devis == 1 || record.document.emise == 1) {
        platform().message(
            QStringLiteral("L'aperçu « BROUILLON » est celui d'une facture qui n'est pas encore "
                           "émise : le PDF d'un devis ou d'une facture émise se génère."));
        return;
    }
    showPdf(previewDraftPdf(record, companyHeading(m_state), session().dir(), pdfBusy, &m_warmConverter));
}
