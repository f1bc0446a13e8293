/*
 * Starts the program with its error stream merged into its output, waits for it to end, then reads
 * all it wrote; on failure the result carries QProcess's error text after the program name.
 */
#include "ToolRun.h"

#include <QProcess>

ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120 * 1000) || process.exitStatus() != QProcess::NormalExit)
        return { -1, program + QStringLiteral(" did not run: ") + process.errorString() };
    return { process.exitCode(), QString::fromUtf8(process.readAll()) };
}
