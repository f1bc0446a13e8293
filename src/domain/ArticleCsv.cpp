/*
 * Reads and writes a company's catalogue as a semicolon-separated spreadsheet file. readArticleCsv
 * drops a leading byte order mark, decodes UTF-8, splits the text into records with records(),
 * checks the header, then checks each row with the same parsers the article screens use, stopping
 * at the first bad value with a message naming its line and, where it has one, its column.
 * writeArticleCsv writes the form that readArticleCsv reads back: the same header, units by
 * caption, prices as centsText, rates without " %", CRLF line ends. importArticleFile and
 * exportArticleFile join these to files and to importArticles.
 */
#include "domain/ArticleCsv.h"

#include "domain/Amounts.h"
#include "domain/ArticleActions.h"
#include "output/ExportTarget.h"
#include "storage/Errors.h"
#include "storage/FrenchOrder.h"
#include "storage/StoredText.h"
#include "storage/Text.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <optional>
#include <tuple>

namespace {
constexpr char separator = ';';
constexpr char quote = '"';

// The byte order mark a spreadsheet of Windows writes before UTF-8, and
// needs to read a file as UTF-8 rather than in its own code page.
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Positions of the fields in a record, in the order of articleCsvColumns; ColumnCount, 6, is the
// number of fields every row must have.
enum Column { Reference, Description, Unit, Price, Rate, Family, ColumnCount };

// One record of the file: its fields and the line it starts on, from 1.
struct Record {
    QStringList fields;
    // The line the record starts on; a quoted field that spans line breaks pushes the start of the
    // following records further down.
    int line = 0;
};

// Splits the text into records; a quote left open gives none, and *openLine
// then names the line it was opened on.
std::optional<QList<Record>> records(const QString &text, int *openLine)
{
    QList<Record> found;
    Record record;
    QString field;
    int line = 1;
    record.line = 1;
    bool quoted = false;
    int quoteLine = 0;
    bool any = false; // whether the record holds anything yet
    // Adds the last field and keeps the record only when it holds something: a quote seen, more
    // than one field, or a non-empty field. A blank line is dropped, while ";" (two empty fields)
    // or "\"\"" is kept and later refused for its column count.
    const auto endRecord = [&] {
        record.fields << field;
        if (any || record.fields.size() > 1 || !field.isEmpty())
            found << record;
        record = Record();
        field.clear();
        any = false;
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (quoted) {
            if (c == QLatin1Char(quote)) {
                // Inside quotes a doubled quote is one literal quote; a single one closes the
                // quoting.
                if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char(quote)) {
                    field += c;
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes stays in the field but still counts a line, so later
                // error messages name the right line.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char(quote)) {
            quoted = true;
            quoteLine = line;
            any = true;
        } else if (c == QLatin1Char(separator)) {
            record.fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line break; a lone CR or a lone LF ends a record too.
            if (c == QLatin1Char('\r') && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n'))
                ++at;
            endRecord();
            record.line = ++line;
        } else {
            field += c;
        }
    }
    if (quoted) {
        *openLine = quoteLine;
        return std::nullopt;
    }
    // Ends the last record when the text has no final line break; after a final break this adds an
    // empty record, which the rule in endRecord drops.
    endRecord();
    return found;
}

QString refusedAt(int line, const QString &why)
{
    return QStringLiteral("Ligne %1 : %2. Aucun article n'a été importé.").arg(line).arg(why);
}

QString refusedAt(int line, Column column, const QString &why)
{
    return QStringLiteral("Ligne %1, colonne « %2 » : %3. Aucun article n'a été importé.")
        .arg(line)
        .arg(articleCsvColumns().at(column), why);
}

// A field as the file writes it: between quotes when it holds what would
// end it, or blanks a spreadsheet would drop.
QString csvField(const QString &text)
{
    // Also quoted when the text has blanks at either end, which a reader that trims fields, as
    // readArticleCsv does, would otherwise lose.
    const bool quoted = text.contains(QLatin1Char(separator)) || text.contains(QLatin1Char(quote))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text != trimmed(text);
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char(quote), QStringLiteral("\"\""));
    return QLatin1Char(quote) + doubled + QLatin1Char(quote);
}
} // namespace

QStringList articleCsvColumns()
{
    return { QStringLiteral("Référence"), QStringLiteral("Description"), QStringLiteral("Unité"),
        QStringLiteral("Prix HT"), QStringLiteral("Taux de TVA"), QStringLiteral("Famille") };
}

ArticleCsv readArticleCsv(const QByteArray &bytes)
{
    ArticleCsv result;
    // The mark is removed only at the very start of the file.
    const QByteArray body = bytes.startsWith(byteOrderMark) ? bytes.mid(byteOrderMark.size()) : bytes;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    if (decoder.hasError()) {
        // The first line that does not read as UTF-8 on its own.
        int line = 1;
        for (const QByteArray &bytesOfLine : body.split('\n')) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8);
            // Only decoding the bytes tells whether they are UTF-8.
            const QString decoded = lineDecoder(bytesOfLine);
            if (lineDecoder.hasError())
                break;
            ++line;
        }
        result.error = refusedAt(line,
            QStringLiteral("le texte n'est pas en UTF-8 (enregistrez le fichier au format « CSV UTF-8 »)"));
        return result;
    }
    int openLine = 0;
    const std::optional<QList<Record>> read = records(text, &openLine);
    if (!read) {
        result.error = refusedAt(openLine, QStringLiteral("un guillemet ouvert n'est jamais fermé"));
        return result;
    }
    const QStringList columns = articleCsvColumns();
    const QString header = columns.join(QLatin1Char(separator));
    // No records at all: an empty file or one of blank lines only.
    if (read->isEmpty()) {
        result.error = refusedAt(
            1, QStringLiteral("le fichier est vide, il doit commencer par la ligne « %1 »").arg(header));
        return result;
    }
    const Record &first = read->first();
    // The header needs exactly six fields, each compared trimmed and under frenchSortKey, so a
    // header typed without accents or in another case is accepted.
    bool headerFound = first.fields.size() == ColumnCount;
    for (qsizetype k = 0; headerFound && k < ColumnCount; ++k)
        headerFound = frenchSortKey(trimmed(first.fields.at(k))) == frenchSortKey(columns.at(k));
    if (!headerFound) {
        result.error
            = refusedAt(first.line, QStringLiteral("la première ligne doit être « %1 »").arg(header));
        return result;
    }

    QSet<QString> references;
    QList<Article> articles;
    // Starts at 1 to skip the header.
    for (qsizetype r = 1; r < read->size(); ++r) {
        const Record &record = read->at(r);
        if (record.fields.size() != ColumnCount) {
            result.error = refusedAt(record.line,
                QStringLiteral("%1 colonne(s) au lieu de %2")
                    .arg(record.fields.size())
                    .arg(int(ColumnCount)));
            return result;
        }
        // Every field is used trimmed, so blanks around a value never reach the article.
        const auto field = [&record](Column column) { return trimmed(record.fields.at(column)); };
        Article article;
        article.reference = field(Reference);
        article.description = field(Description);
        article.famille = field(Family);
        if (article.reference.isEmpty()) {
            result.error = refusedAt(record.line, Reference, QStringLiteral("la référence est vide"));
            return result;
        }
        // Duplicates are found on the reference as cleanText makes it rather than on the raw
        // field, so two spellings that clean to the same text count as the same reference.
        const QString referenceKey = cleanText(article.reference, TextLines::Single);
        if (references.contains(referenceKey)) {
            result.error = refusedAt(record.line, Reference,
                QStringLiteral("la référence « %1 » figure déjà plus haut dans le fichier")
                    .arg(article.reference));
            return result;
        }
        references.insert(referenceKey);
        if (article.description.isEmpty()) {
            result.error = refusedAt(record.line, Description, QStringLiteral("la description est vide"));
            return result;
        }
        for (const auto &[column, name, caption] : { std::tuple { Reference, "reference", "la référence" },
                 std::tuple { Description, "description", "la description" },
                 std::tuple { Family, "famille", "la famille" } }) {
            // The limits are those of the article table, the ones articleRefusal enforces, so a
            // row that passes here is not refused later for its length.
            const int most = maxTextLength(QStringLiteral("article"), QLatin1String(name));
            const qsizetype count = characterCount(field(column));
            if (count > most) {
                result.error = refusedAt(record.line, column,
                    QStringLiteral("%1 compte %2 caractères, %3 au plus")
                        .arg(QString::fromUtf8(caption))
                        .arg(count)
                        .arg(most));
                return result;
            }
        }
        // Shared by the three parsers; each writes it only when it refuses, and the message is
        // used at once.
        QString refusal;
        const std::optional<QString> unit = articleUnit(field(Unit), &refusal);
        if (!unit) {
            result.error = refusedAt(record.line, Unit, refusal);
            return result;
        }
        const std::optional<qint64> price = articlePrice(field(Price), &refusal);
        if (!price) {
            result.error = refusedAt(record.line, Price, refusal);
            return result;
        }
        const std::optional<int> rate = articleVatRate(field(Rate), &refusal);
        if (!rate) {
            result.error = refusedAt(record.line, Rate, refusal);
            return result;
        }
        // The article is filled only after every field has passed; its id stays at its default,
        // for importArticles to set from the reference.
        article.unite = *unit;
        article.prix_unitaire = *price;
        article.taux_tva = *rate;
        articles << article;
    }
    // Set only after every row has passed, so a refused file gives no articles, as the header
    // promises.
    result.articles = articles;
    return result;
}

