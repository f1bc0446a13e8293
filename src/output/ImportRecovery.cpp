#include "output/ImportRecovery.h"

#include "output/FilePaths.h"
#include "output/FolderUtils.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

const QByteArray journalHeader = "korvane-import 1";
const QString forwardWord = QStringLiteral("remplacement");
const QString backwardWord = QStringLiteral("annulation");
// The only names a journal may give: a damaged or hostile journal must not
// make the recovery rename anything else.
const QStringList knownItems
    = QStringList { databaseName } + databaseCompanions + QStringList { pdfFolder, logoFolder };
// What the backup of the data set leaves when it is cut short: the archive
// under its temporary name, and the one libzip writes before renaming it.
const QString backupLeftovers = backupPrefix + QStringLiteral("*.part*");
// Whatever an import may leave in the application folder.
const QString importLeftovers = importPrefix + QLatin1Char('*');

enum class Direction { Forward, Backward };

// An item as the journal records it.
struct JournalItem {
    QString name;
    bool hadOld = false; // the item existed when the swap began
    bool hasNew = false;
};

struct Journal {
    Direction direction = Direction::Forward;
    QList<JournalItem> items;
};

// The three places of one item.
struct Places {
    QString current;
    QString old;
    QString prepared;
};

Places placesOf(const QString &dir, const QString &name)
{
    return { dir + name, dir + importOldPrefix + name, dir + importNewPrefix + name };
}

void renameItem(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::rename(toPath(from), toPath(to), ec);
    if (ec)
        throw FileError(QStringLiteral("Impossible de renommer %1 en %2 : %3")
                            .arg(quoted(from), quoted(to), systemText(ec)));
}

void removeItem(const QString &path)
{
    if (!DelDir(path))
        throw FileError(QStringLiteral("Impossible de supprimer %1").arg(quoted(path)));
}

void syncFolder(const QString &dir)
{
    if (!syncToDisk(dir))
        throw FileError(
            QStringLiteral("Impossible d'écrire sur le disque le contenu du dossier %1").arg(quoted(dir)));
}

// One step of the swap, made so that running it again after an interruption
// at any point carries on where the last run stopped.
void forwardStep(const QString &dir, const JournalItem &item)
{
    const Places at = placesOf(dir, item.name);
    if (item.hasNew && !exists(at.prepared))
        return; // already in place
    if (exists(at.current)) {
        // With the old version already aside, what stands in its place was
        // made after the interruption and is not part of either data set.
        if (exists(at.old))
            removeItem(at.current);
        else
            renameItem(at.current, at.old);
    }
    if (item.hasNew)
        renameItem(at.prepared, at.current);
}

void backwardStep(const QString &dir, const JournalItem &item)
{
    const Places at = placesOf(dir, item.name);
    if (exists(at.old)) {
        if (exists(at.current)) {
            if (item.hasNew && !exists(at.prepared))
                renameItem(at.current, at.prepared);
            else
                removeItem(at.current);
        }
        renameItem(at.old, at.current);
    } else if (!item.hadOld && exists(at.current)) {
        // An item the data set did not have: what stands there came in.
        if (item.hasNew && !exists(at.prepared))
            renameItem(at.current, at.prepared);
        else
            removeItem(at.current);
    }
}

QByteArray journalText(Direction direction, const QList<JournalItem> &items)
{
    QByteArray text = journalHeader + '\n';
    text += "sens " + (direction == Direction::Forward ? forwardWord : backwardWord).toUtf8() + '\n';
    for (const JournalItem &item : items) {
        text += "element " + item.name.toUtf8();
        if (item.hadOld)
            text += " ancien";
        if (item.hasNew)
            text += " nouveau";
        text += '\n';
    }
    text += "fin\n";
    return text;
}

