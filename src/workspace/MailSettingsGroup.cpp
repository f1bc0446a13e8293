/*
 * Edits a company's SMTP settings and its e-mail template, saves them and sends a test message.
 * load() fills the form from the database for the company of the state. saveClick stores the
 * settings and the template and keeps any typed password in the desktop's secret store. testClick
 * sends a test in the background with the typed or the kept password. Both clicks read the form
 * through settingsShown and check it with settingsProblem. The password field is never filled from
 * storage.
 */
#include "workspace/MailSettingsGroup.h"

#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/SmtpPassword.h"
#include "storage/MailSettings.h"
#include "storage/MailTemplates.h"
#include "storage/Text.h"
#include "workspace/MailDelivery.h"
#include "workspace/WorkspaceState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

MailSettingsGroup::MailSettingsGroup(Session &session, const WorkspaceState &state, QWidget *parent)
    : QGroupBox(QStringLiteral("Envoi des e-mails"), parent)
    , m_session(session)
    , m_state(state)
{
    setObjectName(QStringLiteral("GroupBoxEnvoi"));
    auto *form = new QFormLayout(this);
    m_serverEdit = named(new QLineEdit(this), "EditSmtpServeur");
    m_serverEdit->setPlaceholderText(QStringLiteral("smtp.exemple.fr"));
    form->addRow(QStringLiteral("Serveur d'envoi (SMTP)"), m_serverEdit);
    m_securityList = named(new QComboBox(this), "ComboSmtpSecurite");
    // Each item carries its SmtpSecurity value as int data; load selects the item by that data,
    // and proposePort and settingsShown read it back.
    m_securityList->addItem(QStringLiteral("STARTTLS"), int(SmtpSecurity::StartTls));
    m_securityList->addItem(QStringLiteral("TLS dès la connexion"), int(SmtpSecurity::ImplicitTls));
    form->addRow(QStringLiteral("Chiffrement"), m_securityList);
    m_portSpin = named(new QSpinBox(this), "SpinSmtpPort");
    // A stored port outside 1–65535 is clamped by the spin box when load sets it.
    m_portSpin->setRange(1, 65535);
    form->addRow(QStringLiteral("Port"), m_portSpin);
    m_userEdit = named(new QLineEdit(this), "EditSmtpUtilisateur");
    form->addRow(QStringLiteral("Identifiant"), m_userEdit);
    m_passwordEdit = named(new QLineEdit(this), "EditSmtpMotDePasse");
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // An empty field means the kept password stays as it is.
    m_passwordEdit->setPlaceholderText(QStringLiteral("inchangé"));
    form->addRow(QStringLiteral("Mot de passe"), m_passwordEdit);
    m_fromEdit = named(new QLineEdit(this), "EditSmtpExpediteur");
    form->addRow(QStringLiteral("Adresse d'expédition"), m_fromEdit);
    m_subjectEdit = named(new QLineEdit(this), "EditModeleObjet");
    form->addRow(QStringLiteral("Objet des messages"), m_subjectEdit);
    m_bodyMemo = named(new Memo(this), "MemoModeleCorps");
    m_bodyMemo->setMaximumHeight(120);
    m_bodyMemo->setMinimumWidth(320);
    m_bodyMemo->setToolTip(QStringLiteral("Champs remplis pour chaque document : {type}, {numero}, "
                                          "{montant}, {echeance}, {entreprise}, {client}"));
    form->addRow(QStringLiteral("Texte des messages"), m_bodyMemo);
    m_saveButton
        = named(new QPushButton(QStringLiteral("Enregistrer l'envoi"), this), "ButtonSmtpEnregistrer");
    m_testButton = named(new QPushButton(QStringLiteral("Tester l'envoi"), this), "ButtonTesterEnvoi");
    form->addRow(m_testButton, m_saveButton);
    setTabChain({ m_serverEdit, m_securityList, m_portSpin, m_userEdit, m_passwordEdit, m_fromEdit,
        m_subjectEdit, m_bodyMemo, m_testButton, m_saveButton });

    // activated fires only on the user's choice, not on setCurrentIndex in load, so loading never
    // rewrites the stored port.
    connect(m_securityList, &QComboBox::activated, this, [this] { proposePort(); });
    onClick(m_saveButton, this, [this] { saveClick(); });
    onClick(m_testButton, this, [this] { testClick(); });
}

void MailSettingsGroup::load()
{
    Database &db = m_session.db();
    const SmtpSettings settings = readSmtpSettings(db, m_state.id_entreprise);
    m_serverEdit->setText(settings.serveur);
    m_securityList->setCurrentIndex(m_securityList->findData(int(settings.security())));
    m_portSpin->setValue(settings.port);
    m_userEdit->setText(settings.utilisateur);
    // Emptied so that a password typed for one company is not saved or tried for the next one
    // loaded.
    m_passwordEdit->clear();
    m_fromEdit->setText(settings.expediteur);
    const MailTemplate texts = readMailTemplate(db, m_state.id_entreprise);
    m_subjectEdit->setText(texts.sujet);
    m_bodyMemo->setText(texts.corps);
}

