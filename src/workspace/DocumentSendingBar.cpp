/*
 * Lays out three buttons in a row and wires them to a DocumentMailer and a PlatformLink that the
 * bar owns. The mail and transmit buttons act on the id returned by chosen, and the status button
 * reads the statuses at once. The mailer's sent signal and the link's changed signal are both
 * relayed as documentsChanged, and setWarmConverter gives the same converter to both.
 */
#include "workspace/DocumentSendingBar.h"

#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "workspace/DocumentMailer.h"
#include "workspace/PlatformLink.h"

#include <QHBoxLayout>
#include <QPushButton>

DocumentSendingBar::DocumentSendingBar(Session &session, const WorkspaceState &state, QWidget *parent)
    : QWidget(parent)
    , m_mailer(new DocumentMailer(session, state, this))
    , m_link(new PlatformLink(session, state, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mailButton = named(new QPushButton(QStringLiteral("Envoyer par e-mail…"), this), "ButtonEnvoyerMail");
    m_transmitButton
        = named(new QPushButton(QStringLiteral("Transmettre à la plateforme"), this), "ButtonTransmettre");
    m_statusButton
        = named(new QPushButton(QStringLiteral("Mettre à jour les statuts"), this), "ButtonStatuts");
    layout->addWidget(m_mailButton);
    layout->addWidget(m_transmitButton);
    layout->addWidget(m_statusButton);
    layout->addStretch(1);

    // When chosen returns 0 the action does nothing further, since the user has already been told.
    onClick(m_mailButton, this, [this] {
        if (const qint64 id = chosen())
            m_mailer->send(id);
    });
    onClick(m_transmitButton, this, [this] {
        if (const qint64 id = chosen())
            m_link->transmit(id);
    });
    // This passes true where shown passes false.
    onClick(m_statusButton, this, [this] { m_link->readStatuses(true); });
    // Both signals are relayed unchanged, so the Suivi reloads after a sending or a status change
    // whichever object caused it.
    connect(m_mailer, &DocumentMailer::sent, this, &DocumentSendingBar::documentsChanged);
    connect(m_link, &PlatformLink::changed, this, &DocumentSendingBar::documentsChanged);
}

void DocumentSendingBar::setWarmConverter(WarmConverter *warm)
{
    m_mailer->setWarmConverter(warm);
    m_link->setWarmConverter(warm);
}

void DocumentSendingBar::shown()
{
    m_link->readStatuses(false);
}

qint64 DocumentSendingBar::chosen()
{
    // An unset chosenDocument counts as no choice instead of being called.
    const qint64 id = chosenDocument ? chosenDocument() : 0;
    if (id == 0)
        platform().message(QStringLiteral("Choisissez un document dans le tableau."));
    return id;
}
