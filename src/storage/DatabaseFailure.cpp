/*
 * Turns a failed statement's SQLite result code into the text shown to the user. Four primary
 * codes get a French explanation placed before the engine's own text. Any other code gives the
 * engine's text unchanged.
 */
#include "storage/DatabaseFailure.h"

namespace {
// SQLite's primary result codes, as the low byte of any result code.
constexpr int readOnly = 8; // SQLITE_READONLY
constexpr int ioError = 10; // SQLITE_IOERR
constexpr int full = 13; // SQLITE_FULL
constexpr int cantOpen = 14; // SQLITE_CANTOPEN
} // namespace

QString databaseFailureText(int resultCode, const QString &engineText)
{
    QString meaning;
    // Masking with 0xff turns an extended code into its primary one: for example 3 × 256 + 10 =
    // 778 masks to 10 and takes the disk-access case, as plain 10 does.
    switch (resultCode & 0xff) {
    case readOnly:
        meaning = QStringLiteral(
            "La base de données n'a pas pu être modifiée : le fichier base.db ou son dossier "
            "est en lecture seule");
        break;
    case full:
        meaning = QStringLiteral("La base de données n'a pas pu être modifiée : le disque est plein");
        break;
    case ioError:
        meaning
            = QStringLiteral("La base de données n'a pas pu être lue ou modifiée : erreur d'accès au disque, "
                             "qui est peut-être plein");
        break;
    case cantOpen:
        meaning = QStringLiteral(
            "La base de données n'a pas pu être ouverte ou modifiée : le fichier base.db ou son "
            "dossier n'est pas accessible en écriture");
        break;
    default:
        return engineText;
    }
    // For the four known codes the result reads "<meaning> (<engineText>)", so the engine's
    // wording is still there for diagnosis.
    return QStringLiteral("%1 (%2)").arg(meaning, engineText);
}
