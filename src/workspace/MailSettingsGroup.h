#pragma once

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Memo;
class Session;
struct WorkspaceState;

// "Envoi des e-mails" in the details tab: the company's sending server,
// its login (the password going to the desktop's secret store, never to
// base.db) and the templates of its messages, with "Tester l'envoi".
class MailSettingsGroup : public QGroupBox {
    Q_OBJECT
public:
    MailSettingsGroup(Session &session, const WorkspaceState &state, QWidget *parent);

    // Shows the company's settings and templates as stored.
    void load();

private:
    void saveClick();
    void testClick();
    void proposePort();

    Session &m_session;
    const WorkspaceState &m_state;
    QLineEdit *m_serverEdit, *m_userEdit, *m_passwordEdit, *m_fromEdit, *m_subjectEdit;
    QSpinBox *m_portSpin;
    QComboBox *m_securityList;
    Memo *m_bodyMemo;
    QPushButton *m_saveButton, *m_testButton;
    bool m_testing = false;
};
