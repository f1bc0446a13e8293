#pragma once

#include <QApplication>

// Reports, rather than lets through, an error that escaped every handler's
// guard: no exception may cross the event loop. An error escaping a paint
// event is shown once the paint is over.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
