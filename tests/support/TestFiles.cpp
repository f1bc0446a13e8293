/*
 * Helpers that turn files, folder trees, zip archives and SQLite databases into bytes or name
 * lists a test can compare, and that write files and raw archive entries for a test's set-up. A
 * failed read gives a marked text such as "<absent>" or "<unreadable>" rather than nothing, so a
 * comparison shows the problem. Set-up writes check themselves through QtTest macros, which record
 * a failure in the running test. databaseContent dumps a database's version, schema and rows in a
 * fixed order, and dataSetSnapshot puts it together with the PDF and logos folders into one map.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>
#include <zip.h>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<absent>";
    return file.readAll();
}

bool tryWriteFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first; a failed open and a short write both give false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY2 returns from writeFile, not from its caller: the failure is recorded and the
    // calling test goes on past the call.
    QVERIFY2(tryWriteFile(path, bytes), qPrintable(path));
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden and System widen the listing beyond ordinary visible files, so dot-files count too;
    // paths come back relative to root, e.g. "a/b.txt".
    QDirIterator it(
        root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QStringList entryNames(const QString &zipFile)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return { QStringLiteral("<unreadable>") };
    QStringList names;
    // With flags 0 the names are read as stored, in archive order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)));
    // zip_discard closes the archive without writing anything back.
    zip_discard(archive);
    return names;
}

QStringList sortedEntryNames(const QString &zipFile)
{
    QStringList names = entryNames(zipFile);
    names.sort();
    return names;
}

namespace {

void putRawEntries(const QString &zipFile, int openFlags, const QList<RawEntry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFile).constData(), openFlags, &code);
    // QVERIFY and QCOMPARE return from this helper on failure, so a failed add leaves later
    // entries unadded.
    QVERIFY(archive);
    for (const RawEntry &entry : entries) {
        zip_source_t *source
            = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        // 0120777 is the Unix mode of a symbolic link with all permissions; shifted 16 bits, it
        // sits in the high half of the external attributes, where zip keeps Unix modes.
        if (entry.symlink)
            QCOMPARE(zip_file_set_external_attributes(
                         archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16),
                0);
    }
    QCOMPARE(zip_close(archive), 0);
}

} // namespace

void addRawEntries(const QString &zipFile, const QList<RawEntry> &entries)
{
    // ZIP_CREATE without ZIP_TRUNCATE keeps the entries already there.
    putRawEntries(zipFile, ZIP_CREATE, entries);
}

void writeRawArchive(const QString &zipFile, const QList<RawEntry> &entries)
{
    putRawEntries(zipFile, ZIP_CREATE | ZIP_TRUNCATE, entries);
}

QByteArray databaseContent(const QString &file)
{
    // A missing path or a folder goes to readFile, which gives "<absent>".
    if (!QFileInfo(file).isFile())
        return readFile(file);
    sqlite3 *db = nullptr;
    QByteArray content;
    // Each row is added as its columns joined by "|", NULL as "<null>", one row per line; true
    // only when the statement prepared and stepped to the end.
    const auto readAll = [&db, &content](const QByteArray &sql) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int status;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            QByteArrayList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                row.append(text ? QByteArray(text) : QByteArray("<null>"));
            }
            content += row.join('|') + '\n';
        }
        sqlite3_finalize(statement);
        return status == SQLITE_DONE;
    };
    // The version comes first, then the schema sorted by type and name, so the text does not
    // depend on page layout; a failed open or query falls back to the raw bytes.
    bool read = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK
        && readAll("PRAGMA user_version")
        && readAll("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    if (read) {
        QByteArrayList tables;
        const QByteArray listed = content;
        // Table names come from the schema lines, e.g. "table|clients|clients|CREATE ..." gives
        // "clients"; `listed` is a copy because content grows below.
        for (const QByteArray &line : listed.split('\n')) {
            if (line.startsWith("table|"))
                tables.append(line.split('|').at(1));
        }
        for (const QByteArray &table : tables) {
            content += "-- " + table + '\n';
            // The order of the counters is that of the tables' first rows,
            // which says nothing of the data; nor does a counter at 0, which
            // gives the same next id as none.
            const QByteArray rows
                = table == "sqlite_sequence" ? "WHERE seq <> 0 ORDER BY name" : "ORDER BY rowid";
            // After one table fails, read stays false and later tables are not read; other tables
            // keep their rows in rowid order.
            read = read && readAll("SELECT * FROM \"" + table + "\" " + rows);
        }
    }
    // sqlite3_close also runs after a failed open, since sqlite3_open_v2 can hand back a handle
    // even then.
    sqlite3_close(db);
    return read ? content : readFile(file);
}

DataSetSnapshot dataSetSnapshot(const QString &dir)
{
    DataSetSnapshot files;
    files.insert(QStringLiteral("base.db"), databaseContent(dir + QStringLiteral("base.db")));
    for (const QString &folder : { QStringLiteral("PDF"), QStringLiteral("logos") }) {
        if (!QFileInfo(dir + folder).isDir())
            continue;
        // The empty-valued key, e.g. "PDF/", marks that the folder exists, so an empty folder and
        // a missing one read differently.
        files.insert(folder + QLatin1Char('/'), QByteArray());
        for (const QString &file : filesUnder(dir + folder))
            files.insert(folder + QLatin1Char('/') + file, readFile(dir + folder + QLatin1Char('/') + file));
    }
    return files;
}

QStringList importLeftovers(const QString &dir)
{
    // Hidden is needed because the names begin with a dot; AllEntries takes files and folders
    // alike.
    return QDir(dir).entryList(
        { QStringLiteral(".import-*") }, QDir::AllEntries | QDir::Hidden | QDir::System);
}
