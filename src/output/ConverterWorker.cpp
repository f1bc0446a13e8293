/*
 * Drives a long-lived converter child process through a line protocol on its standard input and
 * output. start launches it with proxies that lead nowhere and clears readiness. waitReady reads
 * its first line and sets m_ready only on "prêt". convert refuses to run until then, writes one
 * tab-separated request and reads one answer line. nextLine waits for each line in a local event
 * loop bounded by a timer, and stop kills the process tree and clears m_ready again.
 */
#include "output/ConverterWorker.h"

#include "output/Process.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {
// The same bound as lance.sh's: a page naming something endless makes the
// converter fail rather than take the machine's memory.
constexpr qint64 addressSpaceLimit = qint64(2) * 1024 * 1024 * 1024;

// A line of the protocol is short; a longer one means the converter is not
// the program it should be.
constexpr qint64 longestLine = 4096;

// No proxy leads anywhere: the page refers to nothing on the network.
QProcessEnvironment converterEnvironment()
{
    // Every proxy variable points to an address on the local machine, and no_proxy is emptied so
    // that no host is exempt.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString blackhole = QStringLiteral("http://127.0.0.1:9");
    for (const char *name : { "http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY",
             "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY" })
        environment.insert(QLatin1String(name), blackhole);
    environment.insert(QStringLiteral("no_proxy"), QString());
    environment.insert(QStringLiteral("NO_PROXY"), QString());
    return environment;
}
} // namespace

ConverterWorker::~ConverterWorker()
{
    stop();
}

bool ConverterWorker::start(const QString &program)
{
    // Any earlier process is killed first, so a restart never leaves two converters behind.
    stop();
    m_ready = false;
    m_process.setProgram(program);
    m_process.setArguments({});
    m_process.setProcessEnvironment(converterEnvironment());
    // What WeasyPrint says is of no use here: a failed conversion is made
    // again by lance.sh, whose messages the user gets.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    guardChildProcess(m_process, addressSpaceLimit);
    m_process.start();
    if (m_process.waitForStarted(30 * 1000))
        return true;
    stop();
    return false;
}

QByteArray ConverterWorker::nextLine(int milliseconds)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    bound.start(milliseconds);
    // The loop ends on a full line, on the process stopping, on the timer, or once more than
    // longestLine bytes wait without a line break, which keeps the buffer from growing without
    // bound.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !timedOut
        && m_process.bytesAvailable() <= longestLine)
        loop.exec();
    // A line that arrived just before the process ended is still returned.
    if (!m_process.canReadLine())
        return {};
    const QByteArray line = m_process.readLine(longestLine);
    // A line cut at the bound has no newline and counts as garbage.
    return line.endsWith('\n') ? line.chopped(1) : QByteArray();
}

bool ConverterWorker::waitReady(int milliseconds)
{
    // Once it is ready, later calls read nothing and only check that the process still runs.
    if (!m_ready && running())
        m_ready = nextLine(milliseconds) == QByteArrayLiteral("prêt");
    return m_ready && running();
}

ConverterWorker::Answer ConverterWorker::convert(
    const QString &page, const QString &pdf, bool pdfA, int milliseconds)
{
    static const QRegularExpression separators(QStringLiteral("[\t\r\n]"));
    // A tab or a line break inside a path would split the request, so such paths get an empty
    // Answer.
    if (!m_ready || !running() || page.contains(separators) || pdf.contains(separators))
        return {};
    // For example: "/tmp/p.html\t/tmp/p.pdf\tplain\n".
    const QByteArray request = page.toUtf8() + '\t' + pdf.toUtf8() + '\t'
        + (pdfA ? QByteArrayLiteral("pdf/a-3b") : QByteArrayLiteral("plain")) + '\n';
    if (m_process.write(request) != request.size())
        return {};
    const QByteArray line = nextLine(milliseconds);
    if (line == "ok")
        return { true, {} };
    const QByteArray refused = "erreur ";
    if (line.startsWith(refused))
        return { false, QString::fromUtf8(line.mid(refused.size())) };
    return {};
}

void ConverterWorker::stop()
{
    if (m_process.state() != QProcess::NotRunning)
        killTree(m_process);
    m_ready = false;
}

bool ConverterWorker::running() const
{
    return m_process.state() == QProcess::Running;
}

qint64 ConverterWorker::processId() const
{
    return running() ? m_process.processId() : 0;
}

qint64 ConverterWorker::residentBytes() const
{
    // processId() is tested before the file is opened, so the path for 0 is never read.
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (processId() == 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression resident(
        QStringLiteral("^VmRSS:\\s*(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = resident.match(QString::fromLatin1(status.readAll()));
    // VmRSS is given in kB, so "VmRSS: 150000 kB" gives 153600000 bytes.
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : 0;
}
