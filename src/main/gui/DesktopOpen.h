#pragma once

#include <QString>

#include <chrono>

// Opens a file with the desktop's program for its type, and says whether a
// program took it. Where xdg-open is installed it is run, since its exit
// status tells; Qt's own launcher starts it without waiting and reports
// success even when nothing can show the file. A launcher still running after
// `patience` is taken to run the program in the foreground, as xdg-open does
// on desktops without a launcher of their own: the file was taken, and the
// launcher is left to end with the program. Without xdg-open, Qt's launcher
// decides.
bool openOnDesktop(const QString &path, std::chrono::milliseconds patience);
