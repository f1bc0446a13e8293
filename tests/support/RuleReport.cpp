/*
 * Streams one SVRL report and turns each failed-assert element into one entry. The entry is its
 * id, or its location when it has no id, followed by the text of its text children with whitespace
 * simplified.
 */
#include "RuleReport.h"

#include <QFile>
#include <QXmlStreamReader>

QStringList failedAssertions(const QString &reportPath)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("no report written: %1").arg(reportPath) };
    QStringList failures;
    QXmlStreamReader xml(&file);
    QString current;
    // inFailure keeps text elements outside a failed-assert, such as those of successful reports,
    // out of the list.
    bool inFailure = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("failed-assert")) {
            inFailure = true;
            current = xml.attributes().value(QLatin1String("id")).toString();
            if (current.isEmpty())
                current = xml.attributes().value(QLatin1String("location")).toString();
        } else if (inFailure && xml.isStartElement() && xml.name() == QLatin1String("text")) {
            current += QStringLiteral(": ")
                + xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("failed-assert")) {
            failures << current;
            inFailure = false;
        }
    }
    // A parse error keeps the failures read so far and adds one entry for the error.
    if (xml.hasError())
        failures << QStringLiteral("unreadable report %1: %2").arg(reportPath, xml.errorString());
    return failures;
}
