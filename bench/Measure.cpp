/*
 * Holds the measuring tools the figures share: median timing with a warm-up, interleaved timing of
 * a figure against its floor, event-loop settling, and the result table. It also holds the raw
 * SQLite connection used for floors, child-process timing and the in-process application. Timed
 * work is passed in as callables, and medians come from sorted samples once the warm-up sample is
 * dropped. BenchApp installs the scripted platform before it builds the windows, and it opens
 * companies through the manager window's own list and button.
 */
#include "Benchmarks.h"

#include "AppFixture.h"
#include "ScriptedPlatform.h"
#include "main/gui/Controls.h"
#include "storage/FrenchOrder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>

#include <sqlite3.h>

#include "storage/VectorUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

double medianMs(const std::function<void()> &run, const std::function<void()> &prepare)
{
    std::vector<double> times;
    // repetitions + 1 passes: with 5, six runs are timed and the first is dropped, and of the five
    // sorted values index 2 is the median.
    for (int i = 0; i <= repetitions; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i > 0) // the first run warms the caches
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Medians interleavedMedians(const std::function<void()> &run, const std::function<void()> &floor,
    const std::function<void()> &prepare, int rounds)
{
    std::vector<double> figures;
    std::vector<double> floors;
    const auto timed = [](const std::function<void()> &work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    };
    // rounds must be at least 1, or the vectors are still empty when indexed. With an even count,
    // size / 2 picks the upper of the two middle values, such as index 2 of 4.
    for (int i = 0; i <= rounds; ++i) {
        if (prepare)
            prepare();
        // In every round the figure runs before its floor, always in the same order.
        const double figure = timed(run);
        const double floorMs = timed(floor);
        if (i > 0) { // the first round warms the caches
            figures.push_back(figure);
            floors.push_back(floorMs);
        }
    }
    std::sort(figures.begin(), figures.end());
    std::sort(floors.begin(), floors.end());
    return { figures[figures.size() / 2], floors[floors.size() / 2] };
}

void settle()
{
    // Posted events are delivered first; then the loop handles whatever else is pending, such as
    // timers and paint requests.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void Report::add(const Figure &figure)
{
    m_figures.push_back(figure);
    // Progress on the error stream; the table comes at the end.
    std::fprintf(stderr, "  %s: %.2f %s", qPrintable(figure.name), figure.value, qPrintable(figure.unit));
    // Only a positive floor counts as one; -1 marks a figure judged on its own value.
    if (figure.floorValue > 0)
        std::fprintf(stderr, " (floor %.2f %s, %.2fx)", figure.floorValue, qPrintable(figure.unit),
            figure.value / figure.floorValue);
    std::fprintf(stderr, "\n");
}

void Report::print() const
{
    std::printf("\n| figure | median | floor (same run) | ratio | goal | |\n|---|---|---|---|---|---|\n");
    for (const Figure &f : m_figures) {
        QString value = QStringLiteral("%1 %2").arg(f.value, 0, 'f', 2).arg(f.unit);
        if (!f.note.isEmpty())
            value += QStringLiteral(" (") + f.note + QLatin1Char(')');
        QString floor = QStringLiteral("—");
        QString ratio = QStringLiteral("—");
        QString goal;
        // A ratio of 1.50x against a goal of 1.5 prints "met", since met() accepts equality.
        if (f.floorValue > 0) {
            floor = QStringLiteral("%1 %2").arg(f.floorValue, 0, 'f', 2).arg(f.unit);
            ratio = QStringLiteral("%1x").arg(f.value / f.floorValue, 0, 'f', 2);
            goal = QStringLiteral("<= %1x").arg(f.goal, 0, 'g', 3);
        } else {
            goal = QStringLiteral("<= %1 %2").arg(f.goal, 0, 'g', 4).arg(f.unit);
        }
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(f.name), qPrintable(value),
            qPrintable(floor), qPrintable(ratio), qPrintable(goal), f.met() ? "met" : "SHORT");
    }
    std::fflush(stdout);
}

RawDatabase::RawDatabase(const QString &file, bool create)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
        qFatal("cannot open %s: %s", qPrintable(file), sqlite3_errmsg(m_db));
    // Lists of names come in French order: the floors sort with the same
    // comparison as the program, through the engine.
    sqlite3_create_collation_v2(
        m_db, frenchCollation, SQLITE_UTF8, nullptr,
        [](void *, int aLength, const void *a, int bLength, const void *b) {
            // Lengths are in bytes and the texts need not end in a null, so the comparison takes
            // explicit lengths.
            return frenchCompareUtf8(
                static_cast<const char *>(a), aLength, static_cast<const char *>(b), bLength);
        },
        nullptr);
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(m_db);
}

