/*
 * Checks French registration numbers (SIREN, SIRET, VAT number) and bank identifiers (IBAN, BIC)
 * as the user types them. Each check first compacts the text and returns empty for an empty field.
 * It then tests length and character classes before any key, so a key is only computed on text of
 * the right shape. The helpers expect compacted text: letters are tested as capitals only.
 */
#include "domain/Identifiers.h"

namespace {
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isAsciiLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isAsciiAlphanumeric(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool luhnValid(const QString &digits)
{
    int sum = 0;
    bool twice = false;
    // Luhn from the right: every second digit is doubled, and 9 is taken off a result above 9. For
    // "18", 8 + 2 = 10, a multiple of 10, so it is valid.
    for (qsizetype i = digits.size() - 1; i >= 0; --i, twice = !twice) {
        int d = digits[i].unicode() - '0';
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return sum % 10 == 0;
}

int digitSum(const QString &digits)
{
    int sum = 0;
    for (const QChar c : digits)
        sum += c.unicode() - '0';
    return sum;
}
} // namespace

QString compactIdentifier(const QString &text)
{
    QString compact;
    // All whitespace is dropped and letters are raised to capitals, so lowercase input passes the
    // checks below.
    for (const QChar c : text) {
        if (!c.isSpace())
            compact += c.toUpper();
    }
    return compact;
}

QString sirenProblem(const QString &text)
{
    const QString siren = compactIdentifier(text);
    if (siren.isEmpty())
        return {};
    if (siren.size() != 9 || !allDigits(siren))
        return QStringLiteral("Le SIREN doit compter 9 chiffres.");
    if (!luhnValid(siren))
        return QStringLiteral("Le SIREN %1 n'est pas valable : sa clé de contrôle est fausse.").arg(siren);
    return {};
}

QString siretProblem(const QString &text)
{
    const QString siret = compactIdentifier(text);
    if (siret.isEmpty())
        return {};
    if (siret.size() != 14 || !allDigits(siret))
        return QStringLiteral("Le SIRET doit compter 14 chiffres.");
    // A SIRET beginning with this SIREN is checked by its digit sum modulo 5 instead of by Luhn.
    const bool laPoste = siret.startsWith(QLatin1String("356000000"));
    if (laPoste ? digitSum(siret) % 5 != 0 : !luhnValid(siret))
        return QStringLiteral("Le SIRET %1 n'est pas valable : sa clé de contrôle est fausse.").arg(siret);
    return {};
}

QString vatNumberProblem(const QString &text)
{
    const QString number = compactIdentifier(text);
    if (number.isEmpty())
        return {};
    const QString format
        = QStringLiteral("Le numéro de TVA intracommunautaire doit s'écrire FR, deux caractères "
                         "de clé puis les 9 chiffres du SIREN (FR 12 345678901).");
    if (number.size() != 13 || !number.startsWith(QLatin1String("FR")))
        return format;
    const QString key = number.mid(2, 2);
    const QString siren = number.mid(4);
    if (!allDigits(siren) || !isAsciiAlphanumeric(key[0]) || !isAsciiAlphanumeric(key[1]))
        return format;
    // For SIREN 123456789: 123456789 mod 97 = 39, 12 + 3 × 39 = 129, and 129 mod 97 = 32, so the
    // key must be 32. A key holding a letter passes unchecked.
    if (allDigits(key) && key.toInt() != (12 + 3 * (siren.toLongLong() % 97)) % 97)
        return QStringLiteral("Le numéro de TVA %1 n'est pas valable : sa clé ne correspond pas au SIREN.")
            .arg(number);
    return {};
}

QString ibanProblem(const QString &text)
{
    const QString iban = compactIdentifier(text);
    if (iban.isEmpty())
        return {};
    const QString format
        = QStringLiteral("L'IBAN doit commencer par les deux lettres du pays et deux chiffres de "
                         "contrôle, suivis du numéro de compte (27 caractères pour la France).");
    if (iban.size() < 15 || iban.size() > 34 || !isAsciiLetter(iban[0]) || !isAsciiLetter(iban[1])
        || !allDigits(iban.mid(2, 2)))
        return format;
    for (const QChar c : iban) {
        if (!isAsciiAlphanumeric(c))
            return format;
    }
    // A French IBAN must have exactly 27 characters; other countries only need to fall in the
    // range 15 to 34.
    if (iban.startsWith(QLatin1String("FR")) && iban.size() != 27)
        return format;
    // Check digits moved to the end, letters read as 10 to 35, the whole
    // number taken modulo 97 a digit at a time.
    const QString rotated = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar c : rotated) {
        const int value = isAsciiLetter(c) ? c.unicode() - 'A' + 10 : c.unicode() - '0';
        // A letter stands for two digits, hence ×100. The remainder stays below 97, so remainder ×
        // 100 + 35 never exceeds 9735 and fits an int.
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    if (remainder != 1)
        return QStringLiteral("L'IBAN %1 n'est pas valable : ses chiffres de contrôle sont faux.").arg(iban);
    return {};
}

QString bicProblem(const QString &text)
{
    const QString bic = compactIdentifier(text);
    if (bic.isEmpty())
        return {};
    bool valid = bic.size() == 8 || bic.size() == 11;
    // The first six characters (bank and country) must be letters, the rest letters or digits.
    for (qsizetype i = 0; valid && i < bic.size(); ++i)
        valid = i < 6 ? isAsciiLetter(bic[i]) : isAsciiAlphanumeric(bic[i]);
    if (!valid)
        return QStringLiteral("Le BIC doit compter 8 ou 11 lettres et chiffres (BNPAFRPP ou BNPAFRPPXXX).");
    return {};
}
