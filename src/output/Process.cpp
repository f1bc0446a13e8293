#include "output/Process.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {
int waitLimit = 2 * 60 * 1000;

// Only the end of a talkative program's output is kept: it is what explains
// a failure.
constexpr qsizetype keptOutput = 64 * 1024;

void keepTail(QByteArray &output, const QByteArray &more)
{
    output += more;
    if (output.size() > keptOutput)
        output.remove(0, output.size() - keptOutput);
}

#ifdef Q_OS_UNIX
// Runs in the child between its fork and the start of the program, where
// only async-signal-safe calls are allowed.
void prepareChild(pid_t parent, qint64 addressSpaceLimit)
{
    if (addressSpaceLimit > 0) {
        rlimit limit {};
        // A limit already lower stays.
        if (::getrlimit(RLIMIT_AS, &limit) == 0
            && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > rlim_t(addressSpaceLimit))) {
            limit.rlim_cur = rlim_t(addressSpaceLimit);
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(127);
        }
    }
    // The program leads its own process group, which killTree ends at once.
    ::setpgid(0, 0);
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died before the line above took effect, the signal
    // would never come.
    if (::getppid() != parent)
        ::_exit(127);
#else
    Q_UNUSED(parent)
#endif
}
#endif
} // namespace

void guardChildProcess(QProcess &process, qint64 addressSpaceLimit)
{
#ifdef Q_OS_UNIX
    process.setChildProcessModifier(
        [parent = ::getpid(), addressSpaceLimit] { prepareChild(parent, addressSpaceLimit); });
#else
    Q_UNUSED(process)
    Q_UNUSED(addressSpaceLimit)
#endif
}

void killTree(QProcess &process)
{
#ifdef Q_OS_UNIX
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(10 * 1000);
}

QString ProcessOutcome::lastLines(int count) const
{
    const QStringList all = QString::fromUtf8(output).split(QRegularExpression(QStringLiteral("[\r\n]")));
    QStringList kept;
    for (qsizetype i = all.size() - 1; i >= 0 && kept.size() < count; --i) {
        const QString line = all.at(i).trimmed();
        if (!line.isEmpty())
            kept.prepend(line);
    }
    return kept.join(QLatin1Char('\n'));
}

int processWaitLimit()
{
    return waitLimit;
}

void setProcessWaitLimit(int milliseconds)
{
    waitLimit = milliseconds;
}

bool LanceAppliAttenteFin(
    const QString &NomFichier, const QStringList &arguments, bool cacherFenetre, ProcessOutcome *outcome)
{
    Q_UNUSED(cacherFenetre)
    ProcessOutcome local;
    ProcessOutcome &out = outcome ? *outcome : local;
    out = ProcessOutcome();

    if (NomFichier.isEmpty()) {
        out.startError = QStringLiteral("aucun programme");
        return false;
    }

    QProcess process;
    process.setProgram(NomFichier);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    guardChildProcess(process);

    process.start();
    if (!process.waitForStarted(30 * 1000)) {
        out.startError = process.errorString();
        if (process.state() != QProcess::NotRunning)
            killTree(process);
        return false;
    }
    out.started = true;

    // The windows keep painting while the program runs; the caller shows a
    // modal indicator meanwhile, which keeps clicks and keys from the windows.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] { keepTail(out.output, process.readAll()); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        loop.quit();
    });
    bound.start(waitLimit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    bound.stop();

    if (out.timedOut)
        killTree(process);
    keepTail(out.output, process.readAll());
    if (!out.timedOut) {
        out.crashed = process.exitStatus() == QProcess::CrashExit;
        out.exitCode = process.exitCode();
    }
    return true;
}
