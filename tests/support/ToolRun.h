#pragma once

#include <QString>
#include <QStringList>

// A command-line tool run to its end, as the tests use them to read back
// what the program wrote (qpdf, pdfdetach, pdftotext...).
struct ToolRun {
    int exitCode = -1;
    // Standard output and error together; why it did not run when it did not.
    QString output;
};

// Runs the program for at most two minutes; a program that cannot start,
// does not end in time or crashes gives exit code -1.
ToolRun runTool(const QString &program, const QStringList &arguments);
