/*
 * Turns what the user types for a price, a VAT rate or a unit into the values an article stores,
 * and checks whole articles before they are written. Each parser returns no value and fills
 * *refusal with a French message when the text does not read; articleRefusal applies the same
 * rates and units to a complete article, plus its reference, description and text lengths. The
 * add, modify and import actions run that check inside a Transaction and reach commit only when it
 * passes, so every refusal returns with the transaction left uncommitted.
 */
#include "domain/ArticleActions.h"

#include "domain/Amounts.h"
#include "domain/TextLengths.h"
#include "storage/FrenchOrder.h"
#include "storage/Lines.h"
#include "storage/Text.h"
#include "storage/Transaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
// The rates in the order of vatRates, as refusal messages list them, for example "20 %, 10 %, 5,5
// %, 2,1 %, 0 %".
QString ratesOffered()
{
    QStringList rates;
    for (const int rate : vatRates)
        rates << vatRateText(rate);
    return rates.join(QStringLiteral(", "));
}

// The captions of every known unit in the order of lineUnits, joined for refusal messages.
QString unitsOffered()
{
    QStringList units;
    for (const LineUnit &unit : lineUnits)
        units << QString::fromUtf8(unit.caption);
    return units.join(QStringLiteral(", "));
}

// Matches the stored code exactly, case included, unlike articleUnit, which folds what the user
// typed; null when no unit has that code.
const LineUnit *knownUnit(const QString &code)
{
    const auto found = std::find_if(std::begin(lineUnits), std::end(lineUnits),
        [&code](const LineUnit &unit) { return code == QLatin1String(unit.code); });
    return found == std::end(lineUnits) ? nullptr : found;
}

// A decimal number of at most `decimals` decimals, in units of 10^-decimals;
// none for anything else or beyond 64 bits.
std::optional<qint64> decimalValue(const QString &text, int decimals)
{
    // The integer part needs 1 to 15 digits, so ",5" is refused, and even with its decimals
    // appended the value stays well inside 64 bits; the fraction may be any length here but is
    // refused just below when longer than `decimals`.
    static const QRegularExpression number(QStringLiteral("\\A(-?)([0-9]{1,15})(?:[,.]([0-9]+))?\\z"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || match.capturedLength(3) > decimals)
        return std::nullopt;
    qint64 value = match.captured(2).toLongLong();
    QString fraction = match.captured(3);
    // Pads the fraction on the right to exactly `decimals` digits, then appends them: "2,5" with 2
    // decimals gives "50", and 2 becomes 20 + 5 = 25, then 250.
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    for (int k = 0; k < decimals; ++k)
        value = value * 10 + (fraction.at(k).unicode() - '0');
    // The sign is applied last, so "-0,05" gives -5 and "-0" gives 0.
    return match.capturedLength(1) > 0 ? -value : value;
}
} // namespace

std::optional<qint64> articlePrice(const QString &text, QString *refusal)
{
    // With two decimals the parsed value is already in cents: "12,5" gives 1250.
    const std::optional<qint64> cents = decimalValue(trimmed(text), 2);
    if (!cents) {
        *refusal = QStringLiteral("le prix « %1 » n'est pas un nombre d'au plus deux décimales").arg(text);
        return std::nullopt;
    }
    // The bound is symmetric, ±2147483647 cents, so the lowest qint32 value is refused as well.
    if (*cents > std::numeric_limits<qint32>::max() || *cents < -qint64(std::numeric_limits<qint32>::max())) {
        *refusal = QStringLiteral("le prix « %1 » dépasse %2")
                       .arg(text, euroText(std::numeric_limits<qint32>::max()));
        return std::nullopt;
    }
    return cents;
}

std::optional<int> articleVatRate(const QString &text, QString *refusal)
{
    // A trailing "%", and the blanks before it, are dropped: "5,5 %" reads as "5,5", which is 550.
    QString typed = trimmed(text);
    if (typed.endsWith(QLatin1Char('%')))
        typed = trimmed(typed.chopped(1));
    const std::optional<qint64> rate = decimalValue(typed, 2);
    // A rate that does not parse and one outside vatRates get the same message, quoting the text
    // as it was typed.
    if (!rate || std::find(std::begin(vatRates), std::end(vatRates), *rate) == std::end(vatRates)) {
        *refusal
            = QStringLiteral("le taux de TVA « %1 » n'est pas l'un des taux %2").arg(text, ratesOffered());
        return std::nullopt;
    }
    return int(*rate);
}

