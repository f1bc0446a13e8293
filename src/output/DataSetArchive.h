#pragma once

#include <QString>

#include <functional>

class Database;

// The data set is everything kept beside the executable: base.db (every
// company), the folder PDF and the folder logos. Both directions pass through
// the staging folder EXPORT of the application folder, which keeps the last
// exported or imported data set. `dir` always ends with a separator.

// Gathers copies of base.db, PDF and logos into EXPORT and packs EXPORT into
// zipFile (entries base.db, PDF/..., logos/...). base.db is copied through
// `connection`, open on it, with every committed change whatever the journal
// mode. A copy or a write that fails
// raises FileError, and an earlier zipFile is then left as it was. A zipFile
// among the application folder's own files (refuseApplicationFile) raises
// FileError before anything is written.
// progress is told the files packed so far and their number.
void exportDataSet(Database &connection, const QString &dir, const QString &zipFile,
    const std::function<void(int, int)> &progress = {});

// An import in two stages, so that an unusable archive changes nothing:
// construction unpacks the archive into EXPORT, rebuilds its base.db (see
// rebuildDatabaseFile in DatabaseFile.h) and prepares the new base.db, PDF
// and logos beside the current ones; replace()
// then puts them in place. An import dropped before replace() leaves the data
// set as it was. Construction leaves EXPORT empty whether it succeeds or not
// (but for an interrupted import's refusal, which touches nothing).
class DataSetImport {
public:
    // Raises FileError for an archive that cannot be read, that holds no
    // base.db or whose base.db is not a database of the program, whose
    // entries base.db, PDF/... and logos/... (the only ones unpacked) would
    // leave less free space than the larger of 500 MB and a tenth of the
    // disk, and while the swap of an interrupted import waits for the next
    // start. progress is told the files unpacked so far and their number,
    // and then, by replace(), the files of the backup archive written so far
    // and theirs.
    DataSetImport(
        const QString &dir, const QString &zipFile, const std::function<void(int, int)> &progress = {});
    ~DataSetImport();
    DataSetImport(const DataSetImport &) = delete;
    DataSetImport &operator=(const DataSetImport &) = delete;

    // Closes the connection, saves the current data set as an archive in
    // the folder "sauvegardes", runs beforeSwap, then swaps the new base.db,
    // PDF and logos in (see ImportRecovery.h: a crash at any point leaves the
    // old data set or the new one for the next start). A failure raises
    // FileError with the current data set in place.
    void replace(Database &connection, const std::function<void()> &beforeSwap = {});

    // The archive of the data set that replace() saved before replacing it.
    QString backupFile() const { return m_backupFile; }

private:
    void discardPrepared();

    QString m_dir;
    bool m_replaced = false;
    QString m_backupFile;
    std::function<void(int, int)> m_progress;
};
