#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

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

// Starts the program NomFichier with its arguments and waits for its end.
// The program and each argument are handed over as they are, never joined
// into a command line to split again, so no quote or blank in a path can
// change what is run. The program gets the caller's environment and current
// folder and no input. Returns false at once when the program cannot be
// started, true otherwise.
//
// The wait runs the event loop, so the windows keep painting (a caller that
// must not be entered again shows a modal indicator meanwhile), and it is
// bounded by processWaitLimit(): past it the program, with every process it
// started, is killed. The program is killed as well when the thread that
// started it ends, Korvane being killed included, so that it never runs on
// unwatched; this reaches the program alone, and a program that starts
// others must pass it on to them. cacherFenetre has no effect on this platform,
// where a program started this way has no console window of its own.
bool LanceAppliAttenteFin(const QString &NomFichier, const QStringList &arguments, bool cacherFenetre,
    ProcessOutcome *outcome = nullptr);

// The bound of the wait, in milliseconds; two minutes unless set.
int processWaitLimit();
void setProcessWaitLimit(int milliseconds);

// Makes the process, once started, lead its own process group (which
// killTree ends at once) and be killed when the thread that started it ends;
// with addressSpaceLimit (bytes) above zero, it also cannot map more memory
// than that, unless a lower limit is already set.
void guardChildProcess(QProcess &process, qint64 addressSpaceLimit = 0);

// Kills a process started under guardChildProcess with every process of its
// group, and waits for its end.
void killTree(QProcess &process);
