/*
 * Builds the accountant's FEC text from documents and payments: each document becomes a sales
 * entry and each payment a bank entry, both held as signed account lines in cents. Each journal is
 * sorted by date and stripped of its zero lines, then lettered, which matches each document's
 * client line against the bank entries that carry the same piece number. Lettering has to come
 * after dropEmptyLines: a payment of zero has by then lost its client line and cannot join a set.
 * Entries are then numbered per journal and merged in date order, every line is written as 18
 * tab-separated fields, and the whole text is encoded in ISO 8859-15.
 */
#include "output/FecJournal.h"

#include <QMap>

#include <algorithm>

// The order here must match the fields list built in fecJournal, since the header and the data
// lines are joined the same way.
const QStringList fecColumns { QStringLiteral("JournalCode"), QStringLiteral("JournalLib"),
    QStringLiteral("EcritureNum"), QStringLiteral("EcritureDate"), QStringLiteral("CompteNum"),
    QStringLiteral("CompteLib"), QStringLiteral("CompAuxNum"), QStringLiteral("CompAuxLib"),
    QStringLiteral("PieceRef"), QStringLiteral("PieceDate"), QStringLiteral("EcritureLib"),
    QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("EcritureLet"),
    QStringLiteral("DateLet"), QStringLiteral("ValidDate"), QStringLiteral("Montantdevise"),
    QStringLiteral("Idevise") };

