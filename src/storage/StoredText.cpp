/*
 * Keeps stored texts cleaned both in C++ (storedText) and inside SQL, through a two-argument
 * function that registerTextCleaning adds to a connection. That function must be registered before
 * any expression from cleanedColumnSql runs. Each column's line rule and length limit come from
 * one fixed set of multi-line columns. cleanStoredTexts and checkTextLengths walk every user table
 * and each column declared TEXT. The first rewrites only rows whose cleaned value differs. The
 * second stops at the first text longer than its column allows.
 */
#include "storage/StoredText.h"

#include "storage/Bounds.h"
#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/SqliteValues.h"

#include <sqlite3.h>

#include <QSet>

#include <cstring>
#include <utility>

namespace {
// The registration and every expression that cleanedColumnSql writes share this one name, so the
// two cannot disagree.
const char *const functionName = "texte_propre";

// The columns of several lines, as the tables name them.
const QSet<std::pair<QString, QString>> &multipleLineColumns()
{
    // Built once, on the first call. Pairs are compared exactly, case included, so a table or
    // column spelled differently is treated as holding one line.
    static const QSet<std::pair<QString, QString>> columns {
        { QStringLiteral("entreprise"), QStringLiteral("adresse") },
        { QStringLiteral("client"), QStringLiteral("adresse") },
        { QStringLiteral("client"), QStringLiteral("adresse_livraison") },
        { QStringLiteral("facture_devis"), QStringLiteral("infos_complementaires") },
        { QStringLiteral("ligne_facture_devis"), QStringLiteral("reference") },
        { QStringLiteral("ligne_facture_devis"), QStringLiteral("description") },
        // Copied into a line's description.
        { QStringLiteral("article"), QStringLiteral("description") },
    };
    return columns;
}

// Whether the `count` bytes after the one at `at` are there and are
// continuation bytes.
bool continuations(const unsigned char *bytes, int at, int count, int size)
{
    // at + count must still be below size: a two-byte lead at the last byte (at = size - 1, count
    // 1) fails here instead of reading past the end.
    if (at + count >= size)
        return false;
    for (int k = 1; k <= count; ++k) {
        // A continuation byte has the form 10xxxxxx, which the mask 0xC0 isolates.
        if ((bytes[at + k] & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// Whether UTF-8 bytes are well formed and hold only characters that
// cleaning keeps, told from the bytes alone for the characters of French
// texts and many more (printable ASCII, U+00A0 to U+07FF, U+1000 to U+CFFF
// and U+E000 to U+EFFF, which hold neither controls, surrogates nor
// non-characters). Anything else says no and is looked at as a decoded
// text: most texts are never decoded.
bool keptAsTheyAre(const unsigned char *bytes, int size, TextLines lines)
{
    for (int at = 0; at < size;) {
        const unsigned char c = bytes[at];
        if (c < 0x80) {
            const bool lineCharacter = c == '\t' || c == '\n' || c == '\r';
            if ((c < 0x20 && !(lineCharacter && lines == TextLines::Multiple)) || c == 0x7F)
                return false;
            ++at;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // U+0080 to U+009F are control characters.
            if (!continuations(bytes, at, 1, size) || (c == 0xC2 && bytes[at + 1] < 0xA0))
                return false;
            at += 2;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE) {
            // The leads 0xE1 to 0xEC and 0xEE can make no overlong form, surrogate or
            // non-character, whatever their continuations. 0xE0, 0xED, 0xEF and the four-byte
            // leads go to the decoded path.
            if (!continuations(bytes, at, 2, size))
                return false;
            at += 3;
        } else {
            // Any other lead, a stray continuation byte included, sends the text to the decoded
            // path.
            return false;
        }
    }
    return true;
}

// texte_propre(value, several lines): the value as a column keeps it. A
// text that needs nothing is handed back as the very same value; a text
// whose bytes are not valid UTF-8 comes back as Qt reads it, every invalid
// sequence made U+FFFD.
void cleanTextFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    // Numbers, blobs and NULL pass through untouched, so cleanedColumnSql may wrap any column.
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    // This is the 1 or 0 that cleanedColumnSql writes for a column of several lines or of one.
    const TextLines lines = sqlite3_value_int(arguments[1]) != 0 ? TextLines::Multiple : TextLines::Single;
    const unsigned char *bytes = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    // The argument itself is handed back, so the value stays identical and the IS NOT test of
    // cleanStoredTexts finds nothing changed.
    if (!bytes || keptAsTheyAre(bytes, size, lines)) {
        sqlite3_result_value(context, value);
        return;
    }
    const QByteArray cleaned
        = cleanText(QString::fromUtf8(reinterpret_cast<const char *>(bytes), size), lines).toUtf8();
    // Decoding can still change nothing: a character from U+0800 to U+0FFF leaves the fast check
    // through its 0xE0 lead, yet it is kept. SQLITE_TRANSIENT makes the engine copy the bytes,
    // since cleaned is destroyed on return.
    if (cleaned.size() == size && std::memcmp(cleaned.constData(), bytes, size_t(size)) == 0)
        sqlite3_result_value(context, value);
    else
        sqlite3_result_text(context, cleaned.constData(), int(cleaned.size()), SQLITE_TRANSIENT);
}
} // namespace

TextLines linesOf(const QString &table, const QString &column)
{
    return multipleLineColumns().contains({ table, column }) ? TextLines::Multiple : TextLines::Single;
}

int maxTextLength(const QString &table, const QString &column)
{
    return linesOf(table, column) == TextLines::Multiple ? maxMultiLineTextLength : maxLineTextLength;
}

qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    // Counts UTF-16 units but skips a low surrogate that follows a high one, so a pair counts
    // once. "a" followed by U+1F600 is three units and gives 2.
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!(text.at(at).isLowSurrogate() && at > 0 && text.at(at - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

void checkTextLengths(Database &db)
{
    // Every table except the engine's own, whose names begin with the seven characters sqlite_.
    const QStringList tables = db.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T AND "
                                                       "substr(name, 1, 7) <> :I ORDER BY name"),
        { QStringLiteral("table"), QStringLiteral("sqlite_") });
    for (const QString &table : tables) {
        const QString from = quotedIdentifier(table);
        const QStringList columns = textColumnsOf(db, table);
        // One pass over a table whose texts all fit, the most common case.
        QStringList conditions;
        QVariantList limits;
        for (const QString &column : columns) {
            // Each column gets its own parameter, :M0, :M1 and so on, bound in the order of
            // limits.
            conditions.append(
                QStringLiteral("length(%1) > :M%2").arg(quotedIdentifier(column)).arg(conditions.size()));
            limits.append(maxTextLength(table, column));
        }
        // LIMIT 1 stops the scan at the first offending row, so the count is 0 or 1. A table
        // without TEXT columns is skipped.
        if (conditions.isEmpty()
            || db.scalarInt(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT 1)")
                                .arg(from, conditions.join(QStringLiteral(" OR "))),
                   limits)
                == 0)
            continue;
        // Columns are checked in declaration order, and the first row by rowid that is over the
        // limit is reported.
        for (const QString &column : columns) {
            const int most = maxTextLength(table, column);
            ResultSet tooLong
                = db.select(QStringLiteral("SELECT rowid AS position, length(%1) AS size FROM %2 WHERE "
                                           "length(%1) > :M ORDER BY rowid LIMIT 1")
                                .arg(quotedIdentifier(column), from),
                    { most });
            if (!tooLong.next())
                continue;
            // The position counts the rows up to that rowid: with rowids 3, 7 and 12 and the fault
            // at 7, row 2 is reported.
            const qint64 row
                = db.scalarId(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid <= :R").arg(from),
                    { tooLong.id(QStringLiteral("position")) });
            throw DatabaseError(
                QStringLiteral("texte trop long, table %1, ligne %2 : la colonne %3 compte %4 "
                               "caractères, quand le champ en admet %5 au plus")
                    .arg(table)
                    .arg(row)
                    .arg(column)
                    .arg(tooLong.id(QStringLiteral("size")))
                    .arg(most));
        }
    }
}

QString storedText(const QString &table, const QString &column, const QString &text)
{
    return cleanText(text, linesOf(table, column));
}

QStringList textColumnsOf(Database &db, const QString &table, const QString &schema)
{
    QStringList columns;
    ResultSet rows = db.select(
        QStringLiteral("SELECT name, type FROM pragma_table_info(:T, :S) ORDER BY cid"), { table, schema });
    while (rows.next()) {
        // Only a type declared exactly TEXT, in any case, is listed; a VARCHAR column or one
        // without a type is not.
        if (rows.text(QStringLiteral("type")).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
            columns.append(rows.text(QStringLiteral("name")));
    }
    return columns;
}

QString cleanedColumnSql(const QString &table, const QString &column, const QString &quotedColumn)
{
    // For client's adresse, with quotedColumn Q, this gives texte_propre(Q, 1).
    return QStringLiteral("%1(%2, %3)")
        .arg(QLatin1String(functionName), quotedColumn)
        .arg(linesOf(table, column) == TextLines::Multiple ? 1 : 0);
}

void registerTextCleaning(sqlite3 *handle)
{
    // SQLITE_DETERMINISTIC tells the engine that the same arguments always give the same result.
    sqlite3_create_function_v2(handle, functionName, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        cleanTextFunction, nullptr, nullptr, nullptr);
}

void cleanStoredTexts(Database &db)
{
    const QStringList tables = db.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T AND "
                                                       "substr(name, 1, 7) <> :I ORDER BY name"),
        { QStringLiteral("table"), QStringLiteral("sqlite_") });
    for (const QString &table : tables) {
        QStringList assignments;
        QStringList changed;
        for (const QString &column : textColumnsOf(db, table)) {
            const QString cleaned = cleanedColumnSql(table, column, quotedIdentifier(column));
            assignments << quotedIdentifier(column) + QStringLiteral(" = ") + cleaned;
            // SET and WHERE use the same expression, so a row is written only when some column's
            // cleaned value IS NOT its stored one. NULL IS NOT NULL is false.
            changed << quotedIdentifier(column) + QStringLiteral(" IS NOT ") + cleaned;
        }
        if (assignments.isEmpty())
            continue;
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(quotedIdentifier(table), assignments.join(QStringLiteral(", ")),
                        changed.join(QStringLiteral(" OR "))));
    }
}
