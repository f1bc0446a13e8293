#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// One run of the warm converter, html2pdf/convertisseur.py: a process that
// imports WeasyPrint once, says "prêt", then turns one page into a PDF per
// request line and answers each with one line. It runs under the same
// protections as lance.sh: its own process group, killed when the program
// ends, at most 2 GiB of address space, and proxies that lead nowhere.
class ConverterWorker {
public:
    // What came of a request.
    struct Answer {
        // The PDF is written whole.
        bool done = false;
        // The converter answered with an error, in French; it still runs.
        QString refusal;
    };

    ConverterWorker() = default;
    ~ConverterWorker();
    ConverterWorker(const ConverterWorker &) = delete;
    ConverterWorker &operator=(const ConverterWorker &) = delete;

    // Starts the program `program` (the converter's script) without waiting
    // for it to be warm. False when it could not be started.
    bool start(const QString &program);

    // Waits, running the event loop, until the converter is warm, at most
    // `milliseconds`. False when it ended, said something else or took longer.
    bool waitReady(int milliseconds);

    // Asks for the PDF `pdf` of the page `page`, PDF/A-3b or plain, and
    // waits for the answer at most `milliseconds`, running the event loop.
    // No answer (the converter ended, hung or said what the protocol does not
    // allow) gives neither done nor a refusal; the caller then stops it.
    Answer convert(const QString &page, const QString &pdf, bool pdfA, int milliseconds);

    // Kills the converter with its process group, if it runs.
    void stop();

    bool running() const;
    // The process's id, 0 when it does not run.
    qint64 processId() const;
    // The resident size of the converter in bytes, 0 when unknown.
    qint64 residentBytes() const;

private:
    // Waits for one line of output; empty on end, timeout or garbage.
    QByteArray nextLine(int milliseconds);

    QProcess m_process;
    bool m_ready = false;
};
