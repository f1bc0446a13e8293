#include "main/gui/CloseOnTermination.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing: it writes one byte into this pipe,
// and the event loop, watching the other end, does the closing.
int requestPipe[2] = { -1, -1 };
constexpr int handledSignals[] = { SIGTERM, SIGINT };

extern "C" void noteRequest(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request: the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

CloseOnTermination::CloseOnTermination(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(requestPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnTermination::closeWindows);
    setHandler(noteRequest);
}

CloseOnTermination::~CloseOnTermination()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(requestPipe[0]);
    ::close(requestPipe[1]);
    requestPipe[0] = requestPipe[1] = -1;
}

void CloseOnTermination::closeWindows()
{
    char bytes[64];
    while (::read(requestPipe[0], bytes, sizeof bytes) > 0) { }
    QApplication::closeAllWindows();
}
