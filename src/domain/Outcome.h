#pragma once

#include <QString>

#include <functional>

// What a service made of an action the user asked for: done, refused with the
// French reason to show, or given up by the user at one of its questions, in
// which case there is nothing more to say.
class Outcome {
public:
    static Outcome done(qint64 id = 0, const QString &report = QString())
    {
        return Outcome(true, QString(), id, report);
    }
    static Outcome refused(const QString &reason) { return Outcome(false, reason, 0, QString()); }
    static Outcome givenUp() { return Outcome(false, QString(), 0, QString()); }

    bool isDone() const { return m_done; }
    // The reason of a refusal; empty when done or given up.
    const QString &reason() const { return m_reason; }
    // The id of the row the action made, when it made one.
    qint64 id() const { return m_id; }
    // What to tell the user of an action done, when the service knows it
    // better than the caller (what kind of row it was); empty otherwise.
    const QString &report() const { return m_report; }

private:
    Outcome(bool done, const QString &reason, qint64 id, const QString &report)
        : m_done(done)
        , m_reason(reason)
        , m_id(id)
        , m_report(report)
    {
    }
    bool m_done;
    QString m_reason;
    qint64 m_id;
    QString m_report;
};

// Asks the user a question answered by yes (true) or no.
using Confirm = std::function<bool(const QString &question)>;