namespace {
// The floors clear the vector unit as the program's own statements do, so
// they measure the fastest the engine can be.
sqlite3_stmt *prepared(sqlite3 *db, const char *sql, const std::vector<SqlValue> &values)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Placeholders count from 1.
        const int at = int(i) + 1;
        if (const qint64 *n = std::get_if<qint64>(&values[i]))
            sqlite3_bind_int64(statement, at, *n);
        else {
            const QByteArray &text = std::get<QByteArray>(values[i]);
            // SQLITE_STATIC makes the engine use the bytes in place, so every QByteArray in values
            // must live until the statement is finalized; run and text hold the vector for that
            // whole time.
            sqlite3_bind_text(statement, at, text.constData(), int(text.size()), SQLITE_STATIC);
        }
    }
    return statement;
}
} // namespace

QByteArray RawDatabase::text(const char *sql, const std::vector<SqlValue> &values)
{
    sqlite3_stmt *statement = prepared(m_db, sql, values);
    QByteArray value;
    prepareVectorUnit();
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

int RawDatabase::run(const char *sql, const std::vector<SqlValue> &values)
{
    sqlite3_stmt *statement = prepared(m_db, sql, values);
    int rows = 0;
    int status;
    const int columns = sqlite3_column_count(statement);
    prepareVectorUnit();
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        // Asking for each column as text makes the engine produce every value, numbers included,
        // in text form.
        for (int c = 0; c < columns; ++c)
            (void)sqlite3_column_text(statement, c);
        ++rows;
    }
    // Any status other than SQLITE_DONE after the last row ends the run.
    if (status != SQLITE_DONE)
        qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return rows;
}

double runProgram(
    const QString &program, const QStringList &arguments, const QString &workingFolder, QByteArray *output)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The children's warnings (offscreen platform) would drown the figures:
    // their error output is shown only when they fail.
    QElapsedTimer timer;
    timer.start();
    process.start();
    // Waits at most ten minutes; a timeout, a crash or a non-zero exit each end the run with the
    // child's error output.
    if (!process.waitForFinished(10 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s %s failed: %s\n%s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
            qPrintable(process.errorString()), process.readAllStandardError().constData());
    // The wall time covers the start-up of the process as well as the child's work.
    const double ms = timer.nsecsElapsed() / 1e6;
    // Standard output stays buffered in the process until it is read here, after the child has
    // exited.
    if (output)
        *output = process.readAllStandardOutput();
    return ms;
}

BenchApp::BenchApp(const QString &dir)
    : m_ui(&installScriptedPlatform())
{
    // The scripted platform is already installed by the member initializer before the windows are
    // built.
    m_windows = std::make_unique<Windows>(dir + QStringLiteral("korvane"));
    form1().show();
    settle();
}

BenchApp::~BenchApp() = default;

TForm1 &BenchApp::form1()
{
    return m_windows->manager();
}

Database &BenchApp::db()
{
    return m_windows->session().db();
}

TForm2 &BenchApp::form2()
{
    return m_windows->workspace();
}

void BenchApp::open(const QString &name)
{
    form1().rafraichitEntreprises();
    // The company list is refreshed first so it holds the name; if the name is not found, the run
    // stops.
    if (!form1().ComboBox1->selectFirstEqual(name))
        qFatal("no company named %s", qPrintable(name));
    // The click runs the opening handler, and settle lets the layout and paint work it posts
    // finish before anything is timed.
    form1().Button2->click();
    settle();
}
