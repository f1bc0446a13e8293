/*
 * Builds the manager window over the shared session and routes the session's signals to it; the
 * workspace window is built only when first needed.
 */
#include "main/gui/Windows.h"

#include "registry/TForm1.h"
#include "workspace/TForm2.h"

Windows::Windows(const QString &executableFile)
    : m_manager(std::make_unique<TForm1>(m_session, executableFile))
{
    // The connections use the manager as context, so they end with it.
    QObject::connect(
        &m_session, &Session::companyOpened, m_manager.get(), [this] { workspace().openModal(); });
    QObject::connect(&m_session, &Session::companiesChanged, m_manager.get(),
        [this] { m_manager->rafraichitEntreprises(); });
    QObject::connect(
        &m_session, &Session::dataSetReplaced, m_manager.get(), [this] { m_manager->FormActivate(); });
}

Windows::~Windows() = default;

TForm2 &Windows::workspace()
{
    if (!m_workspace)
        m_workspace = std::make_unique<TForm2>(m_session);
    return *m_workspace;
}
