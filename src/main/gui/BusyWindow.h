#pragma once

#include "main/Platform.h"

#include <QString>

#include <functional>

// The busy window of a long task on files (an export, an import), with its
// count of files, shown for the life of the object; it offers no way to stop
// the task.
class BusyWindow {
public:
    explicit BusyWindow(const QString &text) { platform().beginBusy(text); }
    ~BusyWindow() { platform().endBusy(); }
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

    // What the task calls with the files done so far and their number.
    static std::function<void(int, int)> progress()
    {
        return [](int done, int total) { platform().busyProgress(done, total); };
    }
};
