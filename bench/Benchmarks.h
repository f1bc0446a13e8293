#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class ScriptedPlatform;
class Database;
class TForm1;
class Windows;
class TForm2;
struct sqlite3;

// ---------------------------------------------------------------- measuring

// Every figure runs once untimed, then this many times; the median is kept.
constexpr int repetitions = 5;

// Runs `prepare` (untimed) then `run` (timed), once as a warm-up and then
// `repetitions` times; gives the median in milliseconds.
double medianMs(const std::function<void()> &run, const std::function<void()> &prepare = {});

// A figure and its floor run in turns, so that a change of the machine's
// load during the measure reaches both: each round runs `prepare` (untimed),
// `run` (timed), then `floor` (timed); one round warms up, `rounds` rounds
// count. Gives both medians in milliseconds.
struct Medians {
    double figure;
    double floor;
};
Medians interleavedMedians(const std::function<void()> &run, const std::function<void()> &floor,
    const std::function<void()> &prepare = {}, int rounds = repetitions);

// Lets the event loop handle what a handler posted (layout, paint requests),
// as it does between two clicks.
void settle();

// One line of the result table. A figure without a floor has floorValue < 0;
// its goal is then an upper bound on the value itself.
struct Figure {
    Figure(QString name, double value, double floorValue, double goal, QString unit = QStringLiteral("ms"))
        : name(std::move(name))
        , value(value)
        , floorValue(floorValue)
        , goal(goal)
        , unit(std::move(unit))
    {
    }

    QString name;
    double value = 0;
    double floorValue = -1;
    double goal = 0; // a ratio when there is a floor, else a bound in `unit`
    QString unit;
    QString note; // printed after the value

    bool met() const { return floorValue > 0 ? value / floorValue <= goal : value <= goal; }
};

class Report {
public:
    void add(const Figure &figure);
    void print() const;

private:
    std::vector<Figure> m_figures;
};

// ------------------------------------------------------- SQLite C API floors

using SqlValue = std::variant<qint64, QByteArray>;

// A plain connection of the SQLite C API on a data set's base.db, for the
// floors: every statement is prepared, bound, stepped to its end with each
// column of each row read as text, and finalized, as a bare C program would.
class RawDatabase {
public:
    // A file that is missing is made only when `create` says so.
    explicit RawDatabase(const QString &file, bool create = false);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // Rows read; the texts are discarded.
    int run(const char *sql, const std::vector<SqlValue> &values = {});
    // The first column of the first row, as text (set-up only, never timed).
    QByteArray text(const char *sql, const std::vector<SqlValue> &values = {});
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// --------------------------------------------------------------- data sets

struct DataSet {
    QString dir; // the application folder, with its trailing separator
    QString largestName;
    qint64 largestId = 0;
    // The largest company's first document in name order: an invoice of 200 lines.
    qint64 firstDocument = 0;
    QString firstDocumentName;
};

// 200 companies, 50,000 clients, 300,000 documents, 1,500,000 lines, the
// largest company holding 2,000 clients and 20,000 documents; 2,000 PDF files
// of about 50 KB. Written into dir (which must exist) unless already there.
DataSet generateDataSet(const QString &dir);

// A data set of `count` companies and nothing else.
void generateCompanies(const QString &dir, int count);

// ----------------------------------------------------- application in process

// Both windows on an application folder, with scripted dialogs.
class BenchApp {
public:
    explicit BenchApp(const QString &dir);
    ~BenchApp();

    TForm1 &form1();
    Database &db();
    TForm2 &form2();
    ScriptedPlatform &ui() { return *m_ui; }
    // Opens the named company as "Ouvrir" does.
    void open(const QString &name);

private:
    ScriptedPlatform *m_ui;
    std::unique_ptr<Windows> m_windows;
};

// ------------------------------------------------------------------ figures

// Each adds its lines to the report.
void benchStartUp(Report &report, const QString &scratch);
void benchMemory(Report &report, const DataSet &data);
void benchActivation(Report &report, const DataSet &data, BenchApp &app);
void benchHandlers(Report &report, const DataSet &data, BenchApp &app);
void benchSearch(Report &report, const DataSet &data, BenchApp &app);
void benchLineRebuild(Report &report, const DataSet &data, BenchApp &app);
void benchExport(Report &report, const DataSet &data, BenchApp &app, const QString &scratch);
void benchImport(Report &report, const DataSet &data, BenchApp &app, const QString &scratch);
void benchPdf(Report &report, const DataSet &data, BenchApp &app, const QString &scratch);
// The data set brought from the previous version of the tables to this one.
void benchMigration(Report &report, const DataSet &data, const QString &scratch);
void benchFollowUp(Report &report, const DataSet &data, BenchApp &app, const QString &scratch);
// On a company of its own, with a catalogue of 20,000 articles.
void benchCompleter(Report &report, const QString &scratch);

// Entry points of the child processes (start-up and memory figures).
int startUpChild(int argc, char *argv[]);
int bareChild(int argc, char *argv[]);
int memoryChild(int argc, char *argv[]);

// Runs a program to its end; its wall time in milliseconds. Fails the whole
// run when the program does not exit with 0. The output is given in *output.
double runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder = {},
    QByteArray *output = nullptr);
