/*
 * Checks typed texts against the column lengths of a table and words the first refusal.
 */
#include "domain/TextLengths.h"

#include "storage/StoredText.h"

QString textLengthRefusal(const QString &table, const QList<TypedText> &texts)
{
    for (const TypedText &typed : texts) {
        const int most = maxTextLength(table, typed.column);
        const qsizetype count = characterCount(typed.text);
        // The order of `texts` decides which refusal is shown when several are too long.
        if (count > most)
            return QStringLiteral("Texte trop long : %1 compte %2 caractères, %3 au plus.")
                .arg(typed.caption)
                .arg(count)
                .arg(most);
    }
    return QString();
}
