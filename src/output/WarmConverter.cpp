#include "output/WarmConverter.h"

#include "output/Process.h"

#include <QFile>
#include <QFileInfo>

namespace {
int waitBound()
{
    return processWaitLimit() / 4;
}
} // namespace

void WarmConverter::start(const QString &dir)
{
    const QString program = dir + QStringLiteral("html2pdf/convertisseur.py");
    if (m_worker.running() && program == m_program)
        return;
    m_worker.stop();
    m_program = QFileInfo(program).isExecutable() ? program : QString();
    if (!m_program.isEmpty())
        restart();
}

void WarmConverter::stop()
{
    m_worker.stop();
    m_program.clear();
}

void WarmConverter::restart()
{
    m_documents = 0;
    m_worker.start(m_program);
}

bool WarmConverter::convert(const QString &page, const QString &pdf, bool pdfA)
{
    if (m_program.isEmpty())
        return false;
    // Ended since the last document: this one waits for the next converter.
    if (!m_worker.running())
        restart();
    if (!m_worker.waitReady(waitBound())) {
        // A converter that cannot get warm would not after another restart
        // either: lance.sh makes the PDFs until the workspace opens again.
        stop();
        return false;
    }
    const ConverterWorker::Answer answer = m_worker.convert(page, pdf, pdfA, waitBound());
    if (!answer.done || QFileInfo(pdf).size() == 0) {
        QFile::remove(pdf);
        restart();
        return false;
    }
    if (++m_documents >= documentsPerRun || m_worker.residentBytes() > residentCeiling)
        restart();
    return true;
}
