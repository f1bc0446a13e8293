#pragma once

#include "workspace/WorkspaceTab.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Memo;
class MailSettingsGroup;
class PlatformSettingsGroup;
struct Company;

// "Infos entreprise": the company's details, the mentions its invoices carry
// and its logo.
class DetailsTab : public WorkspaceTab {
    Q_OBJECT
public:
    DetailsTab(Session &session, WorkspaceState &state, QWidget *parent);

    // Shows the company's details and mentions as stored.
    void load(const Company &company);
    // Shows the stored logo when the logo rule (LogoFile.h) allows it, and
    // otherwise says why.
    void showStoredLogo();
    // Shows no logo, as when its files are gone.
    void clearLogo();

private:
    void Button1Click();
    void Button19Click();
    // On failure, *error (when given) receives the picture reader's message.
    bool affiche_logo(const QString &path, QString *error = nullptr);
    void afficheMentionsEntreprise(const Company &company);

    QGroupBox *m_detailsGroup;
    QLineEdit *m_nameEdit, *m_phoneEdit, *m_emailEdit, *m_siretEdit, *m_sirenEdit, *m_legalFormEdit,
        *m_vatModeEdit;
    Memo *m_addressMemo;
    QCheckBox *m_vatCheck;
    QPushButton *m_saveButton;
    QGroupBox *m_logoGroup;
    QLabel *m_logoImage;
    QPushButton *m_browseLogoButton;
    // Says why the stored logo is neither shown nor printed; hidden while
    // there is nothing to say.
    QLabel *m_logoRefusalLabel;
    QGroupBox *m_mentionsGroup;
    QLineEdit *m_vatNumberEdit, *m_registrationEdit, *m_ibanEdit, *m_bicEdit, *m_penaltiesEdit,
        *m_discountEdit;
    QSpinBox *m_paymentDelaySpin;
    MailSettingsGroup *m_mailGroup;
    PlatformSettingsGroup *m_platformGroup;
};
