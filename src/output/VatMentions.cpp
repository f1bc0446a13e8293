#include "output/VatMentions.h"

#include "domain/VatCategories.h"
#include "storage/Text.h"

QStringList vatMentions(const InvoiceRecord &record)
{
    const Document &document = record.document;
    QString own = trimmed(document.mode_tva);
    if (document.tva_debits == 1 && own.contains(QLatin1String("encaissement"), Qt::CaseInsensitive))
        own.clear();
    QStringList mentions;
    if (!own.isEmpty())
        mentions << own;
    QStringList stated;
    for (const RateTotal &total : record.totals.rates) {
        const VatCategory &category = vatCategoryOf(total.category);
        const QString text = QString::fromUtf8(category.legalText);
        if (text.isEmpty() || stated.contains(text))
            continue;
        stated << text;
        if (!own.contains(QString::fromUtf8(category.article), Qt::CaseInsensitive))
            mentions << text;
    }
    return mentions;
}
