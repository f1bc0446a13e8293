#pragma once

#include "output/ConverterWorker.h"

#include <QString>

// The converter kept warm for a workspace: started when the workspace opens,
// so that a click on "Générer le PDF" costs one request rather than the start
// of Python and WeasyPrint, and ended when it closes.
//
// A conversion it cannot make (no converter script, not warm in time, an
// error answer, a crash, no answer in time) is reported as not made, and the
// caller makes the PDF with lance.sh as before; the converter is then
// restarted in the background. A converter found ended at a click is
// restarted and waited for. One that could not get warm is not restarted
// until the workspace opens again: a restart would not mend it.
class WarmConverter {
public:
    // A converter is started again after this many documents, which bounds
    // whatever its caches keep: more than a busy day's worth, so that a
    // restart's second of warming seldom meets a click (it stays at about
    // 116 MB over 200 documents of 1 to 200 lines).
    static constexpr int documentsPerRun = 500;
    // ... or once its resident size is over this, about three times its
    // warm size and far under its 2 GiB limit: a leak never grows into a
    // failure.
    static constexpr qint64 residentCeiling = qint64(400) * 1024 * 1024;

    // Starts the converter of the application folder dir (ending with a
    // separator), html2pdf/convertisseur.py, unless it runs already or is
    // not installed. Returns at once: the converter gets warm meanwhile.
    void start(const QString &dir);
    // Ends the converter and what it started; nothing is converted until
    // the next start.
    void stop();

    // Makes `pdf` of `page` through the warm converter, waiting for it to be
    // warm first. True when the PDF is written; false when the caller must
    // make it another way. The bound of each wait is a quarter of
    // processWaitLimit() (Process.h): 30 s by default, many times what a
    // 200-line invoice takes.
    bool convert(const QString &page, const QString &pdf, bool pdfA);

    // For the benchmark: the running converter's resident size in bytes
    // (0 when none runs) and its process id.
    qint64 residentBytes() const { return m_worker.residentBytes(); }
    qint64 processId() const { return m_worker.processId(); }

private:
    void restart();

    ConverterWorker m_worker;
    // The converter's script; empty when stopped or not installed.
    QString m_program;
    int m_documents = 0;
};
