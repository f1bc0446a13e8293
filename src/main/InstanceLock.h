#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second Korvane from opening the same application folder. The lock
// of a crashed instance (its process gone) is taken over.
class InstanceLock {
public:
    enum class Outcome { Acquired, HeldByAnother, Unavailable };

    explicit InstanceLock(const QString &applicationDir);
    Outcome outcome() const { return m_outcome; }

private:
    std::unique_ptr<QLockFile> m_lock;
    Outcome m_outcome = Outcome::Unavailable;
};
