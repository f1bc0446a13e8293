/*
 * Converts between the program's QVariant values and SQLite's bound parameters and column values.
 * bindValue picks a bind call from the variant's type and sends any other type as text. readValue
 * maps a value's storage class back to a variant. isSameText compares a stored text with a QString
 * without building a string when the bytes are ASCII. isAscii and textValue serve both reading
 * paths. SQLITE_TRANSIENT makes the engine copy each text or blob, so the temporaries built here
 * may go away right after the bind.
 */
#include "storage/SqliteValues.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {
// Texts go in the database's own encoding, UTF-8: a text bound in UTF-16
// would be converted again on every row it is compared with (a LIKE over the
// whole table). A text with a surrogate, which might be unpaired, goes in
// UTF-16 and is converted by the engine.
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const bool surrogates = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (surrogates)
        return sqlite3_bind_text16(
            statement, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    // The length passed is in bytes, not characters.
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool isAscii(const char *bytes, int size)
{
    int i = 0;
    // Eight bytes at a time: a byte with its high bit set makes the masked word nonzero, as the
    // 0xC3 of a UTF-8 "é" does. memcpy reads the word whatever its alignment.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & 0x8080808080808080ull)
            return false;
    }
    // The zero to seven bytes left over after the whole words.
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

// Read through the engine's UTF-16 form, which decides how bytes that are no
// UTF-8 read; plain ASCII, the common case, is taken as it is.
QString textValue(sqlite3_value *value)
{
    // The length is asked for after the text, so it measures the UTF-8 form just obtained.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    // ASCII bytes stand for the same characters in Latin-1, so this decoding is exact.
    if (bytes && isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    const auto *wide = static_cast<const QChar *>(sqlite3_value_text16(value));
    // The UTF-16 length comes in bytes, so it is halved to count QChars.
    return QString(wide, sqlite3_value_bytes16(value) / qsizetype(sizeof(QChar)));
}
} // namespace

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(value.constData());
        // A null QString binds NULL, while an empty non-null one binds an empty text. Byte arrays
        // below follow the same rule.
        if (text->isNull())
            return sqlite3_bind_null(statement, index);
        return bindText(statement, index, *text);
    }
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        // A bool binds as 0 or 1.
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // UInt goes through int64 because values above INT_MAX do not fit sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default:
        break;
    }
    const QMetaType type = value.metaType();
    // An invalid date or time binds NULL rather than an empty text.
    if ((type == QMetaType::fromType<QDateTime>() && !value.toDateTime().isValid())
        || (type == QMetaType::fromType<QDate>() && !value.toDate().isValid())
        || (type == QMetaType::fromType<QTime>() && !value.toTime().isValid()))
        return sqlite3_bind_null(statement, index);
    QString text;
    // The time texts keep milliseconds, for example "09:05:00.250". A QDate falls through to
    // toString.
    if (type == QMetaType::fromType<QDateTime>())
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    else if (type == QMetaType::fromType<QTime>())
        text = value.toTime().toString(u"hh:mm:ss.zzz");
    else
        text = value.toString();
    return bindText(statement, index, text);
}

QVariant readValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        // A NULL value reads as a null QString variant: it is null, yet of type QString.
        return QVariant(QMetaType::fromType<QString>());
    default:
        // The text storage class.
        return textValue(value);
    }
}

bool isSameText(sqlite3_value *value, const QString &known)
{
    // A value that is not text, even a number whose text would match, never counts as the same
    // text.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (bytes && isAscii(bytes, size))
        return known.size() == size && QLatin1StringView(bytes, size) == QStringView(known);
    return known == textValue(value);
}

QString quotedIdentifier(QString name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