std::optional<QString> articleUnit(const QString &text, QString *refusal)
{
    // Code and caption are both compared under frenchSortKey, so the first unit whose code or
    // caption folds to the typed text wins, and its code, not the typed text, is returned.
    const QString key = frenchSortKey(trimmed(text));
    for (const LineUnit &unit : lineUnits) {
        if (key == frenchSortKey(QLatin1String(unit.code))
            || key == frenchSortKey(QString::fromUtf8(unit.caption)))
            return QString::fromLatin1(unit.code);
    }
    *refusal = QStringLiteral("l'unité « %1 » n'est pas l'une des unités %2").arg(text, unitsOffered());
    return std::nullopt;
}

QString unitCaption(const QString &code)
{
    const LineUnit *unit = knownUnit(code);
    // An unknown code is shown as it stands rather than dropped.
    return unit ? QString::fromUtf8(unit->caption) : code;
}

QString articleRefusal(Database &db, const Article &article)
{
    if (article.reference.isEmpty())
        return QStringLiteral("La référence de l'article doit être remplie !");
    // A holder of 0 means no article has the reference; the article itself holding it is accepted,
    // so a modified article keeps its own reference.
    const qint64 holder = articleIdOfReference(db, article.entreprise, article.reference);
    if (holder != 0 && holder != article.id)
        return QStringLiteral("Un article de référence « %1 » existe déjà !").arg(article.reference);
    if (article.description.isEmpty())
        return QStringLiteral("La description de l'article doit être remplie !");
    // Lengths are checked against the article table's fields only after the reference and
    // description are known to be present.
    if (const QString refusal = textLengthRefusal(QStringLiteral("article"),
            { { QStringLiteral("reference"), QStringLiteral("la référence"), article.reference },
                { QStringLiteral("description"), QStringLiteral("la description"), article.description },
                { QStringLiteral("famille"), QStringLiteral("la famille"), article.famille } });
        !refusal.isEmpty())
        return refusal;
    // These last two checks catch values that did not come through articleVatRate or articleUnit,
    // such as a stored article being modified.
    if (std::find(std::begin(vatRates), std::end(vatRates), article.taux_tva) == std::end(vatRates))
        return QStringLiteral("Le taux de TVA %1 n'est pas l'un des taux %2 !")
            .arg(vatRateText(article.taux_tva), ratesOffered());
    if (!knownUnit(article.unite))
        return QStringLiteral("L'unité « %1 » n'est pas l'une des unités %2 !")
            .arg(article.unite, unitsOffered());
    return QString();
}

Outcome addArticle(Database &db, const Article &article)
{
    // The uniqueness check and the insert happen in the same transaction.
    Transaction transaction(db);
    if (const QString refusal = articleRefusal(db, article); !refusal.isEmpty())
        return Outcome::refused(refusal);
    const qint64 id = insertArticle(db, article);
    transaction.commit();
    return Outcome::done(id);
}

Outcome modifyArticle(Database &db, const Article &article)
{
    Transaction transaction(db);
    if (readArticle(db, article.id).id == 0)
        return Outcome::refused(QStringLiteral("Cet article n'existe plus !"));
    Article kept = article;
    // The company always comes from the stored row, whatever the caller passes, so an article
    // cannot move to another company and its reference is checked within the company it belongs
    // to.
    kept.entreprise = readArticle(db, article.id).entreprise;
    if (const QString refusal = articleRefusal(db, kept); !refusal.isEmpty())
        return Outcome::refused(refusal);
    updateArticle(db, kept);
    transaction.commit();
    return Outcome::done(article.id);
}

Outcome removeArticle(Database &db, qint64 id)
{
    // No existence check: removing an id that is already gone is still done.
    Transaction transaction(db);
    deleteArticle(db, id);
    transaction.commit();
    return Outcome::done();
}

Outcome importArticles(Database &db, qint64 entreprise, const QList<Article> &articles)
{
    Transaction transaction(db);
    int added = 0;
    int replaced = 0;
    for (Article article : articles) {
        // The caller's companies are overridden, and the id is taken from the catalogue article of
        // the same reference (0 when none), so articleRefusal treats a known reference as that
        // article's own and the write below replaces it.
        article.entreprise = entreprise;
        article.id = articleIdOfReference(db, entreprise, article.reference);
        if (const QString refusal = articleRefusal(db, article); !refusal.isEmpty())
            return Outcome::refused(refusal + QStringLiteral("\r\nAucun article n'a été importé."));
        if (article.id != 0) {
            updateArticle(db, article);
            ++replaced;
        } else {
            insertArticle(db, article);
            ++added;
        }
    }
    transaction.commit();
    // No single id fits an import, so it is done with 0 and a report of the two counts.
    return Outcome::done(
        0, QStringLiteral("%1 article(s) ajouté(s), %2 article(s) remplacé(s).").arg(added).arg(replaced));
}
