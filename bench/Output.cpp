#include "Benchmarks.h"

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "WidgetByName.h"
#include "output/EInvoiceCheck.h"
#include "output/WarmConverter.h"
#include "registry/TForm1.h"
#include "storage/Database.h"
#include "workspace/TForm2.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Export, import and PDF generation, each against the bare command line tool
// doing the same work on the same files.

namespace {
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
    QPushButton *const exportButton = child<QPushButton>(f, "Button10");
    const double ms = medianMs(
        [&] {
            exportButton->click();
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
    QPushButton *const importButton = child<QPushButton>(f, "Button11");
    const Medians import = interleavedMedians(
        [&] {
            importButton->click();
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

namespace {
// A copy of the benchmark invoice with its first `lines` lines, made once in
// the data set; its id.
qint64 shorterInvoice(const DataSet &data, int lines)
{
    RawDatabase db(data.dir + QStringLiteral("base.db"));
    const QByteArray nom = data.firstDocumentName.toUtf8() + " (" + QByteArray::number(lines) + " lignes)";
    const QByteArray known = db.text("SELECT id FROM facture_devis WHERE nom = ?", { nom });
    if (!known.isEmpty())
        return known.toLongLong();
    db.run("BEGIN");
    db.run("CREATE TEMP TABLE copied_document AS SELECT * FROM facture_devis WHERE id = ?",
        { data.firstDocument });
    db.run("UPDATE copied_document SET id = (SELECT max(id) + 1 FROM facture_devis), nom = ?, "
           "numero = numero + 100000 + ?",
        { nom, qint64(lines) });
    db.run("INSERT INTO facture_devis SELECT * FROM copied_document");
    const qint64 id = db.text("SELECT id FROM copied_document").toLongLong();
    db.run("CREATE TEMP TABLE copied_lines AS SELECT * FROM ligne_facture_devis WHERE facture_devis = ? "
           "ORDER BY ordre LIMIT ?",
        { data.firstDocument, qint64(lines) });
    db.run("UPDATE copied_lines SET id = id + (SELECT max(id) FROM ligne_facture_devis), facture_devis = ?",
        { id });
    db.run("INSERT INTO ligne_facture_devis SELECT * FROM copied_lines");
    db.run("COMMIT");
    return id;
}

double wallMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

void benchPdf(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    Q_UNUSED(scratch)
    ScriptedPlatform &ui = app.ui();
    struct Size {
        int lines;
        qint64 id;
    };
    const std::vector<Size> sizes { { 1, shorterInvoice(data, 1) }, { 40, shorterInvoice(data, 40) },
        { 200, data.firstDocument } };
    // Each invoice must make a valid electronic invoice, or the figure would
    // be that of the plain PDF.
    for (const Size &size : sizes) {
        const EInvoice invoice = eInvoiceOf(readInvoiceRecord(app.db(), size.id));
        if (const QStringList missing = missingForEInvoice(invoice); !missing.isEmpty())
            qFatal("the %d-line benchmark invoice is no valid e-invoice: %s", size.lines,
                qPrintable(missing.join(QStringLiteral(", "))));
    }

    // The workspace opens with the converter installed, as the program's
    // always is: its warm converter starts then, and the first click may
    // have to wait for it.
    installWarmConverter(data.dir);
    app.form2().close();
    app.open(data.largestName);
    TForm2 &f = app.form2();
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet6"));
    QPushButton *const makePdfButton = child<QPushButton>(f, "Button18");
    const auto click = [&](qint64 id) {
        f.state.id_facture_devis = id;
        makePdfButton->click();
        settle();
    };
    ui.reset();
    const double first = wallMs([&] { click(sizes.front().id); });
    expectNoError(ui, "first PDF generation");

    const QString lance = data.dir + QStringLiteral("html2pdf/lance.sh");
    double lanceOneLine = 0;
    for (const Size &size : sizes) {
        // The click writes the page that lance.sh then converts.
        const Medians pdf = interleavedMedians([&] { click(size.id); },
            [&] { runProgram(lance, { QStringLiteral("--pdf-a-3b") }); }, [&] { ui.reset(); },
            // On a shared machine the same conversion's time swings by a
            // fifth from one run to the next: more rounds keep the medians
            // steady.
            15);
        expectNoError(ui, "PDF generation");
        if (ui.opened.size() != 1 || !ui.questions.isEmpty())
            qFatal("the Factur-X PDF was not made without a question");
        const QString name
            = QStringLiteral("Factur-X PDF of a %1-line invoice, warm (click to PDF stored)").arg(size.lines);
        const QString against = QStringLiteral("lance.sh --pdf-a-3b on the same page: %1 ms, %2x faster")
                                    .arg(pdf.floor, 0, 'f', 0)
                                    .arg(pdf.floor / pdf.figure, 0, 'f', 1);
        if (size.lines == 1) {
            lanceOneLine = pdf.floor;
            report.add(Figure { name, pdf.figure, pdf.floor, 0.2 });
            Figure wall { name + QStringLiteral(", wall time"), pdf.figure, -1, 300 };
            wall.note = against;
            report.add(wall);
        } else if (size.lines == 40) {
            Figure wall { name, pdf.figure, -1, 1000 };
            wall.note = against;
            report.add(wall);
        } else {
            report.add(Figure { name, pdf.figure, pdf.floor, 0.4 });
        }
    }

    // A day's worth of documents of every size, then the converter's size.
    const qint64 worker = f.warmConverter->processId();
    for (int documents = 3 * 16 + 1; documents < 200; ++documents)
        click(sizes.at(documents % sizes.size()).id);
    expectNoError(ui, "200 PDF generations");
    if (f.warmConverter->processId() != worker)
        qFatal("the warm converter was restarted during the 200 documents");
    Figure resident { QStringLiteral("resident size of the warm converter after 200 documents"),
        f.warmConverter->residentBytes() / 1048576.0, -1, 250, QStringLiteral("MB") };
    report.add(resident);

    // One click, while the converter still imports WeasyPrint: about what
    // lance.sh takes, never much more.
    Figure opening { QStringLiteral("first PDF right after the workspace opens (1 line, converter warming)"),
        first, lanceOneLine, 1.5 };
    opening.note = QStringLiteral("one click, against lance.sh's median on the same page");
    report.add(opening);
}