namespace {
// One line of an entry. The amount is signed: a debit above zero, a credit below.
struct AccountLine {
    QString account;
    QString accountLabel;
    QString auxiliary;
    QString auxiliaryLabel;
    QString label;
    // Cents. fecJournal writes a positive amount in Debit, and the opposite of a negative one in
    // Credit, so a line never has both.
    qint64 amount = 0;
    // Set only by letter(); otherwise empty, which leaves EcritureLet and DateLet blank.
    QString letter;
    QDate letterDate;
    bool client = false; // the client's line, which lettering matches
};

enum class Journal { Sales, Bank };

struct Entry {
    Journal journal;
    QDate date;
    // The document number. Payment entries carry their documentNumber here, and letter() pairs
    // entries by equality of this field.
    QString piece;
    QList<AccountLine> lines;
};

// Rate in hundredths of a percent, with a decimal comma and no trailing zeros: 2000 gives "20 %",
// 550 gives "5,50", trimmed to "5,5 %", and 1000 stays "10 %" because the trimming only runs once
// a comma is present.
QString rateText(int rate)
{
    QString text = QString::number(rate / 100);
    if (rate % 100 != 0)
        text += QLatin1Char(',') + QString::number(rate % 100, 10).rightJustified(2, QLatin1Char('0'));
    while (text.contains(QLatin1Char(',')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text + QStringLiteral(" %");
}

// A label or a name that cannot break the file's columns or lines.
QString field(const QString &text)
{
    // Control characters (tab, CR and LF among them), '|' and U+007F to U+009F become spaces, and
    // simplified() then collapses runs and trims the ends. No field can therefore split a column
    // or a line.
    QString cleaned = text;
    for (QChar &c : cleaned) {
        if (c.unicode() < 0x20 || c == QLatin1Char('|') || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            c = QLatin1Char(' ');
    }
    return cleaned.simplified();
}

// The text in ISO 8859-15: Latin-1 but for the eight places where it puts
// the euro sign and the French and Finnish letters Latin-1 lacks.
QByteArray latin9(const QString &text)
{
    // Each of the eight characters goes to the byte that ISO 8859-15 gives it. The Latin-1
    // characters that used to sit at those eight bytes must not pass through unchanged, so they
    // become '?'. A surrogate pair yields a single '?', because its low half is skipped.
    static const QMap<char16_t, char> moved { { u'€', char(0xa4) }, { u'Š', char(0xa6) },
        { u'š', char(0xa8) }, { u'Ž', char(0xb4) }, { u'ž', char(0xb8) }, { u'Œ', char(0xbc) },
        { u'œ', char(0xbd) }, { u'Ÿ', char(0xbe) } };
    static const QByteArray replaced = QByteArrayLiteral("\xa4\xa6\xa8\xb4\xb8\xbc\xbd\xbe");
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (moved.contains(u))
            bytes += moved.value(u);
        else if (u < 0x100 && !replaced.contains(char(u)))
            bytes += char(u);
        else if (!c.isLowSurrogate())
            bytes += '?';
    }
    return bytes;
}

QString amountText(qint64 cents)
{
    // Only called with non-negative cents: 123456 gives "1234,56" and 5 gives "0,05".
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString dateText(const QDate &date)
{
    // An invalid date, such as a line's unset letterDate, gives an empty field.
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// "A" to "Z", then "AA"...
QString letterCode(int index)
{
    QString code;
    // A bijective base-26 count: index 0 gives n=1 and "A"; index 25 gives "Z"; index 26 gives
    // n=27, so 'A' first, then n=1 and 'A' again, giving "AA".
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        code.prepend(QChar(u'A' + (n - 1) % 26));
    return code;
}

// The document's entry: its lines at each nature and rate, then the
// client's line that balances them.
Entry salesEntry(const LedgerAccounts &accounts, const FecDocument &document)
{
    // An invoice credits revenue and VAT and debits the client; a credit note flips every sign.
    const qint64 sign = document.creditNote ? -1 : 1;
    const QString title = (document.creditNote ? QStringLiteral("Avoir ") : QStringLiteral("Facture "))
        + document.number + QStringLiteral(" - ") + document.clientName;
    // Net amounts are summed per (nature, rate) and VAT per rate alone, so several rows at one
    // rate become one line.
    QMap<std::pair<bool, int>, qint64> revenue;
    QMap<int, qint64> vat;
    for (const FecSaleAmount &amount : document.amounts) {
        revenue[{ amount.goods, amount.rate }] += amount.net;
        vat[amount.rate] += amount.vat;
    }
    Entry entry { Journal::Sales, document.date, document.number, {} };
    // The client line starts at zero and is filled at the end with whatever balances the entry.
    AccountLine client { accounts.clients, QStringLiteral("Clients"), document.clientAccount,
        document.clientAccount.isEmpty() ? QString() : document.clientName, title, 0, {}, {}, true };
    entry.lines << client;
    // Revenue by nature, highest rate first, then VAT by rate.
    for (const bool goods : { false, true }) {
        // QMap keys are sorted ascending, so walking back from end() visits the highest rate
        // first. Keys of the other nature are skipped here and picked up in the other pass.
        for (auto it = revenue.end(); it != revenue.begin();) {
            --it;
            if (it.key().first != goods || it.value() == 0)
                continue;
            entry.lines << AccountLine { goods ? accounts.marchandises : accounts.services,
                goods ? QStringLiteral("Ventes de marchandises") : QStringLiteral("Prestations de services"),
                {}, {}, title + QStringLiteral(" - HT ") + rateText(it.key().second), -sign * it.value(), {},
                {} };
        }
    }
    for (auto it = vat.end(); it != vat.begin();) {
        --it;
        if (it.value() != 0) {
            entry.lines << AccountLine { accounts.tva_collectee, QStringLiteral("TVA collectée"), {}, {},
                title + QStringLiteral(" - TVA ") + rateText(it.key()), -sign * it.value(), {}, {} };
        }
    }
    // Example: an invoice with 10000 net and 2000 VAT at 2000 has lines -10000 and -2000; the
    // balance is -12000, so the client line becomes +12000 and the entry sums to zero.
    qint64 balance = 0;
    for (const AccountLine &line : entry.lines)
        balance += line.amount;
    entry.lines.first().amount = -balance;
    return entry;
}

Entry bankEntry(const LedgerAccounts &accounts, const FecPayment &payment)
{
    // A positive payment debits the bank and credits the client; a negative one, money paid back,
    // reverses both.
    QString title
        = QStringLiteral("Règlement ") + payment.documentNumber + QStringLiteral(" - ") + payment.clientName;
    if (!payment.means.isEmpty())
        title += QStringLiteral(" (") + payment.means + QLatin1Char(')');
    return Entry { Journal::Bank, payment.date, payment.documentNumber,
        { AccountLine { accounts.banque, QStringLiteral("Banque"), {}, {}, title, payment.amount, {}, {} },
            AccountLine { accounts.clients, QStringLiteral("Clients"), payment.clientAccount,
                payment.clientAccount.isEmpty() ? QString() : payment.clientName, title, -payment.amount, {},
                {}, true } } };
}

AccountLine *clientLine(Entry &entry)
{
    for (AccountLine &line : entry.lines) {
        if (line.client)
            return &line;
    }
    return nullptr;
}

// Gives one code to each document that its payments settle, on its client
// line and theirs, dated by the last payment.
void letter(QList<Entry> &sales, QList<Entry> &bank)
{
    // Codes are given in the date order of the sales list and only to documents that end up
    // lettered, so they run A, B, C… without gaps.
    int next = 0;
    for (Entry &document : sales) {
        AccountLine *owed = clientLine(document);
        if (!owed || owed->amount == 0)
            continue;
        // The document's own client line comes first, so a size of 1 below means no payment names
        // this document.
        QList<AccountLine *> settling { owed };
        qint64 balance = owed->amount;
        QDate last;
        for (Entry &payment : bank) {
            AccountLine *paid = clientLine(payment);
            if (payment.piece == document.piece && paid) {
                settling << paid;
                balance += paid->amount;
                last = std::max(last, payment.date);
            }
        }
        // A set is lettered only when the payments bring the client balance to exactly zero.
        // Partial or excess payments leave every line of the set unlettered.
        if (settling.size() == 1 || balance != 0)
            continue;
        const QString code = letterCode(next++);
        for (AccountLine *line : settling) {
            line->letter = code;
            line->letterDate = last;
        }
    }
}

// An entry without its lines of no amount.
void dropEmptyLines(QList<Entry> &entries)
{
    for (Entry &entry : entries)
        entry.lines.removeIf([](const AccountLine &line) { return line.amount == 0; });
}
} // namespace

QByteArray fecJournal(
    const LedgerAccounts &accounts, const QList<FecDocument> &documents, const QList<FecPayment> &payments)
{
    QList<Entry> sales;
    for (const FecDocument &document : documents)
        sales << salesEntry(accounts, document);
    // Stable, so entries of the same date keep the order of the input lists.
    const auto byDate = [](const Entry &a, const Entry &b) { return a.date < b.date; };
    std::stable_sort(sales.begin(), sales.end(), byDate);
    QList<Entry> bank;
    for (const FecPayment &payment : payments)
        bank << bankEntry(accounts, payment);
    std::stable_sort(bank.begin(), bank.end(), byDate);
    dropEmptyLines(sales);
    dropEmptyLines(bank);
    letter(sales, bank);

    // Each journal numbers its entries from 1; the file lists them in date
    // order, the sales of a day before its payments.
    QList<std::pair<int, const Entry *>> numbered;
    // Entries left with no lines after dropEmptyLines take no number and are not written.
    for (const QList<Entry> *journal : { &sales, &bank }) {
        int number = 0;
        for (const Entry &entry : *journal) {
            if (!entry.lines.isEmpty())
                numbered << std::pair { ++number, &entry };
        }
    }
    // The sales entries were appended before the bank ones, so the stable sort keeps a day's sales
    // ahead of that day's payments.
    std::stable_sort(numbered.begin(), numbered.end(),
        [](const auto &a, const auto &b) { return a.second->date < b.second->date; });

    QString text = fecColumns.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const auto &[number, entry] : numbered) {
        const bool isSales = entry->journal == Journal::Sales;
        for (const AccountLine &line : entry->lines) {
            // EcritureDate, PieceDate and ValidDate all take the entry's date. The letter code is
            // not passed through field(), since letterCode only produces capital letters.
            // Montantdevise and Idevise stay empty.
            const QStringList fields { isSales ? QStringLiteral("VE") : QStringLiteral("BQ"),
                isSales ? QStringLiteral("Ventes") : QStringLiteral("Banque"), QString::number(number),
                dateText(entry->date), field(line.account), field(line.accountLabel), field(line.auxiliary),
                field(line.auxiliaryLabel), field(entry->piece), dateText(entry->date), field(line.label),
                amountText(std::max<qint64>(line.amount, 0)), amountText(std::max<qint64>(-line.amount, 0)),
                line.letter, dateText(line.letterDate), dateText(entry->date), QString(), QString() };
            text += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
    }
    return latin9(text);
}

QString fecFileName(const QString &siren, const QDate &closing)
{
    // Spaces are stripped from the SIREN: " 732 829 320 " becomes "732829320". An invalid closing
    // date leaves the date part empty.
    return siren.simplified().remove(QLatin1Char(' ')) + QStringLiteral("FEC") + dateText(closing)
        + QStringLiteral(".txt");
}
