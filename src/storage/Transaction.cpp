#include "storage/Transaction.h"

#include "storage/Database.h"
#include "storage/Errors.h"

namespace {
const QString savepoint = QStringLiteral("korvane_nested");
}

Transaction::Transaction(Database &db)
    : m_db(db)
    , m_nested(db.inTransaction())
{
    if (m_nested)
        m_db.exec(QStringLiteral("SAVEPOINT ") + savepoint);
    else
        m_db.transaction();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (!m_nested) {
        m_db.rollback();
        return;
    }
    // A failure that already ended the whole transaction leaves no savepoint
    // to go back to: the outer one then finds nothing to undo either.
    try {
        m_db.exec(QStringLiteral("ROLLBACK TO ") + savepoint);
        m_db.exec(QStringLiteral("RELEASE ") + savepoint);
    } catch (const DatabaseError &) {
    }
}

void Transaction::commit()
{
    if (m_nested)
        m_db.exec(QStringLiteral("RELEASE ") + savepoint);
    else
        m_db.commit();
    m_done = true;
}
