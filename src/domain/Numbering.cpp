/*
 * Keeps each company's counters and turns a document's number into the text its series prints. A
 * document's type picks its series (seriesOf), which picks its counter, its format and the
 * document types whose numbers it shares (seriesTypeMask). nextFreeNumber hands out the next
 * number from that counter, advanceCounter records one used, and setCounters stores new counters
 * and formats. A format mixes plain characters with marks in braces, checked by
 * numberFormatRefusal and expanded by formattedNumber.
 */
#include "domain/Numbering.h"

#include "storage/Conversions.h"
#include "storage/Errors.h"
#include "storage/Transaction.h"

#include <QRegularExpression>

#include <limits>

namespace {
// The longest number an electronic invoice carries.
constexpr int longestNumber = 35;
// The digits of the largest number the fields let through.
constexpr int widestNumber = 7;

// Deposits, and any value outside the switch, use the deposit counter.
int *counterOf(Counters &counters, Series series)
{
    switch (series) {
    case Series::Clients:
        return &counters.dernier_client;
    case Series::Invoices:
        return &counters.derniere_facture;
    case Series::Quotes:
        return &counters.dernier_devis;
    case Series::CreditNotes:
        return &counters.dernier_avoir;
    case Series::Deposits:
        break;
    }
    return &counters.dernier_acompte;
}

// Clients and invoices both get the invoice format; quotes, credit notes and deposits have their
// own.
QString formatOf(const Counters &counters, Series series)
{
    switch (series) {
    case Series::Quotes:
        return counters.format_devis;
    case Series::CreditNotes:
        return counters.format_avoir;
    case Series::Deposits:
        return counters.format_acompte;
    case Series::Clients:
    case Series::Invoices:
        break;
    }
    return counters.format_facture;
}

const QRegularExpression &markPattern()
{
    // Built once and shared. It captures the text between a pair of braces holding no other brace,
    // so a lone '{' stays in the literal part.
    static const QRegularExpression mark(QStringLiteral("\\{([^{}]*)\\}"));
    return mark;
}

bool isNumberMark(const QString &mark)
{
    return !mark.isEmpty() && mark.count(QLatin1Char('N')) == mark.size();
}

QDate dateOf(const QString &stored)
{
    try {
        // An unreadable stored date gives an invalid QDate, whose year and month Qt reports as 0,
        // so the year and month marks print zeros.
        return StringToDate(stored).date();
    } catch (const ConversionError &) {
        return {};
    }
}
} // namespace

int followingNumber(int counter)
{
    return counter < std::numeric_limits<int>::max() ? counter + 1 : counter;
}

Series seriesOf(const Document &document, const Counters &counters)
{
    // Quote is tested first, then credit note. A deposit invoice falls into the invoices' series
    // unless the company gives deposits their own.
    if (document.est_devis == 1)
        return Series::Quotes;
    if (document.type_document == CreditNote)
        return Series::CreditNotes;
    if (document.type_document == DepositInvoice && counters.acomptes_serie_propre == 1)
        return Series::Deposits;
    return Series::Invoices;
}

int seriesTypeMask(Series series, const Counters &counters)
{
    switch (series) {
    case Series::Invoices:
        // Invoices share their numbers with deposit invoices when deposits have no series of their
        // own. Clients and quotes match no document type.
        return documentTypeBit(Ordinary)
            | (counters.acomptes_serie_propre == 1 ? 0 : documentTypeBit(DepositInvoice));
    case Series::CreditNotes:
        return documentTypeBit(CreditNote);
    case Series::Deposits:
        return documentTypeBit(DepositInvoice);
    case Series::Clients:
    case Series::Quotes:
        break;
    }
    return 0;
}

void advanceCounter(Database &db, qint64 entreprise, Series series, int numero, int start)
{
    Transaction transaction(db);
    const bool stored = countersStored(db, entreprise);
    Counters counters = readCounters(db, entreprise);
    counters.entreprise = entreprise;
    // Clients and quotes only move forward: a number not above their counter changes nothing and
    // returns before the commit. The other series take numero even when it is lower.
    const bool onlyGrows = series == Series::Clients || series == Series::Quotes;
    if (onlyGrows && numero <= *counterOf(counters, series))
        return;
    // A company with no counters row yet gets all five counters set to start before the one series
    // takes numero. For example, start 0 and invoice 1 give invoices 1 and 0 everywhere else.
    if (!stored) {
        for (Series each :
            { Series::Clients, Series::Invoices, Series::Quotes, Series::CreditNotes, Series::Deposits })
            *counterOf(counters, each) = start;
    }
    *counterOf(counters, series) = numero;
    if (stored)
        updateCounters(db, counters);
    else
        insertCounters(db, counters);
    transaction.commit();
}

