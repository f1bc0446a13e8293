/*
 * Builds the name a document's file takes outside the program from its title, printed number and
 * simplified client name, then fits it to the name limit with its ending.
 */
#include "output/DocumentFileName.h"

#include "domain/DocumentLifecycle.h"
#include "output/AccountantExport.h"

QString documentFileName(const InvoiceRecord &record, const QString &ending)
{
    QString name = documentTitle(record.document) + QLatin1Char(' ') + record.printedNumber().trimmed();
    const QString client = record.client.nom.simplified();
    if (!client.isEmpty())
        name += QStringLiteral(" - ") + client;
    for (QChar &c : name) {
        // Characters are checked across the whole name, title and number included, so a "/" in a
        // printed number also becomes "_".
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return withinNameLimit(name, ending);
}
