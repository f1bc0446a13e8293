#include "Benchmarks.h"

#include "ScriptedPlatform.h"
#include "WidgetByName.h"
#include "main/InstanceLock.h"
#include "main/gui/Application.h"
#include "main/gui/Controls.h"
#include "main/gui/Windows.h"
#include "registry/TForm1.h"
#include "workspace/TForm2.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

// The start-up figures run in child processes of this program, one per
// repetition, timed by the parent from the start of the process to its exit
// right after the first paint of the window. Both children load the same
// libraries; they differ only in what they build before showing a window.

namespace {
constexpr int startUpCompanies = 1000;

// Ends the process as soon as the window has painted once: what follows
// (the event loop's idle time, the teardown) is no part of a start-up.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void failAfter(int seconds)
{
    QTimer::singleShot(seconds * 1000, [] {
        std::fprintf(stderr, "no paint\n");
        std::_Exit(3);
    });
}

// What main() does before it shows the manager window.
void prepareApplication(QTranslator &translator)
{
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (translator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    // Scripted dialogs: a box shown by mistake must not wait for a click.
    installScriptedPlatform();
}

QString folderArgument(int argc, char *argv[])
{
    if (argc < 3)
        qFatal("missing folder");
    return QString::fromLocal8Bit(argv[2]);
}

long residentPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
} // namespace

int startUpChild(int argc, char *argv[])
{
    const QString dir = folderArgument(argc, argv);
    Application app(argc, argv);
    QTranslator translator;
    prepareApplication(translator);
    const InstanceLock lock(dir);
    Windows windows(dir + QStringLiteral("korvane"));
    TForm1 &form1 = windows.manager();
    FirstPaint watch;
    form1.installEventFilter(&watch);
    failAfter(60);
    form1.showMaximized();
    return Application::exec();
}

// "--bare captioned" adds one label and one group box with a caption, the
// least a start-up must show: the first text drawn sets up the fonts, and the
// style's group box frame is a picture whose reading loads every
// picture-format plugin.
int bareChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    if (argc >= 3 && qstrcmp(argv[2], "captioned") == 0) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Korvane"), &window));
        layout->addWidget(new QGroupBox(QStringLiteral("Entreprises"), &window));
    }
    FirstPaint watch;
    window.installEventFilter(&watch);
    failAfter(60);
    window.showMaximized();
    return QApplication::exec();
}

int memoryChild(int argc, char *argv[])
{
    const QString dir = folderArgument(argc, argv);
    const QString company = QString::fromUtf8(argc > 3 ? argv[3] : "");
    Application app(argc, argv);
    QTranslator translator;
    prepareApplication(translator);
    const InstanceLock lock(dir);
    Windows windows(dir + QStringLiteral("korvane"));
    TForm1 &form1 = windows.manager();
    form1.showMaximized();
    settle();
    if (!form1.ComboBox1->selectFirstEqual(company))
        qFatal("no company %s", qPrintable(company));
    form1.Button2->click();
    settle();
    TForm2 &form2 = windows.workspace();
    // The user goes through the tabs that show the company's lists and lines.
    for (QWidget *tab : { child<QWidget>(form2, "TabSheet2"), child<QWidget>(form2, "TabSheet3"),
             child<QWidget>(form2, "TabSheet6"), child<QWidget>(form2, "TabSheet1") }) {
        child<QTabWidget>(form2, "PageControl1")->setCurrentWidget(tab);
        settle();
    }
    std::printf("%ld\n", residentPeakKb());
    std::fflush(stdout);
    std::_Exit(0);
}

void benchStartUp(Report &report, const QString &scratch)
{
    const QString dir = scratch + QStringLiteral("start-up/");
    QDir().mkpath(dir);
    generateCompanies(dir, startUpCompanies);
    const QString self = QCoreApplication::applicationFilePath();

    const Medians startUp = interleavedMedians(
        [&] {
            runProgram(self, { QStringLiteral("--start-up"), dir });
        },
        [&] {
            runProgram(self, { QStringLiteral("--bare"), QStringLiteral("captioned") });
        });
    // The floor before: a window with nothing in it, which draws no text.
    const double bare = medianMs([&] { runProgram(self, { QStringLiteral("--bare") }); });
    Figure figure { QStringLiteral("start-up to the filled manager window (1,000 companies)"), startUp.figure,
        startUp.floor, 1.3 };
    figure.note = QStringLiteral("old floor, an empty window: %1 ms, %2x")
                      .arg(bare, 0, 'f', 2)
                      .arg(startUp.figure / bare, 0, 'f', 2);
    report.add(figure);
}

void benchMemory(Report &report, const DataSet &data)
{
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> peaks;
    const double ms = medianMs([&] {
        QByteArray output;
        runProgram(self, { QStringLiteral("--memory"), data.dir, data.largestName }, {}, &output);
        peaks.push_back(output.trimmed().toDouble() / 1024.0);
    });
    peaks.erase(peaks.begin()); // the warm-up
    std::sort(peaks.begin(), peaks.end());
    Figure figure { QStringLiteral("peak memory while the largest company is open"), peaks[peaks.size() / 2],
        -1, 150, QStringLiteral("MB") };
    figure.note = QStringLiteral("VmHWM; start-up and opening took %1 ms").arg(ms, 0, 'f', 0);
    report.add(figure);
}
