/*
 * Edits, checks, saves and tests the company's e-invoicing platform settings. The two addresses
 * and the client id are written to the database, while a typed client secret goes only to the
 * platform's secret store, and the field is emptied after saving. Saving and testing share the
 * checks in addressesProblem, but saving lets an entirely empty form through, for a company that
 * uses no platform. A test runs asynchronously on its own short-lived client, one test at a time,
 * and can use a typed secret before it is saved. platformSecretFor is also how PlatformLink gets
 * the kept or asked secret.
 */
#include "workspace/PlatformSettingsGroup.h"

#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "platform/PlatformAddress.h"
#include "platform/PlatformClient.h"
#include "platform/PlatformSecret.h"
#include "storage/PlatformSettings.h"
#include "storage/Text.h"
#include "workspace/KeptSecret.h"
#include "workspace/WorkspaceState.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Why the addresses shown cannot be used; empty when they can.
QString addressesProblem(const PlatformSettings &settings)
{
    // The API address is checked, then the token address, and only the first problem found is
    // returned; the client id is checked only when both addresses pass.
    for (const QString &problem :
        { addressProblem(settings.adresse_api, QStringLiteral("L'adresse de l'API")),
            addressProblem(settings.adresse_jeton, QStringLiteral("L'adresse des jetons")) }) {
        if (!problem.isEmpty())
            return problem;
    }
    if (settings.identifiant_client.isEmpty())
        return QStringLiteral("Indiquez l'identifiant client que la plateforme vous a donné.");
    return {};
}
} // namespace

std::optional<QString> platformSecretFor(const PlatformSettings &settings, bool mayAsk)
{
    // The store key depends only on the company, so one secret is kept per company whatever its
    // client id; the id appears only in the prompt.
    return keptOrAskedSecret(platformSecretKey(settings.entreprise),
        QStringLiteral("Secret de la plateforme"),
        QStringLiteral("Secret du client %1 :").arg(settings.identifiant_client), mayAsk);
}

PlatformSettingsGroup::PlatformSettingsGroup(Session &session, const WorkspaceState &state, QWidget *parent)
    : QGroupBox(QStringLiteral("Plateforme de facturation électronique"), parent)
    , m_session(session)
    , m_state(state)
{
    setObjectName(QStringLiteral("GroupBoxPlateforme"));
    auto *form = new QFormLayout(this);
    m_apiEdit = named(new QLineEdit(this), "EditPlateformeApi");
    m_apiEdit->setPlaceholderText(QStringLiteral("https://plateforme.exemple/flow-service"));
    form->addRow(QStringLiteral("Adresse de l'API"), m_apiEdit);
    m_tokenEdit = named(new QLineEdit(this), "EditPlateformeJeton");
    m_tokenEdit->setPlaceholderText(QStringLiteral("https://plateforme.exemple/oauth/token"));
    form->addRow(QStringLiteral("Adresse des jetons (OAuth)"), m_tokenEdit);
    m_clientEdit = named(new QLineEdit(this), "EditPlateformeClient");
    form->addRow(QStringLiteral("Identifiant client"), m_clientEdit);
    m_secretEdit = named(new QLineEdit(this), "EditPlateformeSecret");
    m_secretEdit->setEchoMode(QLineEdit::Password);
    // The field starts empty on each load, and leaving it empty on save writes nothing to the
    // store, so the stored secret stays as it was.
    m_secretEdit->setPlaceholderText(QStringLiteral("inchangé"));
    form->addRow(QStringLiteral("Secret client"), m_secretEdit);
    m_saveButton = named(
        new QPushButton(QStringLiteral("Enregistrer la plateforme"), this), "ButtonPlateformeEnregistrer");
    m_testButton
        = named(new QPushButton(QStringLiteral("Tester la connexion"), this), "ButtonTesterConnexion");
    form->addRow(m_testButton, m_saveButton);
    setTabChain({ m_apiEdit, m_tokenEdit, m_clientEdit, m_secretEdit, m_testButton, m_saveButton });

    onClick(m_saveButton, this, [this] { saveClick(); });
    onClick(m_testButton, this, [this] { testClick(); });
}