QByteArray writeArticleCsv(const QList<Article> &articles)
{
    QStringList lines { articleCsvColumns().join(QLatin1Char(separator)) };
    for (const Article &article : articles) {
        QString rate = vatRateText(article.taux_tva);
        // "5,5 %" is written "5,5", which articleVatRate reads back as 550; prices and rates go
        // unquoted since their text holds no separator, quote or break.
        rate.remove(QStringLiteral(" %"));
        lines << QStringList { csvField(article.reference), csvField(article.description),
            csvField(unitCaption(article.unite)), centsText(article.prix_unitaire), rate,
            csvField(article.famille) }
                     .join(QLatin1Char(separator));
    }
    // The byte order mark comes first, lines are joined and ended by CR LF, the last one included.
    return byteOrderMark + lines.join(QStringLiteral("\r\n")).toUtf8() + QByteArrayLiteral("\r\n");
}

Outcome importArticleFile(Database &db, qint64 entreprise, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::refused(
            QStringLiteral("Le fichier « %1 » n'a pas pu être lu : %2").arg(path, file.errorString()));
    // A read error and a refused file both return before importArticles, so nothing is written for
    // them.
    const ArticleCsv read = readArticleCsv(file.readAll());
    if (!read.error.isEmpty())
        return Outcome::refused(read.error);
    return importArticles(db, entreprise, read.articles);
}

Outcome exportArticleFile(Database &db, const QString &dir, qint64 entreprise, const QString &path)
{
    // The application-folder check is made before QSaveFile opens the path.
    refuseApplicationFile(dir, path);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on a successful commit; a
    // failure at open, write or commit gives the same refusal with the file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeArticleCsv(readArticles(db, entreprise))) < 0
        || !file.commit())
        return Outcome::refused(
            QStringLiteral("Le fichier « %1 » n'a pas pu être écrit : %2").arg(path, file.errorString()));
    return Outcome::done();
}
