#include "workspace/LineEditorTab.h"

#include "domain/DocumentActions.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "storage/Documents.h"
#include "storage/Text.h"
#include "workspace/ShownOutcome.h"

#include <QRegularExpression>
#include <QTabWidget>

namespace {
// The invoice's name as first proposed: the quote's, with its first "Devis"
// made "Facture" in the same case ("DEVIS" gives "FACTURE"), or with
// "Facture " before it when it has none. A later "Devis" may name another
// quote ("Devis 12 suite au devis 9"), and one inside a longer word
// ("Prédevis") is no word of its own: both stay.
QString proposedInvoiceName(const QString &quoteName)
{
    static const QRegularExpression word(QStringLiteral("(?<!\\p{L})devis(?!\\p{L})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = word.match(quoteName);
    if (!match.hasMatch())
        return QStringLiteral("Facture ") + quoteName;
    const QString found = match.captured();
    const QString replacement = found == QLatin1String("DEVIS") ? QStringLiteral("FACTURE")
        : found == QLatin1String("devis")                       ? QStringLiteral("facture")
                                                                : QStringLiteral("Facture");
    return QString(quoteName).replace(match.capturedStart(), match.capturedLength(), replacement);
}
} // namespace

void LineEditorTab::Button14Click()
{
    // The invoice takes the quote's stored lines and becomes the document
    // shown: edits not yet saved would be neither copied nor kept.
    if (!enregistreOuOublieLignes())
        return;
    Database &db = connection();
    const qint64 id_devis = m_state.id_facture_devis;

    const QString proposal = proposedInvoiceName(readDocument(db, id_devis).nom);
    QString shown = proposal;
    qint64 invoice = 0;
    // "Déjà facturé" is asked once, not again after a name refused.
    Confirm another = askUser();
    for (;;) {
        const std::optional<QString> answer = platform().askText(
            QStringLiteral("Nom de la facture"), QStringLiteral("Nom de la facture"), shown);
        // Cancelling the dialog gives up the conversion: nothing is written.
        if (!answer)
            return;
        const QString nom = trimmed(*answer);
        const Outcome conversion = convertQuoteToInvoice(db, id_devis, nom, QDate::currentDate(), another);
        if (carriedOut(conversion)) {
            invoice = conversion.id();
            break;
        }
        if (conversion.reason().isEmpty())
            return;
        another = [](const QString &) { return true; };
        // A name refused is shown again for the user to edit it.
        shown = nom.isEmpty() ? proposal : nom;
    }
    emit countersChanged();

    // The user goes on with the invoice: it is made current and shown in
    // the editor.
    emit documentsChanged(invoice);
    emit showRequested();
    platform().message(QStringLiteral("Facture créée !"));
}
