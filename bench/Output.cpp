#include "Benchmarks.h"

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "registry/TForm1.h"
#include "workspace/TForm2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

// Export, import and PDF generation, each against the bare command line tool
// doing the same work on the same files.

namespace {
void expectNoError(ScriptedPlatform &ui, const char *what)
{
    if (!ui.errors.isEmpty())
        qFatal("%s: %s", what, qPrintable(ui.errors.join(QLatin1Char('|'))));
}

QString mebibytes(const QString &file)
{
    return QStringLiteral("%1 MB").arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 0);
}
} // namespace

void benchExport(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    ScriptedPlatform &ui = app.ui();
    const QString archive = scratch + QStringLiteral("export.zip");
    const double ms = medianMs(
        [&] {
            f.Button10->click();
            settle();
        },
        [&] {
            ui.reset();
            QFile::remove(archive);
            ui.fileAnswers.enqueue(archive);
        });
    expectNoError(ui, "export");
    if (!QFileInfo::exists(archive))
        qFatal("no archive written");

    // zip updates an archive that exists: each run starts without one.
    const QString zipped = scratch + QStringLiteral("floor.zip");
    const double floor = medianMs(
        [&] {
            runProgram(QStringLiteral("zip"),
                { QStringLiteral("-r"), QStringLiteral("-q"), zipped, QStringLiteral("base.db"),
                    QStringLiteral("PDF"), QStringLiteral("logos") },
                data.dir);
        },
        [&] { QFile::remove(zipped); });
    Figure figure { QStringLiteral("export of the data set with 2,000 PDFs"), ms, floor, 1.1 };
    figure.note = QStringLiteral("archive %1, zip's %2").arg(mebibytes(archive), mebibytes(zipped));
    report.add(figure);
    QFile::remove(zipped);
}

void benchImport(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    ScriptedPlatform &ui = app.ui();
    const QString archive = scratch + QStringLiteral("export.zip");
    if (!QFileInfo::exists(archive))
        qFatal("the import needs the export's archive");
    const double ms = medianMs(
        [&] {
            f.Button11->click();
            settle();
        },
        [&] {
            ui.reset();
            // The safety copies of earlier runs would fill the disk.
            QDir(data.dir + QStringLiteral("sauvegardes")).removeRecursively();
            ui.fileAnswers.enqueue(archive);
        });
    expectNoError(ui, "import");
    QDir(data.dir + QStringLiteral("sauvegardes")).removeRecursively();

    const QString unpacked = scratch + QStringLiteral("unzipped");
    const double floor = medianMs(
        [&] {
            runProgram(
                QStringLiteral("unzip"), { QStringLiteral("-q"), archive, QStringLiteral("-d"), unpacked });
        },
        [&] { QDir(unpacked).removeRecursively(); });
    QDir(unpacked).removeRecursively();
    report.add({ QStringLiteral("import of that archive"), ms, floor, 1.2 });
}

void benchPdf(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    ScriptedPlatform &ui = app.ui();
    installConverter(data.dir);
    f.PageControl1->setCurrentWidget(f.TabSheet6);
    f.state.id_facture_devis = data.firstDocument;
    settle();
    const double ms = medianMs(
        [&] {
            f.Button18->click();
            settle();
        },
        [&] { ui.reset(); });
    expectNoError(ui, "PDF generation");
    if (ui.opened.size() != 1)
        qFatal("the PDF was not opened");

    const QString converter = data.dir + QStringLiteral("html2pdf/");
    const QString out = scratch + QStringLiteral("floor.pdf");
    const double floor = medianMs([&] {
        runProgram(QStringLiteral("weasyprint"),
            { QStringLiteral("--quiet"), QStringLiteral("--encoding"), QStringLiteral("utf-8"),
                QStringLiteral("--stylesheet"), converter + QStringLiteral("page.css"), QStringLiteral("--"),
                converter + QStringLiteral("facture_devis.html"), out });
    });
    Figure figure { QStringLiteral("PDF generation of a 200-line invoice (click to PDF stored)"), ms, floor,
        1.05 };
    figure.note = QStringLiteral("PDF of %1 KB").arg(QFileInfo(out).size() / 1024);
    report.add(figure);
}
