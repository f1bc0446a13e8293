#pragma once

#include <QString>

#include <functional>

// What a service made of an action the user asked for: done, refused with the
// French reason to show, or given up by the user at one of its questions, in
// which case there is nothing more to say.
class Outcome {
public:
    static Outcome done(qint64 id = 0) { return Outcome(true, QString(), id); }
    static Outcome refused(const QString &reason) { return Outcome(false, reason, 0); }
    static Outcome givenUp() { return Outcome(false, QString(), 0); }

    bool isDone() const { return m_done; }
    // The reason of a refusal; empty when done or given up.
    const QString &reason() const { return m_reason; }
    // The id of the row the action made, when it made one.
    qint64 id() const { return m_id; }

private:
    Outcome(bool done, const QString &reason, qint64 id)
        : m_done(done)
        , m_reason(reason)
        , m_id(id)
    {
    }
    bool m_done;
    QString m_reason;
    qint64 m_id;
};

// Asks the user a question answered by yes (true) or no.
using Confirm = std::function<bool(const QString &question)>;
