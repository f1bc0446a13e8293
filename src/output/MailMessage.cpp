#include "output/MailMessage.h"

#include <QByteArrayList>
#include <QUuid>

namespace {
const QByteArray crlf = QByteArrayLiteral("\r\n");
// Where a header goes on: the next line starts with a space.
const QByteArray fold = QByteArrayLiteral("\r\n ");

// At most 39 bytes of text per encoded word: 52 base64 characters and the 12
// of "=?UTF-8?B?" and "?=", so that "Subject: " and a word stay within 78.
constexpr int wordBytes = 39;
// At most 50 characters of a file name per RFC 2231 section, so that the
// first, with its " filename*0*=UTF-8''", stays within 78.
constexpr int sectionChars = 50;
// Base64 lines of the parts' bodies.
constexpr int base64Line = 76;

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// The text's characters, each as its UTF-8 bytes: a surrogate pair is one.
QByteArrayList utf8Characters(const QString &text)
{
    QByteArrayList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters << text.mid(i, length).toUtf8();
        i += length - 1;
    }
    return characters;
}

// The text as one or more RFC 2047 encoded words, separated by folds. A word
// never splits a character, so that each decodes alone.
QByteArray encodedWords(const QString &text)
{
    QByteArrayList words;
    QByteArray word;
    for (const QByteArray &bytes : utf8Characters(text)) {
        if (word.size() + bytes.size() > wordBytes) {
            words << word;
            word.clear();
        }
        word += bytes;
    }
    if (!word.isEmpty() || words.isEmpty())
        words << word;
    for (QByteArray &w : words)
        w = "=?UTF-8?B?" + w.toBase64() + "?=";
    return words.join(fold);
}

// A text header's value: plain when it is short printable ASCII that no
// reader could take for an encoded word, encoded words otherwise.
QByteArray headerText(const QString &text)
{
    if (isPlainAscii(text) && text.size() <= 60 && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    return encodedWords(text);
}

// "Name <address>", the name quoted or encoded, or the address alone.
QByteArray mailbox(const QString &name, const QString &address)
{
    const QString trimmed = name.simplified();
    if (trimmed.isEmpty())
        return address.toLatin1();
    QByteArray phrase;
    if (isPlainAscii(trimmed) && trimmed.size() <= 60 && !trimmed.contains(QLatin1Char('"'))
        && !trimmed.contains(QLatin1Char('\\')) && !trimmed.contains(QLatin1String("=?")))
        phrase = '"' + trimmed.toLatin1() + '"';
    else
        phrase = encodedWords(trimmed);
    return phrase + fold + '<' + address.toLatin1() + '>';
}

// The characters RFC 2231 lets stand as they are in a parameter's value.
bool isAttributeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayLiteral("!#$&+-.^_`|~").contains(c);
}

// The file name as RFC 2231 sections "filename*0*=UTF-8''...; filename*1*=...",
// each on its own line, none splitting a character: readers that decode each
// section alone read it all the same.
QByteArray extendedFileName(const QString &fileName)
{
    QByteArrayList sections;
    QByteArray section;
    for (const QByteArray &character : utf8Characters(fileName)) {
        QByteArray piece;
        for (const char c : character)
            piece += isAttributeChar(c) ? QByteArray(1, c) : '%' + QByteArray(1, c).toHex().toUpper();
        if (section.size() + piece.size() > sectionChars) {
            sections << section;
            section.clear();
        }
        section += piece;
    }
    sections << section;
    QByteArrayList parameters;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        parameters << "filename*" + QByteArray::number(i) + "*=" + (i == 0 ? "UTF-8''" : "") + sections.at(i);
    }
    return parameters.join(';' + fold);
}

// A short printable name without quotes or backslashes goes as it is.
bool isPlainFileName(const QString &fileName)
{
    return isPlainAscii(fileName) && fileName.size() <= 60 && !fileName.contains(QLatin1Char('"'))
        && !fileName.contains(QLatin1Char('\\'));
}

QByteArray base64Lines(const QByteArray &content)
{
    const QByteArray encoded = content.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += base64Line)
        lines += encoded.mid(at, base64Line) + crlf;
    return lines;
}

// The text with every line ended by CRLF, whatever it was typed with.
QString withCrlf(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines;
}

// The attachment's part, headers and body, without its boundary line.
QByteArray attachmentPart(const MailAttachment &attachment)
{
    QByteArray disposition = "Content-Disposition: attachment;" + fold;
    QByteArray typeName;
    if (isPlainFileName(attachment.fileName)) {
        disposition += "filename=\"" + attachment.fileName.toLatin1() + '"';
        typeName = '"' + attachment.fileName.toLatin1() + '"';
    } else {
        disposition += extendedFileName(attachment.fileName);
        // Readers that know only the older form find the name here.
        typeName = '"' + encodedWords(attachment.fileName) + '"';
    }
    return "Content-Type: " + attachment.mimeType + ';' + fold + "name=" + typeName + crlf
        + "Content-Transfer-Encoding: base64" + crlf + disposition + crlf + crlf
        + base64Lines(attachment.content);
}
} // namespace

bool isMailAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) != -1)
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return false;
    }
    return true;
}

QByteArray newMessageId(const QString &fromAddress)
{
    const QString domain = fromAddress.section(QLatin1Char('@'), 1);
    return '<' + QUuid::createUuid().toByteArray(QUuid::Id128) + '@'
        + (domain.isEmpty() ? QByteArrayLiteral("korvane.invalid") : domain.toLatin1()) + '>';
}

QByteArray composeMail(const MailMessage &message, const QDateTime &date, const QByteArray &messageId)
{
    // A boundary of "=_" and hexadecimal digits: no base64 line holds "_".
    const QByteArray boundary = "=_korvane_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray mail;
    mail += "From: " + mailbox(message.fromName, message.fromAddress) + crlf;
    mail += "To: " + mailbox(message.toName, message.toAddress) + crlf;
    mail += "Subject: " + headerText(message.subject) + crlf;
    mail += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + crlf;
    mail += "Message-ID: " + messageId + crlf;
    mail += "MIME-Version: 1.0" + crlf;
    mail += "Content-Type: multipart/mixed;" + fold + "boundary=\"" + boundary + '"' + crlf;
    mail += crlf;
    mail += "--" + boundary + crlf;
    mail += "Content-Type: text/plain; charset=UTF-8" + crlf;
    mail += "Content-Transfer-Encoding: base64" + crlf + crlf;
    mail += base64Lines(withCrlf(message.body).toUtf8());
    if (!message.attachment.fileName.isEmpty())
        mail += "--" + boundary + crlf + attachmentPart(message.attachment);
    mail += "--" + boundary + "--" + crlf;
    return mail;
}
