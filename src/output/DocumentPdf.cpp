#include "output/DocumentPdf.h"

#include "output/FacturXPdf.h"
#include "output/PdfStore.h"
#include "output/Process.h"
#include "output/WarmConverter.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
// How many lines of the converter's output a failure report quotes.
constexpr int quotedLines = 8;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString durationText(int milliseconds)
{
    if (milliseconds >= 60 * 1000 && milliseconds % (60 * 1000) == 0) {
        const int minutes = milliseconds / (60 * 1000);
        return QStringLiteral("%1 minute%2").arg(minutes).arg(minutes > 1 ? QStringLiteral("s") : QString());
    }
    if (milliseconds % 1000 == 0)
        return QStringLiteral("%1 s").arg(milliseconds / 1000);
    return QStringLiteral("%1 ms").arg(milliseconds);
}

// The report of a converter run that gave no PDF ends with what the
// converter said last, which is where its reason lies.
[[noreturn]] void converterFailed(const QString &what, const ProcessOutcome &run)
{
    const QString said = run.lastLines(quotedLines);
    throw FileError(QStringLiteral("Le PDF n'a pas été généré : ") + what + QStringLiteral("\n\n")
        + (said.isEmpty() ? QStringLiteral("Le convertisseur n'a rien affiché.") : said));
}

// Converts the page written in <dir>html2pdf/facture_devis.html into
// <dir>html2pdf/facture.pdf, a Factur-X PDF when given its XML; gives that
// path or raises FileError.
QString convertWrittenPage(const QString &dir, const std::function<void(bool running)> &converterRunning,
    const QByteArray &facturX, WarmConverter *warm);

// Tells the watcher that the converter runs, until the guard ends.
auto watch(const std::function<void(bool running)> &converterRunning)
{
    if (converterRunning)
        converterRunning(true);
    return qScopeGuard([&converterRunning] {
        if (converterRunning)
            converterRunning(false);
    });
}
} // namespace

QString generateDocumentPdf(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    const std::function<void(bool running)> &converterRunning, const QByteArray &facturX, WarmConverter *warm)
{
    writeDocumentPage(record, company, dir);
    const QString produced = convertWrittenPage(dir, converterRunning, facturX, warm);
    storePdf(produced, dir, record.document.id);
    return pdfPath(dir, record.document.id);
}

QString previewDraftPdf(const InvoiceRecord &record, const CompanyHeading &company, const QString &dir,
    const std::function<void(bool running)> &converterRunning, WarmConverter *warm)
{
    writeDocumentPage(record, company, dir, draftMarkedPage);
    const QString produced = convertWrittenPage(dir, converterRunning, {}, warm);
    const QString preview = dir + QStringLiteral("html2pdf/brouillon.pdf");
    if (QFileInfo::exists(preview) && !QFile::remove(preview))
        throw FileError(QStringLiteral("Impossible de remplacer l'aperçu %1").arg(native(preview)));
    if (!QFile::rename(produced, preview))
        throw FileError(QStringLiteral("Impossible d'écrire l'aperçu %1").arg(native(preview)));
    return preview;
}

namespace {
QString convertWrittenPage(const QString &dir, const std::function<void(bool running)> &converterRunning,
    const QByteArray &facturX, WarmConverter *warm)
{
    const QString converter = dir + QStringLiteral("html2pdf/lance.sh");
    const QString produced = dir + QStringLiteral("html2pdf/facture.pdf");
    // A PDF left by an earlier run must not pass for the one of this page.
    if (QFileInfo::exists(produced) && !QFile::remove(produced))
        throw FileError(
            QStringLiteral("Le PDF n'a pas été généré : impossible de supprimer l'ancien fichier %1")
                .arg(native(produced)));

    const bool pdfA = !facturX.isEmpty();
    const QString page = dir + QStringLiteral("html2pdf/facture_devis.html");
    ProcessOutcome run;
    {
        const auto ended = watch(converterRunning);
        // The warm converter's failures are not the user's concern: the
        // converter of every click before it makes the PDF, or says why not.
        if (warm && warm->convert(page, produced, pdfA))
            run.started = true;
        else if (!LanceAppliAttenteFin(converter,
                     pdfA ? QStringList { QStringLiteral("--pdf-a-3b") } : QStringList(), false, &run))
            throw FileError(
                QStringLiteral("Le PDF n'a pas été généré : le convertisseur %1 n'a pas pu être lancé.\n\n%2")
                    .arg(native(converter), run.startError));
    }
    if (run.timedOut)
        converterFailed(QStringLiteral("le convertisseur n'avait pas fini au bout de %1 ; il a été arrêté.")
                            .arg(durationText(processWaitLimit())),
            run);
    if (run.crashed)
        converterFailed(QStringLiteral("le convertisseur s'est arrêté brutalement."), run);
    if (run.exitCode != 0)
        converterFailed(
            QStringLiteral("le convertisseur a échoué (code de sortie %1).").arg(run.exitCode), run);
    if (QFileInfo(produced).size() == 0)
        converterFailed(
            QStringLiteral("le convertisseur n'a produit aucun fichier %1.").arg(native(produced)), run);

    if (!facturX.isEmpty())
        finishFacturXPdf(produced, facturX, produced);
    return produced;
}
} // namespace
