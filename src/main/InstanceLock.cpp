#include "main/InstanceLock.h"

InstanceLock::InstanceLock(const QString &applicationDir)
    : m_lock(std::make_unique<QLockFile>(applicationDir + QStringLiteral(".korvane.lock")))
{
    // Never treat a live owner's lock as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_outcome = Outcome::Acquired;
        return;
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_outcome = Outcome::HeldByAnother;
        break;
    default:
        // A folder that cannot be written: the database will say so itself.
        m_outcome = Outcome::Unavailable;
        break;
    }
}