// The usual port of the mode chosen, unless the user set another.
void MailSettingsGroup::proposePort()
{
    // When the port shown is either mode's default, it becomes the default of the mode now chosen;
    // any other port is taken as the user's own and left alone.
    const int shown = m_portSpin->value();
    if (shown == defaultSmtpPort(SmtpSecurity::StartTls)
        || shown == defaultSmtpPort(SmtpSecurity::ImplicitTls))
        m_portSpin->setValue(defaultSmtpPort(SmtpSecurity(m_securityList->currentData().toInt())));
}

namespace {
SmtpSettings settingsShown(qint64 entreprise, QLineEdit *server, QComboBox *security, QSpinBox *port,
    QLineEdit *user, QLineEdit *from)
{
    SmtpSettings settings;
    settings.entreprise = entreprise;
    settings.serveur = trimmed(server->text());
    // Stores the int data of the chosen item, not its caption.
    settings.securite = security->currentData().toInt();
    settings.port = port->value();
    settings.utilisateur = trimmed(user->text());
    settings.expediteur = trimmed(from->text());
    return settings;
}

// Why the settings cannot send anything; empty when they can.
QString settingsProblem(const SmtpSettings &settings)
{
    if (settings.serveur.isEmpty() || settings.serveur.contains(QLatin1Char(' ')))
        return QStringLiteral("Indiquez le nom du serveur d'envoi, sans espace.");
    if (!isMailAddress(settings.expediteur))
        return QStringLiteral("« %1 » n'est pas une adresse d'expédition valide.").arg(settings.expediteur);
    return {};
}
} // namespace

void MailSettingsGroup::saveClick()
{
    const SmtpSettings settings = settingsShown(
        m_state.id_entreprise, m_serverEdit, m_securityList, m_portSpin, m_userEdit, m_fromEdit);
    // Nothing filled in: a company that sends no e-mail.
    if (!settings.serveur.isEmpty() || !settings.expediteur.isEmpty()) {
        // Checked only when a server or a sender is filled in; with both empty the settings are
        // saved unchecked.
        if (const QString problem = settingsProblem(settings); !problem.isEmpty()) {
            platform().message(problem);
            return;
        }
    }
    Database &db = m_session.db();
    SecretStore &store = platform().secretStore();
    QStringList notes;
    // A non-empty text means the old password could not be removed; the save still goes on and the
    // reason is reported.
    if (const QString kept = replaceSmtpSettings(db, store, settings); !kept.isEmpty())
        notes << QStringLiteral("L'ancien mot de passe n'a pas pu être retiré du trousseau : %1").arg(kept);
    saveMailTemplate(db, MailTemplate { m_state.id_entreprise, m_subjectEdit->text(), m_bodyMemo->text() });
    const QString password = m_passwordEdit->text();
    // Cleared at once so the password does not stay in the field after the save.
    m_passwordEdit->clear();
    // Kept only with a user name: smtpPasswordFor asks for no password when the user is empty, so
    // it would never be read.
    if (!password.isEmpty() && !settings.utilisateur.isEmpty()) {
        if (const QString why = store.write(smtpPasswordKey(settings), password); !why.isEmpty())
            notes << QStringLiteral("Le mot de passe n'a pas pu être gardé dans le trousseau (%1) : il sera "
                                    "demandé à chaque envoi.")
                         .arg(why);
    }
    // The confirmation comes first, then any notes about the secret store, each on its own line.
    notes.prepend(QStringLiteral("Les paramètres d'envoi ont été enregistrés."));
    platform().message(notes.join(QStringLiteral("\r\n")));
}

void MailSettingsGroup::testClick()
{
    // Stops a second test while one is running; the button is disabled as well.
    if (m_testing)
        return;
    const SmtpSettings settings = settingsShown(
        m_state.id_entreprise, m_serverEdit, m_securityList, m_portSpin, m_userEdit, m_fromEdit);
    // Unlike the save, the test always requires a server and a valid sender.
    if (const QString problem = settingsProblem(settings); !problem.isEmpty()) {
        platform().message(problem);
        return;
    }
    // The password typed is tried before it is saved.
    std::optional<QString> password = m_passwordEdit->text();
    // An empty field falls back to the kept password, or to asking the user; a cancel leaves no
    // value and no test is sent.
    if (password->isEmpty())
        password = smtpPasswordFor(settings);
    if (!password)
        return;
    m_testing = true;
    m_testButton->setEnabled(false);
    // The callback touches this only while it exists, since sendInBackground drops it once the
    // group is destroyed.
    sendInBackground(smtpSenderFor(settings, *password),
        settingsTestMessage(settings, m_state.nom_entreprise), this,
        [this, to = settings.expediteur](const SmtpFailure &failure) {
            m_testing = false;
            m_testButton->setEnabled(true);
            // On success the message names the sending address; otherwise it shows the failure's
            // own text.
            platform().message(failure.sent()
                    ? QStringLiteral("Message de test envoyé à %1 : vérifiez qu'il est bien arrivé.").arg(to)
                    : failure.message);
        });
}
