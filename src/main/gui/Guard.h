#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <utility>

// The top-level error report: shows the message in the error box, with a
// full stop appended when its last character comes after "." in the code table.
// While a window paints, the box waits for the event loop: a modal box opened
// inside a paint event never paints itself.
void reportError(const QString &message);

// Marks, for as long as it lives, the delivery of a paint event, during
// which reportError only queues its box.
class PaintingScope {
public:
    PaintingScope();
    ~PaintingScope();
    PaintingScope(const PaintingScope &) = delete;
    PaintingScope &operator=(const PaintingScope &) = delete;
};

// Runs one event handler; an error it does not catch stops it at the failing
// step and is reported, and the program waits for the next event. No
// exception crosses the event loop.
void guarded(const std::function<void()> &handler);

// Connects a button's click to a handler run under the guard.
template <typename Handler> void onClick(QAbstractButton *button, QObject *context, Handler handler)
{
    QObject::connect(
        button, &QAbstractButton::clicked, context, [handler = std::move(handler)] { guarded(handler); });
}
