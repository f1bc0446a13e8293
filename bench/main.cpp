/*
 * Runs the benchmark program. Before any Qt application exists, it points Qt at the offscreen
 * platform and sends three leading flags to child-process entry points. Otherwise it reads an
 * optional data folder and a list of figure names, then runs the chosen figures into one Report in
 * a fixed order, whatever order they were given in. Every figure except start-up and completer
 * shares one generated data set and one BenchApp opened on its largest company. All figures run
 * inside one try block, so an exception becomes a message and exit status 1, printed after the
 * report.
 */
#include "Benchmarks.h"

#include "storage/Errors.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
void usage()
{
    std::fprintf(stderr,
        "korvane-bench [--data FOLDER] [FIGURE...]\n"
        "  --data FOLDER  keep the generated data set in FOLDER and reuse it on the next runs\n"
        "                 (the figures change it a little: clients and documents are added)\n"
        "  FIGURE         only these figures: start-up completer activation lines search handlers\n"
        "                 memory suivi export import pdf migration (all by default, in this order)\n");
}
} // namespace

int main(int argc, char *argv[])
{
    // The windows are never shown to anyone: draw them off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each variable is set only when empty, so a value given by the caller wins; the default rules
    // silence the qt.qpa logging categories.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");

    // Child processes of the start-up and memory figures.
    if (argc >= 2 && std::strcmp(argv[1], "--start-up") == 0)
        return startUpChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
        return bareChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argc, argv);

    // The platform variable must be in place before this line, because the platform plugin is
    // chosen when the application object is built.
    QApplication application(argc, argv);
    QString dataDir;
    QStringList only;
    const QStringList arguments = QApplication::arguments().mid(1);
    const QStringList figures
        = { QStringLiteral("start-up"), QStringLiteral("completer"), QStringLiteral("activation"),
              QStringLiteral("lines"), QStringLiteral("search"), QStringLiteral("handlers"),
              QStringLiteral("memory"), QStringLiteral("suivi"), QStringLiteral("export"),
              QStringLiteral("import"), QStringLiteral("pdf"), QStringLiteral("migration") };
    // A "--data" with no folder after it fails the first test and reaches usage, exiting with 2. A
    // repeated figure name is appended twice, which is harmless because wanted() only tests
    // membership.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--data") && i + 1 < arguments.size()) {
            // The folder is made absolute and given a trailing slash, since file names are
            // appended to it directly, and it is created if missing.
            dataDir = QDir(arguments[++i]).absolutePath() + QLatin1Char('/');
            QDir().mkpath(dataDir);
        } else if (figures.contains(arguments[i])) {
            only.append(arguments[i]);
        } else {
            usage();
            return 2;
        }
    }
    // An empty list means every figure is wanted.
    auto wanted
        = [&only](const char *figure) { return only.isEmpty() || only.contains(QLatin1String(figure)); };

    QElapsedTimer total;
    total.start();
    // The scratch folder and everything under it are removed when this object goes out of scope at
    // the end of main.
    QTemporaryDir scratchDir;
    if (!scratchDir.isValid())
        qFatal("no temporary folder");
    const QString scratch = scratchDir.path() + QLatin1Char('/');
    Report report;

    // A data set that the program cannot open (one of a later version, say)
    // or a figure that fails ends the run with its reason and the figures
    // measured before it, not with an abort.
    QString failure;
    try {
        if (wanted("start-up"))
            benchStartUp(report, scratch);

        if (wanted("completer"))
            benchCompleter(report, scratch);

        // The other figures need the large data set.
        const QStringList ownSet = { QStringLiteral("start-up"), QStringLiteral("completer") };
        // The data set is generated only if some wanted figure needs it: "start-up completer"
        // skips it, while "start-up search" builds it.
        if (only.isEmpty() || std::any_of(only.cbegin(), only.cend(), [&ownSet](const QString &f) {
                return !ownSet.contains(f);
            })) {
            // Without --data, the data set lives in the scratch folder and is lost at exit.
            if (dataDir.isEmpty()) {
                dataDir = scratch + QStringLiteral("data/");
                QDir().mkpath(dataDir);
            }
            const DataSet data = generateDataSet(dataDir);
            BenchApp app(data.dir);
            app.open(data.largestName);
            if (wanted("activation"))
                benchActivation(report, data, app);
            if (wanted("lines"))
                benchLineRebuild(report, data, app);
            if (wanted("search"))
                benchSearch(report, data, app);
            if (wanted("handlers"))
                benchHandlers(report, data, app);
            if (wanted("memory"))
                benchMemory(report, data);
            if (wanted("suivi"))
                benchFollowUp(report, data, app, scratch);
            // Last: they rewrite the whole data set, or depend on the converter.
            if (wanted("export") || wanted("import"))
                benchExport(report, data, app, scratch);
            if (wanted("import"))
                benchImport(report, data, app, scratch);
            if (wanted("pdf"))
                benchPdf(report, data, app, scratch);
            if (wanted("migration"))
                benchMigration(report, data, scratch);
        }
    } catch (const KorvaneError &error) {
        // Caught before std::exception, so this error's own message is reported.
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }

    // The report is printed even after a failure, so the figures measured before it are still
    // shown.
    report.print();
    std::printf("\n(%d repetitions after one warm-up each; whole run %.1f s)\n", repetitions,
        total.nsecsElapsed() / 1e9);
    // Exit status is 0 on success, 1 when a figure failed and 2 on a bad argument.
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "korvane-bench: %s\n", qPrintable(failure));
        return 1;
    }
    return 0;
}
