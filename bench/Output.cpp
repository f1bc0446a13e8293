#include "Benchmarks.h"

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "output/EInvoiceCheck.h"
#include "output/FacturXPdf.h"
#include "output/FacturXml.h"
#include "output/InvoiceRecord.h"
#include "registry/TForm1.h"
#include "storage/Database.h"
#include "workspace/TForm2.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// Export, import and PDF generation, each against the bare command line tool
// doing the same work on the same files.

namespace {
// Processor time this process has used so far, user and system.
double ownCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void expectNoError(ScriptedPlatform &ui, const char *what)
{
    if (!ui.errors.isEmpty())
        qFatal("%s: %s", what, qPrintable(ui.errors.join(QLatin1Char('|'))));
}

// fsync of every file under `folder`, as a durable unpacking ends.
void syncEveryFile(const QString &folder)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0)
            qFatal("fsync of %s failed", qPrintable(files.filePath()));
        ::close(fd);
    }
}

void syncFile(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        qFatal("fsync of %s failed", qPrintable(file));
    ::close(fd);
}

struct SchemaObject {
    QByteArray name;
    QByteArray definition;
};

// The tables or the indexes of the attached database "archive", as a bare
// program copies a schema.
QList<SchemaObject> archiveSchema(RawDatabase &db, const char *type)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(),
            "SELECT name, sql FROM archive.sqlite_master WHERE type = ? AND sql IS NOT NULL "
            "AND name NOT LIKE 'sqlite_%'",
            -1, &statement, nullptr)
        != SQLITE_OK)
        qFatal("schema of the archive: %s", sqlite3_errmsg(db.handle()));
    sqlite3_bind_text(statement, 1, type, -1, SQLITE_STATIC);
    QList<SchemaObject> objects;
    while (sqlite3_step(statement) == SQLITE_ROW)
        objects.append(SchemaObject { reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)) });
    sqlite3_finalize(statement);
    return objects;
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
    // The import unpacks, makes every file durable, checks the database and
    // rebuilds it into a new one of the program's schema before anything
    // replaces the data set, and first keeps the current data set as a
    // stored (not deflated) safety archive: so does its floor.
    const QString unpacked = scratch + QStringLiteral("unzipped");
    const QString safety = scratch + QStringLiteral("safety.zip");
    const auto unzip = [&] {
        runProgram(
            QStringLiteral("unzip"), { QStringLiteral("-q"), archive, QStringLiteral("-d"), unpacked });
    };
    const auto keepCurrent = [&] {
        runProgram(QStringLiteral("zip"),
            { QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-r"), safety,
                QStringLiteral("base.db"), QStringLiteral("PDF"), QStringLiteral("logos") },
            data.dir);
        syncFile(safety);
    };
    // The rows copied into a new file: tables first, indexes once filled.
    const auto rebuild = [&] {
        RawDatabase fresh(unpacked + QStringLiteral("/rebuilt.db"), true);
        fresh.run(
            "ATTACH DATABASE ? AS archive", { QFile::encodeName(unpacked + QStringLiteral("/base.db")) });
        fresh.run("BEGIN");
        const QList<SchemaObject> tables = archiveSchema(fresh, "table");
        for (const SchemaObject &table : tables) {
            fresh.run(table.definition.constData());
            fresh.run(
                ("INSERT INTO main." + table.name + " SELECT * FROM archive." + table.name).constData());
        }
        for (const SchemaObject &index : archiveSchema(fresh, "index"))
            fresh.run(index.definition.constData());
        fresh.run("COMMIT");
        fresh.run("DETACH DATABASE archive");
    };
    const Medians import = interleavedMedians(
        [&] {
            f.Button11->click();
            settle();
        },
        [&] {
            keepCurrent();
            unzip();
            syncEveryFile(unpacked);
            RawDatabase(unpacked + QStringLiteral("/base.db")).run("PRAGMA quick_check");
            rebuild();
        },
        [&] {
            ui.reset();
            // The safety copies of earlier runs would fill the disk.
            QDir(data.dir + QStringLiteral("sauvegardes")).removeRecursively();
            QDir(unpacked).removeRecursively();
            QFile::remove(safety);
            ui.fileAnswers.enqueue(archive);
        });
    expectNoError(ui, "import");
    QDir(data.dir + QStringLiteral("sauvegardes")).removeRecursively();
    QFile::remove(safety);
    const double unzipOnly = medianMs(unzip, [&] { QDir(unpacked).removeRecursively(); });
    QDir(unpacked).removeRecursively();
    Figure figure { QStringLiteral("import of that archive"), import.figure, import.floor, 1.2 };
    figure.note = QStringLiteral("old floor, unzip alone: %1 ms, %2x")
                      .arg(unzipOnly, 0, 'f', 2)
                      .arg(import.figure / unzipOnly, 0, 'f', 2);
    report.add(figure);
}

void benchPdf(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    ScriptedPlatform &ui = app.ui();
    installConverter(data.dir);
    f.PageControl1->setCurrentWidget(f.TabSheet6);
    f.state.id_facture_devis = data.firstDocument;
    settle();
    // The invoice must make a valid electronic invoice, or the figure would
    // be that of the plain PDF.
    const EInvoice invoice = readInvoiceRecord(app.db(), data.firstDocument);
    if (const QStringList missing = missingForEInvoice(invoice); !missing.isEmpty())
        qFatal("the benchmark invoice is no valid e-invoice: %s",
            qPrintable(missing.join(QStringLiteral(", "))));

    const QString converter = data.dir + QStringLiteral("html2pdf/");
    const QString out = scratch + QStringLiteral("floor.pdf");
    // The program's own share of a click, apart from the converter it runs:
    // the processor time of this process, which the machine's load changes
    // far less than the wall time of a conversion.
    std::vector<double> ownCpu;
    const Medians pdf = interleavedMedians(
        [&] {
            const double before = ownCpuMs();
            f.Button18->click();
            settle();
            ownCpu.push_back(ownCpuMs() - before);
        },
        [&] {
            runProgram(QStringLiteral("weasyprint"),
                { QStringLiteral("--quiet"), QStringLiteral("--encoding"), QStringLiteral("utf-8"),
                    QStringLiteral("--pdf-variant"), QStringLiteral("pdf/a-3b"),
                    QStringLiteral("--stylesheet"), converter + QStringLiteral("page.css"),
                    QStringLiteral("--"), converter + QStringLiteral("facture_devis.html"), out });
        },
        [&] { ui.reset(); },
        // One conversion takes seconds, and on a shared machine the same
        // conversion's time swings by a fifth from one run to the next: more
        // rounds keep the medians steady.
        15);
    expectNoError(ui, "PDF generation");
    if (ui.opened.size() != 1 || !ui.questions.isEmpty())
        qFatal("the Factur-X PDF was not made without a question");

    const QByteArray xml = facturXml(invoice);
    const QString finished = scratch + QStringLiteral("finished.pdf");
    const double finishing = medianMs([&] { finishFacturXPdf(out, xml, finished); });

    Figure figure { QStringLiteral("Factur-X PDF of a 200-line invoice (click to PDF stored)"), pdf.figure,
        pdf.floor, 1.05 };
    std::sort(ownCpu.begin(), ownCpu.end());
    figure.note
        = QStringLiteral("15 rounds; PDF of %1 KB; the finishing step alone (XML attached, XMP written): "
                         "%2 ms; the program's own processor time per click: %3 ms")
              .arg(QFileInfo(finished).size() / 1024)
              .arg(finishing, 0, 'f', 1)
              .arg(ownCpu[ownCpu.size() / 2], 0, 'f', 1);
    report.add(figure);
}