void PlatformSettingsGroup::load()
{
    const PlatformSettings settings = readPlatformSettings(m_session.db(), m_state.id_entreprise);
    m_apiEdit->setText(settings.adresse_api);
    m_tokenEdit->setText(settings.adresse_jeton);
    m_clientEdit->setText(settings.identifiant_client);
    // The secret is never read back into the field; clearing it also drops any secret typed but
    // not saved.
    m_secretEdit->clear();
}

void PlatformSettingsGroup::saveClick()
{
    // Values are trimmed before both the checks and the write, so surrounding spaces never reach
    // the database.
    const PlatformSettings settings { m_state.id_entreprise, trimmed(m_apiEdit->text()),
        trimmed(m_tokenEdit->text()), trimmed(m_clientEdit->text()) };
    // Nothing filled in: a company that uses no platform.
    if (!settings.adresse_api.isEmpty() || !settings.adresse_jeton.isEmpty()
        || !settings.identifiant_client.isEmpty()) {
        // Once any field is filled, all three must pass; for example, an API address alone is
        // refused because the token address is missing.
        if (const QString problem = addressesProblem(settings); !problem.isEmpty()) {
            platform().message(problem);
            return;
        }
    }
    // The settings are written whether or not the secret store then accepts the secret;
    // PlatformLink sees the new values on its next client() call and rebuilds.
    writePlatformSettings(m_session.db(), settings);
    QString note = QStringLiteral("Les paramètres de la plateforme ont été enregistrés.");
    const QString secret = m_secretEdit->text();
    // The field is emptied before the store is tried, so a secret that could not be kept is not
    // left on screen.
    m_secretEdit->clear();
    if (!secret.isEmpty()) {
        // A non-empty return is the store's failure reason; it is added to the confirmation
        // instead of replacing it.
        if (const QString why
            = platform().secretStore().write(platformSecretKey(m_state.id_entreprise), secret);
            !why.isEmpty())
            note += QStringLiteral("\r\nLe secret n'a pas pu être gardé dans le trousseau (%1) : il sera "
                                   "demandé à chaque ouverture.")
                        .arg(why);
    }
    platform().message(note);
}

void PlatformSettingsGroup::testClick()
{
    // Only one test at a time: m_testClient stays set until its reply arrives, and the button is
    // disabled meanwhile.
    if (m_testClient)
        return;
    const PlatformSettings settings { m_state.id_entreprise, trimmed(m_apiEdit->text()),
        trimmed(m_tokenEdit->text()), trimmed(m_clientEdit->text()) };
    // Unlike saving, an empty form is refused here, since there is nothing to connect to.
    if (const QString problem = addressesProblem(settings); !problem.isEmpty()) {
        platform().message(problem);
        return;
    }
    // The secret typed is tried before it is saved.
    std::optional<QString> secret = m_secretEdit->text();
    // An empty field falls back to the kept secret, or to asking the user.
    if (secret->isEmpty())
        secret = platformSecretFor(settings, true);
    // Cancelled or unavailable: no test is started and the button stays enabled.
    if (!secret)
        return;
    // A client of its own, owned by this group, so a test never replaces the client that sends the
    // outbox.
    m_testClient = new PlatformClient(PlatformCredentials { settings.adresse_api, settings.adresse_jeton,
                                          settings.identifiant_client, *secret },
        this);
    m_testButton->setEnabled(false);
    m_testClient->checkConnection([this](const PlatformReply &reply) {
        // deleteLater rather than delete, because this callback is delivered by the client being
        // released.
        m_testClient->deleteLater();
        m_testClient = nullptr;
        m_testButton->setEnabled(true);
        platform().message(
            reply.succeeded() ? QStringLiteral("Connexion à la plateforme réussie.") : reply.message);
    });
}
