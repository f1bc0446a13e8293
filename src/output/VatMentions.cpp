/*
 * Lists the VAT texts printed with a document's totals: its own text, then each distinct legal
 * text of the VAT categories found in its totals.
 */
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
    // This tests the document's original text, not own. So a document without VAT whose text was
    // cleared above still gets no legal texts, and returns an empty list.
    if (document.tva != 1 && !trimmed(document.mode_tva).isEmpty())
        return mentions;
    QStringList legal;
    for (const RateTotal &total : record.totals.rates) {
        const QString text = QString::fromUtf8(vatCategoryOf(total.category).legalText);
        if (!text.isEmpty() && !legal.contains(text))
            legal << text;
    }
    return mentions + legal;
}
