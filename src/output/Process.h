#pragma once

#include <QByteArray>
#include <QString>

// How a program started by LanceAppliAttenteFin went.
struct ProcessOutcome {
    bool started = false;
    // The wait limit passed and the program was killed.
    bool timedOut = false;
    // Ended by a signal rather than by exiting.
    bool crashed = false;
    int exitCode = 0;
    // Why the program could not be started.
    QString startError;
    // The end of what the program wrote to its standard output and error,
    // interleaved as written.
    QByteArray output;

    bool succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
    // The last `count` non-blank lines of the output, joined by line feeds.
    QString lastLines(int count) const;
};

// Starts the command line NomFichier and waits for the program's end. The
// first part of the command line, in double quotes when it holds blanks,
// names the program, the rest are its arguments; no shell is involved. The
// program gets the caller's environment and current folder and no input.
// Returns false at once when the program cannot be started, true otherwise.
//
// The wait runs the event loop, so the windows keep painting (a caller that
// must not be entered again shows a modal indicator meanwhile), and it is
// bounded by processWaitLimit(): past it the program, with every process it
// started, is killed. cacherFenetre has no effect on this platform, where a
// program started this way has no console window of its own.
bool LanceAppliAttenteFin(const QString &NomFichier, bool cacherFenetre, ProcessOutcome *outcome = nullptr);

// The bound of the wait, in milliseconds; two minutes unless set.
int processWaitLimit();
void setProcessWaitLimit(int milliseconds);
