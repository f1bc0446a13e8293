/*
 * Builds a row of four buttons that make a new document from the one in the workspace state, or
 * ask for its draft preview. Credit note, deposit invoice and duplicate each call a lifecycle
 * service with the database, the state's document id and today's date. When carriedOut accepts the
 * outcome, made emits documentMade with the new id and then shows a report.
 */
#include "workspace/LifecycleBar.h"

#include "domain/DocumentLifecycle.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "storage/Conversions.h"
#include "storage/Text.h"
#include "workspace/ShownOutcome.h"
#include "workspace/WorkspaceState.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
// "30 %" asks a percentage; any other text an amount excl. VAT. None when
// the text is neither.
std::optional<DepositShare> typedShare(const QString &text)
{
    // For example, "30 %" loses its "%" and reads as the percentage 30. "30,5 %" fails toInt and
    // gives none rather than an amount.
    QString typed = trimmed(text);
    if (typed.endsWith(QLatin1Char('%'))) {
        typed.chop(1);
        bool ok = false;
        const int percent = trimmed(typed).toInt(&ok);
        return ok ? std::optional<DepositShare>(DepositShare { true, percent }) : std::nullopt;
    }
    // Text without a trailing "%" goes to correctPrix; the false first member marks the number as
    // cents rather than a percentage.
    const std::optional<int> cents = correctPrix(typed);
    return cents ? std::optional<DepositShare>(DepositShare { false, *cents }) : std::nullopt;
}
} // namespace

LifecycleBar::LifecycleBar(Session &session, WorkspaceState &state, QWidget *parent)
    : QFrame(parent)
    , m_session(session)
    , m_state(state)
{
    setObjectName(QStringLiteral("lifecycleBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 6);
    auto button = [this, layout](const char *name, const QString &caption) {
        auto *b = named(new QPushButton(caption, this), name);
        layout->addWidget(b);
        return b;
    };
    m_previewButton = button("draftPreviewButton", QStringLiteral("Aperçu (brouillon)"));
    m_creditNoteButton = button("creditNoteButton", QStringLiteral("Créer un avoir"));
    m_depositButton = button("depositInvoiceButton", QStringLiteral("Facture d'acompte"));
    m_duplicateButton = button("duplicateButton", QStringLiteral("Dupliquer"));
    layout->addStretch(1);

    // The preview is only signalled; this bar makes nothing for it.
    onClick(m_previewButton, this, [this] { emit previewRequested(); });
    onClick(m_creditNoteButton, this, [this] { creditNoteClick(); });
    onClick(m_depositButton, this, [this] { depositClick(); });
    onClick(m_duplicateButton, this, [this] { duplicateClick(); });
}

void LifecycleBar::made(const QString &report, qint64 id)
{
    // The signal goes out before the report message is shown.
    emit documentMade(id);
    platform().message(report);
}

void LifecycleBar::creditNoteClick()
{
    // An unset mayAct lets the action go ahead; one that returns false stops it before any service
    // is called.
    if (mayAct && !mayAct())
        return;
    const Outcome outcome = createCreditNote(m_session.db(), m_state.id_facture_devis, QDate::currentDate());
    if (carriedOut(outcome))
        made(QStringLiteral("Avoir créé ! Il reprend toutes les lignes de la facture : modifiez-les pour un "
                            "avoir partiel, puis générez son PDF pour l'émettre."),
            outcome.id());
}

void LifecycleBar::depositClick()
{
    if (mayAct && !mayAct())
        return;
    // Unreadable text asks again, with the box prefilled with what was typed so it can be
    // corrected; cancelling the box makes nothing.
    QString shown = QStringLiteral("30 %");
    for (;;) {
        const std::optional<QString> answer = platform().askText(QStringLiteral("Facture d'acompte"),
            QStringLiteral("Pourcentage du devis (30 %) ou montant HT (500,00) :"), shown);
        if (!answer)
            return;
        const std::optional<DepositShare> share = typedShare(*answer);
        if (!share) {
            platform().message(
                QStringLiteral("« %1 » n'est ni un pourcentage (30 %) ni un montant (500,00).").arg(*answer));
            shown = *answer;
            continue;
        }
        const Outcome outcome
            = createDepositInvoice(m_session.db(), m_state.id_facture_devis, *share, QDate::currentDate());
        if (carriedOut(outcome))
            made(QStringLiteral("Facture d'acompte créée !"), outcome.id());
        // A refused outcome also ends the loop: the service is called once per click, and only
        // readable input is retried.
        return;
    }
}

void LifecycleBar::duplicateClick()
{
    if (mayAct && !mayAct())
        return;
    const Outcome outcome = duplicateDocument(m_session.db(), m_state.id_facture_devis, QDate::currentDate());
    if (carriedOut(outcome))
        made(QStringLiteral("Document dupliqué !"), outcome.id());
}
