/*
 * Delivers every event under the error guard; a paint event also holds a painting scope, so its
 * errors are queued.
 */
#include "main/gui/Application.h"

#include "main/gui/Guard.h"

#include <QEvent>

#include <optional>

bool Application::notify(QObject *receiver, QEvent *event)
{
    std::optional<PaintingScope> painting;
    if (event->type() == QEvent::Paint)
        painting.emplace();
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