Outcome setCounters(Database &db, const Counters &counters)
{
    // Every format is checked before the transaction opens, so a bad format writes nothing.
    for (Series series : { Series::Invoices, Series::Quotes, Series::CreditNotes, Series::Deposits }) {
        if (const QString refusal = numberFormatRefusal(formatOf(counters, series)); !refusal.isEmpty())
            return Outcome::refused(refusal);
    }
    Transaction transaction(db);
    Counters asked = counters;
    for (Series series : { Series::Invoices, Series::CreditNotes, Series::Deposits }) {
        // Quotes are never issued and are not checked here. The deposit counter is checked only
        // when deposits have their own series.
        if (series == Series::Deposits && counters.acomptes_serie_propre != 1)
            continue;
        const Document last = highestIssuedInvoice(db, counters.entreprise, seriesTypeMask(series, counters));
        // The counter holds the last number used, so it may equal the highest issued number but
        // not go below it. With invoice 42 issued, 42 is accepted and 41 refused.
        if (last.id != 0 && *counterOf(asked, series) < last.numero)
            return Outcome::refused((series == Series::CreditNotes
                    ? QStringLiteral("Le compteur des avoirs ne peut pas descendre sous le dernier avoir "
                                     "émis (n° %1).")
                    : QStringLiteral(
                        "Le compteur ne peut pas descendre sous la dernière facture émise (n° %1)."))
                                        .arg(documentNumberText(last, counters)));
    }
    if (countersStored(db, counters.entreprise))
        updateCounters(db, counters);
    else
        insertCounters(db, counters);
    transaction.commit();
    return Outcome::done();
}

int nextFreeNumber(Database &db, qint64 entreprise, Series series)
{
    Counters counters = readCounters(db, entreprise);
    // Starts one past the series' counter and leaves the choice of the first free number from
    // there to firstFreeInvoiceNumber, given the document types the series covers.
    return firstFreeInvoiceNumber(
        db, entreprise, followingNumber(*counterOf(counters, series)), seriesTypeMask(series, counters));
}

int nextFreeInvoiceNumber(Database &db, qint64 entreprise)
{
    return nextFreeNumber(db, entreprise, Series::Invoices);
}

QString numberFormatRefusal(const QString &format)
{
    // An empty format is allowed: the number then prints plain.
    if (format.isEmpty())
        return QString();
    int numberMarks = 0;
    int widest = 0;
    QString literal = format;
    QRegularExpressionMatchIterator marks = markPattern().globalMatch(format);
    while (marks.hasNext()) {
        const QString mark = marks.next().captured(1);
        if (isNumberMark(mark)) {
            ++numberMarks;
            // A number mark counts as seven characters, the widest number allowed, or its own
            // width if larger. "FA-{AAAA}-{NNNN}" gives 4 + 7, plus 4 literal characters: 15 in
            // all.
            widest += std::max(int(mark.size()), widestNumber);
        } else if (mark == QLatin1String("AAAA")) {
            widest += 4;
        } else if (mark == QLatin1String("AA") || mark == QLatin1String("MM")) {
            widest += 2;
        } else {
            return QStringLiteral("Le format « %1 » contient « {%2} », qui n'est pas un repère connu : "
                                  "{AAAA}, {AA}, {MM} ou {N…}.")
                .arg(format, mark);
        }
    }
    // Marks are checked before the literal text, so an unknown mark is reported first. Stray
    // braces stay in the literal text and are refused there.
    literal.remove(markPattern());
    for (const QChar c : std::as_const(literal)) {
        const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() || c == QLatin1Char('-')
            || c == QLatin1Char('_');
        if (!allowed)
            return QStringLiteral("Le format « %1 » contient « %2 » : seuls les lettres sans accent, les "
                                  "chiffres, « - » et « _ » s'ajoutent aux repères.")
                .arg(format, QString(c));
    }
    if (numberMarks == 0)
        return QStringLiteral("Le format « %1 » doit contenir le numéro : {N}, ou {NNNN} pour quatre "
                              "chiffres au moins (0042).")
            .arg(format);
    if (numberMarks > 1)
        return QStringLiteral("Le format « %1 » ne doit contenir le numéro qu'une fois.").arg(format);
    if (widest + literal.size() > longestNumber)
        return QStringLiteral("Le format « %1 » donnerait des numéros de plus de %2 caractères.")
            .arg(format)
            .arg(longestNumber);
    return QString();
}

QString formattedNumber(const QString &format, int numero, const QDate &date)
{
    if (format.isEmpty())
        return QString::number(numero);
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator marks = markPattern().globalMatch(format);
    while (marks.hasNext()) {
        const QRegularExpressionMatch match = marks.next();
        // Text between marks is copied as it stands; a mark not listed below adds nothing.
        result += format.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString mark = match.captured(1);
        if (isNumberMark(mark))
            result += QStringLiteral("%1").arg(numero, int(mark.size()), 10, QLatin1Char('0'));
        else if (mark == QLatin1String("AAAA"))
            result += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        else if (mark == QLatin1String("AA"))
            result += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        else if (mark == QLatin1String("MM"))
            result += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    }
    return result + format.mid(from);
}

QString documentNumberText(const Document &document, const Counters &counters)
{
    return formattedNumber(
        formatOf(counters, seriesOf(document, counters)), document.numero, dateOf(document.date_));
}

// Reads the counters on each call. readInvoiceRecords, which handles many documents, reads them
// once and uses the other overload.
QString documentNumberText(Database &db, const Document &document)
{
    return documentNumberText(document, readCounters(db, document.entreprise));
}