// Writes the journal whole and on disk, then makes its name durable.
void writeJournal(const QString &dir, Direction direction, const QList<JournalItem> &items)
{
    const QString path = dir + importJournalName;
    QSaveFile file(path);
    const QByteArray text = journalText(direction, items);
    const auto failed = [&path](const QString &why) {
        return FileError(
            QStringLiteral("Impossible d'écrire le journal de l'import %1 : %2").arg(quoted(path), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    if (file.write(text) != text.size() || !file.flush())
        throw failed(file.errorString());
    if (!syncToDisk(file))
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        throw failed(file.errorString());
    syncFolder(dir);
}

// The journal, or nothing when it is absent or cannot be made sense of.
std::optional<Journal> readJournal(const QString &dir)
{
    QFile file(dir + importJournalName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    // Header, direction, the final "fin" and the empty text after the last
    // line break.
    if (lines.size() < 4 || lines.first() != journalHeader || lines.at(lines.size() - 2) != "fin"
        || !lines.last().isEmpty())
        return std::nullopt;
    Journal journal;
    const QString direction = QString::fromUtf8(lines.at(1));
    if (direction == QStringLiteral("sens ") + forwardWord)
        journal.direction = Direction::Forward;
    else if (direction == QStringLiteral("sens ") + backwardWord)
        journal.direction = Direction::Backward;
    else
        return std::nullopt;
    for (qsizetype i = 2; i < lines.size() - 2; ++i) {
        const QStringList words = QString::fromUtf8(lines.at(i)).split(QLatin1Char(' '));
        if (words.size() < 2 || words.first() != QLatin1String("element")
            || !knownItems.contains(words.at(1)))
            return std::nullopt;
        JournalItem item { words.at(1) };
        for (const QString &flag : words.mid(2)) {
            if (flag == QLatin1String("ancien"))
                item.hadOld = true;
            else if (flag == QLatin1String("nouveau"))
                item.hasNew = true;
            else
                return std::nullopt;
        }
        journal.items.append(item);
    }
    return journal;
}

void removeJournal(const QString &dir)
{
    const QString path = dir + importJournalName;
    if (!QFile::remove(path) && exists(path))
        throw FileError(
            QStringLiteral("Impossible de supprimer le journal de l'import %1").arg(quoted(path)));
    syncFolder(dir);
}

// The journal is gone: whatever an import left is of no use. Best effort,
// since a later start tries again.
void removeLeftovers(const QString &dir)
{
    const QStringList names
        = QDir(dir).entryList({ importLeftovers }, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name != importJournalName)
            DelDir(dir + name);
    }
    const QDir backups(dir + backupFolder);
    for (const QString &name : backups.entryList({ backupLeftovers }, QDir::Files | QDir::Hidden))
        QFile::remove(backups.filePath(name));
}

// The swap finished: the old items go, then the journal. The journal stays
// while an old item does, so that nothing ever takes an old item left
// behind for one to put back.
void finishForward(const QString &dir, const QList<JournalItem> &items)
{
    syncFolder(dir);
    for (const JournalItem &item : items) {
        const Places at = placesOf(dir, item.name);
        removeItem(at.old);
        removeItem(at.prepared);
    }
    removeJournal(dir);
}

// The swap undone: the journal goes first, so that the prepared items stay
// usable until nothing can roll the swap forward any more.
void finishBackward(const QString &dir, const QList<JournalItem> &items)
{
    syncFolder(dir);
    removeJournal(dir);
    for (const JournalItem &item : items)
        DelDir(placesOf(dir, item.name).prepared);
}

} // namespace

void swapPreparedItems(const QString &dir, const QList<SwapItem> &items)
{
    QList<JournalItem> journal;
    for (const SwapItem &item : items) {
        const bool hadOld = exists(dir + item.name);
        if (hadOld || item.hasNew)
            journal.append({ item.name, hadOld, item.hasNew });
        // Once the journal is written, whatever lies under the old name is
        // taken for the current item set aside: nothing else may be there.
        removeItem(placesOf(dir, item.name).old);
    }
    try {
        writeJournal(dir, Direction::Forward, journal);
    } catch (const FileError &error) {
        // Nothing was moved yet: without its journal the swap never began.
        QFile::remove(dir + importJournalName);
        if (importInterrupted(dir))
            throw FileError(QStringLiteral("%1 ; l'import sera terminé au prochain démarrage de Korvane")
                                .arg(error.message()));
        throw FileError(QStringLiteral("%1 ; rien n'a été importé").arg(error.message()));
    }

    qsizetype done = 0;
    try {
        for (; done < journal.size(); ++done)
            forwardStep(dir, journal.at(done));
    } catch (const FileError &error) {
        try {
            // Should the journal keep saying "remplacement", an interruption
            // from here on finishes the swap at the next start instead.
            try {
                writeJournal(dir, Direction::Backward, journal);
            } catch (const FileError &) {
            }
            for (qsizetype i = done; i >= 0; --i)
                backwardStep(dir, journal.at(i));
            finishBackward(dir, journal);
        } catch (const FileError &undo) {
            throw FileError(
                QStringLiteral("Impossible de remplacer les données par celles de l'archive : %1. "
                               "Le retour aux données actuelles a aussi échoué (%2) ; il sera "
                               "repris au prochain démarrage de Korvane")
                    .arg(error.message(), undo.message()));
        }
        throw FileError(QStringLiteral("Impossible de remplacer les données par celles de l'archive, "
                                       "les données actuelles sont conservées : %1")
                            .arg(error.message()));
    }
    // The new data set is in place. What is left to tidy, should it fail
    // here, is tidied at the next start.
    try {
        finishForward(dir, journal);
    } catch (const FileError &) {
    }
}

bool importInterrupted(const QString &dir)
{
    return exists(dir + importJournalName);
}

void recoverInterruptedImport(const QString &dir)
{
    const bool journalled = importInterrupted(dir);
    const QStringList leftovers
        = QDir(dir).entryList({ importLeftovers }, QDir::AllEntries | QDir::Hidden | QDir::System);
    const bool backupsLeft
        = !QDir(dir + backupFolder).entryList({ backupLeftovers }, QDir::Files | QDir::Hidden).isEmpty();
    if (!journalled && leftovers.isEmpty() && !backupsLeft)
        return;

    try {
        const std::optional<Journal> journal = journalled ? readJournal(dir) : std::nullopt;
        if (journal && journal->direction == Direction::Forward) {
            for (const JournalItem &item : journal->items)
                forwardStep(dir, item);
            finishForward(dir, journal->items);
        } else if (journal) {
            for (auto item = journal->items.crbegin(); item != journal->items.crend(); ++item)
                backwardStep(dir, *item);
            finishBackward(dir, journal->items);
        } else {
            // No journal that can be read: no swap had begun, or every one
            // ended, and what is left is of no use. Only an item of the data
            // set that is missing is put back from one set aside, so that
            // the folder never ends up without it; a file SQLite kept beside
            // the old base.db never is, since it could meet the new one.
            for (const QString &name : { databaseName, pdfFolder, logoFolder }) {
                const Places at = placesOf(dir, name);
                if (exists(at.old) && !exists(at.current))
                    renameItem(at.old, at.current);
            }
            if (journalled)
                removeJournal(dir);
        }
        // An import stopped while it filled the staging folder left there
        // what it had unpacked, up to a whole archive.
        if (exists(dir + importUnpackingMark) && !DelDir(dir + stagingFolder))
            throw FileError(
                QStringLiteral("Impossible de vider le dossier %1").arg(quoted(dir + stagingFolder)));
        removeLeftovers(dir);
    } catch (const FileError &error) {
        throw FileError(
            QStringLiteral("L'import de la base de données interrompu lors d'une exécution précédente "
                           "n'a pas pu être terminé : %1. Vérifiez les droits sur le dossier %2 puis "
                           "relancez Korvane")
                .arg(error.message(), quoted(dir)));
    }
}
