#include "output/DocumentFileName.h"

#include "output/AccountantExport.h"

QString documentFileName(const InvoiceRecord &record, const QString &ending)
{
    const QString type = record.document.est_devis == 1 ? QStringLiteral("Devis") : QStringLiteral("Facture");
    QString name = type + QLatin1Char(' ') + displayNumber(record).trimmed();
    const QString client = record.client.nom.simplified();
    if (!client.isEmpty())
        name += QStringLiteral(" - ") + client;
    for (QChar &c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return withinNameLimit(name, ending);
}
