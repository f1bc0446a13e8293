#pragma once

#include <QString>
#include <QStringList>

// The failed assertions of one SVRL report (what a Schematron rule set run
// in Saxon writes), each as "id: text"; a missing or unreadable report is
// one failure too.
QStringList failedAssertions(const QString &reportPath);
