#include "output/AccountantJournal.h"

#include <algorithm>
#include <iterator>

namespace {
// A text a spreadsheet would take for a formula (OWASP, CSV injection): one
// starting with "=", "+", "-", "@", a tab or a carriage return. The client's
// name is the only text of the journal that users type; the amounts and
// numbers are written by the program as plain numbers ("-150,00", "42"),
// which a spreadsheet must go on reading as numbers, and are never passed
// through here.
bool readAsFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

// A text cell: a would-be formula gets a leading apostrophe, which makes
// the cell text; a cell holding a separator, a quote or a line break is
// quoted.
QString field(const QString &text)
{
    const QString cell = readAsFormula(text) ? QLatin1Char('\'') + text : text;
    if (!cell.contains(QLatin1Char(';')) && !cell.contains(QLatin1Char('"'))
        && !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The base and VAT of every line at that rate, whatever their VAT
// situation: lines reverse charged and lines zero-rated both count at 0 %.
RateTotal rateSum(const DocumentTotals &totals, int rate)
{
    RateTotal sum { rate, 0, 0 };
    for (const RateTotal &entry : totals.rates) {
        if (entry.vatRate == rate) {
            sum.baseCents += entry.baseCents;
            sum.vatCents += entry.vatCents;
        }
    }
    return sum;
}
} // namespace

QByteArray accountantJournal(const std::vector<JournalEntry> &entries)
{
    std::vector<int> rates(std::begin(vatRates), std::end(vatRates));
    // A rate from elsewhere keeps its figures, in a column of its own after
    // the program's rates.
    std::vector<int> others;
    for (const JournalEntry &entry : entries) {
        for (const RateTotal &rate : entry.totals.rates) {
            if (std::find(rates.begin(), rates.end(), rate.vatRate) == rates.end()
                && std::find(others.begin(), others.end(), rate.vatRate) == others.end())
                others.push_back(rate.vatRate);
        }
    }
    std::sort(others.begin(), others.end(), std::greater<int>());
    rates.insert(rates.end(), others.begin(), others.end());

    const auto dateText = [](const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
    QStringList header { QStringLiteral("Date"), QStringLiteral("Numéro"), QStringLiteral("Client"),
        QStringLiteral("Échéance") };
    for (const int rate : rates)
        header << QStringLiteral("Total HT ") + vatRateText(rate);
    for (const int rate : rates)
        header << QStringLiteral("TVA ") + vatRateText(rate);
    header << QStringLiteral("Total TTC") << QStringLiteral("Payé") << QStringLiteral("Date de paiement");

    QString text = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (const JournalEntry &entry : entries) {
        QStringList row { dateText(entry.date), QString::number(entry.number), field(entry.client),
            dateText(entry.dueDate) };
        for (const int rate : rates)
            row << centsText(rateSum(entry.totals, rate).baseCents);
        for (const int rate : rates)
            row << centsText(rateSum(entry.totals, rate).vatCents);
        row << centsText(entry.totals.grossCents) << centsText(entry.paidCents) << dateText(entry.paidOn);
        text += row.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
