#pragma once

#include <QGroupBox>

#include <optional>

class PlatformClient;
class QLineEdit;
class QPushButton;
class Session;
struct PlatformSettings;
struct WorkspaceState;

// The client secret of the company's platform: the one kept in the
// desktop's secret store, else (when mayAsk) asked of the user.
std::optional<QString> platformSecretFor(const PlatformSettings &settings, bool mayAsk);

// "Plateforme de facturation électronique" in the details tab: the
// addresses of the company's approved platform and its client id, the
// client secret going to the desktop's secret store, never to base.db,
// with "Tester la connexion".
class PlatformSettingsGroup : public QGroupBox {
    Q_OBJECT
public:
    PlatformSettingsGroup(Session &session, const WorkspaceState &state, QWidget *parent);

    // Shows the company's settings as stored.
    void load();

private:
    void saveClick();
    void testClick();

    Session &m_session;
    const WorkspaceState &m_state;
    QLineEdit *m_apiEdit, *m_tokenEdit, *m_clientEdit, *m_secretEdit;
    QPushButton *m_saveButton, *m_testButton;
    // The client of the test under way; none between tests.
    PlatformClient *m_testClient = nullptr;
};
