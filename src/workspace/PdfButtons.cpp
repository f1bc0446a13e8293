#include "workspace/TForm2.h"

#include "main/Platform.h"
#include "output/DocumentPage.h"
#include "output/PdfStore.h"
#include "output/Process.h"
#include "registry/TForm1.h"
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

// The busy indicator stays up exactly as long as the converter runs, even
// when the wait ends with an error.
class BusyIndicator {
public:
    explicit BusyIndicator(const QString &text) { platform().beginBusy(text); }
    ~BusyIndicator() { platform().endBusy(); }
    BusyIndicator(const BusyIndicator &) = delete;
    BusyIndicator &operator=(const BusyIndicator &) = delete;
};
} // namespace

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

    const QString dir = form1().dir;
    const int id = state.id_facture_devis;
    const CompanyHeading company { state.logo, form1().nom_entreprise, state.adresse_entreprise,
        state.telephone_entreprise, state.email_entreprise, state.SIRET, state.SIREN,
        state.forme_entreprise };
    writeDocumentPage(connection(), id, company, dir);

    const QString converter = dir + QStringLiteral("html2pdf/lance.sh");
    const QString produced = dir + QStringLiteral("html2pdf/facture.pdf");
    // A PDF left by an earlier run must not pass for the one of this page.
    if (QFileInfo::exists(produced) && !QFile::remove(produced))
        throw FileError(
            QStringLiteral("Le PDF n'a pas été généré : impossible de supprimer l'ancien fichier %1")
                .arg(native(produced)));

    ProcessOutcome run;
    bool started = false;
    {
        BusyIndicator busy(QStringLiteral("Génération du PDF…"));
        started = LanceAppliAttenteFin(converter, {}, false, &run);
    }
    if (!started)
        throw FileError(
            QStringLiteral("Le PDF n'a pas été généré : le convertisseur %1 n'a pas pu être lancé.\n\n%2")
                .arg(native(converter), run.startError));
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

    storePdf(produced, dir, id);
    platform().openWithDesktop(pdfPath(dir, id));
}
