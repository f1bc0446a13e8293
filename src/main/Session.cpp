/*
 * Makes the given company current, then signals that it was opened.
 */
#include "main/Session.h"

void Session::openCompany(qint64 id)
{
    m_companyId = id;
    emit companyOpened();
}
