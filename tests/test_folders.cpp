/*
 * Exercises the archive and folder helpers against real files in temporary directories: ZipFolder
 * and writeArchive pack, unZipFolder unpacks, DelDir removes and CopyFolder copies. Each test
 * builds its input with helpers such as writeFile, writeRawArchive and makeDataSet, or with
 * python3's zipfile module. It then checks the resulting tree, the archive's entries as another
 * reader sees them, or the French message of the FileError thrown. Several tests also check that a
 * failure leaves earlier files as they were and leaves no stray file beside the target. python3
 * must be on the PATH for the tests that call it.
 */
#include "TestFiles.h"

#include "output/FolderUtils.h"
#include "storage/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

namespace {

// Sets a file's modification time; the file must already exist, and it is opened read-write
// because QFile::setFileTime works on an open file. A failed QVERIFY here returns from this helper
// only, after QtTest has recorded the failure, so the calling test goes on.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Runs a python3 script with the given arguments and gives its output.
QByteArray python(const QString &script, const QStringList &arguments)
{
    QProcess process;
    // The script is passed with -c and the arguments follow it, so the script reads them as
    // sys.argv[1] onwards.
    process.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    // waitForFinished(-1) waits without a time limit. A start failure or a nonzero exit only logs
    // a warning: the caller gets whatever was printed, possibly nothing, and must check it itself,
    // as the JSON check and the file-existence check below do.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qWarning("python3 failed: %s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Makes the layout of a data set under root: base.db, PDF/3.pdf, empty logos.
void makeDataSet(const QString &root)
{
    // The explicit length of 24 keeps the embedded NUL byte and the bytes after it; built from the
    // literal alone, the array would stop at the NUL.
    writeFile(root + QStringLiteral("/base.db"), QByteArray("SQLite format 3\0 contenu", 24));
    writeFile(root + QStringLiteral("/PDF/3.pdf"), "%PDF-1.4 trois");
    // Owner read-write plus read for group and others is mode 644, the mode the ZIP entries of
    // these files are later expected to carry.
    const auto readable
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(root + QStringLiteral("/base.db"), readable);
    QFile::setPermissions(root + QStringLiteral("/PDF/3.pdf"), readable);
    // logos stays empty, so the tests can see that a folder without files yields no entry.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/logos")));
}

} // namespace

class FoldersTest : public QObject {
    Q_OBJECT
private slots:
    void zipFolderWritesOneEntryPerFile();
    void archiveReadByAnotherReader();
    void zipFolderReplacesExistingArchive_data();
    void zipFolderReplacesExistingArchive();
    void failedZipKeepsEarlierArchive();
    void entriesOfOneNameAreRefused();
    void unZipFolderRecreatesFiles();
    void unZipFolderKeepsOtherFiles();
    void unreadableArchiveIsRefused_data();
    void unreadableArchiveIsRefused();
    void entriesOutsideAreSkipped_data();
    void entriesOutsideAreSkipped();
    void declaredSizeBeyondFreeSpaceIsRefused();
    void delDir();
    void copyFolder_data();
    void copyFolder();
};

void FoldersTest::zipFolderWritesOneEntryPerFile()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(source);
    const QString zipFile = tmp.filePath(QStringLiteral("export.zip"));
    ZipFolder(source, zipFile);
    // Only files become entries: neither the empty logos folder nor the PDF folder itself has one.
    QCOMPARE(entryNames(zipFile), (QStringList { QStringLiteral("PDF/3.pdf"), QStringLiteral("base.db") }));
    // Nothing left beside the archive from its writing.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList { QStringLiteral("export.zip") });
}

void FoldersTest::archiveReadByAnotherReader()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(source);
    // A path three folders deep, with accented letters, a symbol and a space, tests nested names
    // written as UTF-8.
    const QString deep = source + QStringLiteral("/PDF/2026/décembre/été n°1.pdf");
    writeFile(deep, QByteArray(5000, 'a'));
    // Dropping read for others gives mode 640, so the archive must carry each file's own
    // permissions rather than one fixed mode.
    QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The even number of seconds matters: ZIP's DOS timestamps store seconds in steps of two, so
    // 26 can come back exactly.
    const QDateTime when(QDate(2025, 3, 14), QTime(15, 9, 26));
    for (const QString &file : filesUnder(source))
        setModified(source + QLatin1Char('/') + file, when);
    const QString zipFile = tmp.filePath(QStringLiteral("export.zip"));
    ZipFolder(source, zipFile);

    // Python's zipfile reads the archive independently of the code under test; testzip returns
    // None when every entry's CRC checks, and external_attr shifted right by 16 is the Unix mode
    // the writer stored.
    const QByteArray out = python(QStringLiteral(R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({"comment": z.comment.decode("latin-1"), "bad": z.testzip(),
    "entries": [{"name": i.filename, "method": i.compress_type, "flags": i.flag_bits,
                 "mode": i.external_attr >> 16, "system": i.create_system,
                 "time": "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time, "size": i.file_size}
                for i in z.infolist()]}))
)"),
        { zipFile });
    const QJsonObject archive = QJsonDocument::fromJson(out).object();
    // An empty object means python3 failed or printed nothing; the raw output is shown as the
    // failure message.
    QVERIFY2(!archive.isEmpty(), out.constData());
    QCOMPARE(archive.value(QStringLiteral("comment")).toString(), QString());
    QVERIFY(archive.value(QStringLiteral("bad")).isNull());
    const QJsonArray entries = archive.value(QStringLiteral("entries")).toArray();
    QStringList names;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("name")).toString();
        names.append(name);
        // Each entry must be deflated (method 8), flag its name as UTF-8 (bit 0x800) and be marked
        // as made on Unix (system 3), which is what lets the stored mode be read as Unix
        // permissions.
        QCOMPARE(entry.value(QStringLiteral("method")).toInt(), 8);
        QVERIFY2(entry.value(QStringLiteral("flags")).toInt() & 0x800, qPrintable(name));
        QCOMPARE(entry.value(QStringLiteral("system")).toInt(), 3);
        QCOMPARE(entry.value(QStringLiteral("time")).toString(), QStringLiteral("2025-03-14 15:09:26"));
        // 0100000 is the regular-file type bit; the low digits trace back to the permissions set
        // above: 644 for the data set's files, 640 for the deep one.
        const int expectedMode = name.contains(QStringLiteral("été")) ? 0100640 : 0100644;
        QCOMPARE(entry.value(QStringLiteral("mode")).toInt(), expectedMode);
    }
    // The entries must come in exactly this order, which is the byte order of their paths.
    QCOMPARE(names,
        (QStringList { QStringLiteral("PDF/2026/décembre/été n°1.pdf"), QStringLiteral("PDF/3.pdf"),
            QStringLiteral("base.db") }));
}

void FoldersTest::zipFolderReplacesExistingArchive_data()
{
    // Both rows start with something already at the archive's path: a real archive whose entries
    // must not survive, or plain text that is not an archive at all.
    QTest::addColumn<bool>("earlierIsArchive");
    QTest::newRow("earlier archive") << true;
    QTest::newRow("earlier file of another kind") << false;
}

void FoldersTest::zipFolderReplacesExistingArchive()
{
    QFETCH(bool, earlierIsArchive);
    QTemporaryDir tmp;
    const QString zipFile = tmp.filePath(QStringLiteral("export.zip"));
    if (earlierIsArchive)
        writeRawArchive(zipFile, { { "ancien.txt", "ancien" }, { "base.db", "ancienne base" } });
    else
        writeFile(zipFile, "pas une archive");
    const QString source = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(source);
    ZipFolder(source, zipFile);
    // ancien.txt is gone, so the old archive was replaced, not added to.
    QCOMPARE(entryNames(zipFile), (QStringList { QStringLiteral("PDF/3.pdf"), QStringLiteral("base.db") }));
    const QString back = tmp.filePath(QStringLiteral("back"));
    // Unpacking the result proves the new base.db went in whole, not just its name.
    unZipFolder(back, zipFile);
    QCOMPARE(readFile(back + QStringLiteral("/base.db")), readFile(source + QStringLiteral("/base.db")));
}

void FoldersTest::failedZipKeepsEarlierArchive()
{
    QTemporaryDir tmp;
    const QString zipFile = tmp.filePath(QStringLiteral("export.zip"));
    // Plain text stands in the archive's place; the test only needs to see it unchanged after each
    // failure.
    writeFile(zipFile, "archive précédente");
    try {
        // A missing source must throw, and the earlier file at the target must stay as it was.
        ZipFolder(tmp.filePath(QStringLiteral("absent")), zipFile);
        QFAIL("a missing folder was packed");
    } catch (const FileError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Le dossier « ")), qPrintable(error.message()));
    }
    QCOMPARE(readFile(zipFile), QByteArray("archive précédente"));

    const QString source = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(source);
    // Here the source exists but the archive's own folder does not, so the failure comes from
    // writing, with a different message.
    const QString elsewhere = tmp.filePath(QStringLiteral("absent/export.zip"));
    try {
        ZipFolder(source, elsewhere);
        QFAIL("an archive was written into a missing folder");
    } catch (const FileError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Impossible d'écrire l'archive « ")),
            qPrintable(error.message()));
    }
    // The only file left in tmp is the untouched export.zip, so neither failure left a partly
    // written or temporary file; folders such as EXPORT are not counted under the QDir::Files
    // filter.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList { QStringLiteral("export.zip") });
}

void FoldersTest::unZipFolderRecreatesFiles()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(source);
    // 23:59:58 on the last day of a year has even seconds, so it survives ZIP's two-second
    // timestamps while putting every date and time field at its highest value.
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    setModified(source + QStringLiteral("/PDF/3.pdf"), when);
    const QString zipFile = tmp.filePath(QStringLiteral("export.zip"));
    ZipFolder(source, zipFile);

    // Neither level of this destination exists yet; unZipFolder must create both.
    const QString dest = tmp.filePath(QStringLiteral("nouveau/dossier"));
    unZipFolder(dest, zipFile);
    QCOMPARE(filesUnder(dest), (QStringList { QStringLiteral("PDF/3.pdf"), QStringLiteral("base.db") }));
    QCOMPARE(readFile(dest + QStringLiteral("/base.db")), readFile(source + QStringLiteral("/base.db")));
    QCOMPARE(readFile(dest + QStringLiteral("/PDF/3.pdf")), QByteArray("%PDF-1.4 trois"));
    // The archive has no entry for the empty logos folder, so it does not come back.
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/logos")));
    // The modification time stored in the archive is restored on the unpacked file.
    QCOMPARE(QFileInfo(dest + QStringLiteral("/PDF/3.pdf")).lastModified(), when);
}

void FoldersTest::unZipFolderKeepsOtherFiles()
{
    QTemporaryDir tmp;
    const QString zipFile = tmp.filePath(QStringLiteral("a.zip"));
    // Folder entries end with a slash; unlike the empty logos folder above, vide/ is in the
    // archive and so must be created even though no file goes into it.
    writeRawArchive(zipFile, { { "PDF/", "" }, { "vide/", "" }, { "PDF/1.pdf", "nouveau" } });
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    // The longer old content tests that 1.pdf is rewritten from the start and cut to the new
    // length, not overwritten in place with its tail left over.
    writeFile(dest + QStringLiteral("/PDF/1.pdf"), "ancien contenu plus long");
    writeFile(dest + QStringLiteral("/PDF/2.pdf"), "deux");
    unZipFolder(dest, zipFile);
    QCOMPARE(readFile(dest + QStringLiteral("/PDF/1.pdf")), QByteArray("nouveau"));
    // 2.pdf is not in the archive and is kept: unpacking does not empty the destination first.
    QCOMPARE(readFile(dest + QStringLiteral("/PDF/2.pdf")), QByteArray("deux"));
    QVERIFY(QFileInfo(dest + QStringLiteral("/vide")).isDir());
}

void FoldersTest::unreadableArchiveIsRefused_data()
{
    // reason is a part of the message that tells the cases apart; a truncated file is expected to
    // read as not being a ZIP at all.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing"
                                  << "le fichier n'existe pas";
    QTest::newRow("not a ZIP") << "text"
                               << "ce n'est pas une archive ZIP";
    QTest::newRow("truncated") << "truncated"
                               << "ce n'est pas une archive ZIP";
    QTest::newRow("damaged data") << "damaged"
                                  << "endommagées";
}

void FoldersTest::unreadableArchiveIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const QString zipFile = tmp.filePath(QStringLiteral("a.zip"));
    // Kept so the end of the test can check that no complete copy of a.txt reached the
    // destination.
    const QByteArray content = QByteArray("des données qui se répètent ").repeated(200);
    if (kind == QLatin1String("text")) {
        // Starts with PK, the letters a ZIP file opens with, yet holds nothing else of an archive.
        writeFile(zipFile, "PK ceci n'est pas une archive");
    } else if (kind != QLatin1String("missing")) {
        const QString source = tmp.filePath(QStringLiteral("src"));
        writeFile(source + QStringLiteral("/a.txt"), content);
        ZipFolder(source, zipFile);
        QByteArray bytes = readFile(zipFile);
        if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes[40] = char(bytes[40] ^ 0x55); // inside the compressed data
        writeFile(zipFile, bytes);
    }
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    try {
        unZipFolder(dest, zipFile);
        QFAIL("an unreadable archive was unpacked");
    } catch (const FileError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Impossible de lire l'archive « ")),
            qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // dest/a.txt must not hold the full content: a damaged entry is not left behind as though it
    // had been extracted.
    QVERIFY(readFile(dest + QStringLiteral("/a.txt")) != content);
}

void FoldersTest::entriesOutsideAreSkipped_data()
{
    // Each row holds entries that would reach outside the destination; absent, when not empty, is
    // a path under the destination that must not exist afterwards. @OUTSIDE@ is replaced by the
    // real outside folder before the archive is written.
    QTest::addColumn<QList<RawEntry>>("hostile");
    QTest::addColumn<QString>("absent"); // relative to the destination
    // The destination is dest/EXPORT, so ../../dehors/x from it resolves to tmp/dehors/x, the
    // outside folder.
    QTest::newRow("parent part") << QList<RawEntry> { { "../../dehors/x", "x" } } << "";
    // PDF/../../../dehors/x climbs three levels from dest/EXPORT/PDF and also lands at
    // tmp/dehors/x.
    QTest::newRow("parent part inside") << QList<RawEntry> { { "PDF/../../../dehors/x", "x" } } << "";
    // The same climb written with Windows separators.
    QTest::newRow("parent part with backslashes") << QList<RawEntry> { { "..\\..\\dehors\\x", "x" } } << "";
    QTest::newRow("absolute") << QList<RawEntry> { { "@OUTSIDE@/x", "x" } } << "";
    // Rows whose third field is true, which the row names call links, carry the link's target as
    // their data.
    QTest::newRow("symbolic link") << QList<RawEntry> { { "PDF/lien.pdf", "@OUTSIDE@/cible", true } }
                                   << "PDF/lien.pdf";
    // A link named logos pointing outside, followed by a file under logos, would put x.png in the
    // outside folder if the link were created first.
    QTest::newRow("write through a link")
        << QList<RawEntry> { { "logos", "@OUTSIDE@", true }, { "logos/x.png", "x" } } << "";
}

void FoldersTest::entriesOutsideAreSkipped()
{
    QFETCH(QList<RawEntry>, hostile);
    QFETCH(QString, absent);
    QTemporaryDir tmp;
    const QString outside = tmp.filePath(QStringLiteral("dehors"));
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/cible"), "intact");
    // avant.txt and apres.txt bracket the hostile entries, so the test sees that extraction goes
    // on past each skipped entry instead of stopping.
    QList<RawEntry> entries { { "avant.txt", "avant" } };
    for (RawEntry entry : hostile) {
        // The placeholder is replaced in both the name and the data, since absolute names and link
        // targets both need the real path.
        entry.name.replace("@OUTSIDE@", QFile::encodeName(outside));
        entry.data.replace("@OUTSIDE@", QFile::encodeName(outside));
        entries.append(entry);
    }
    entries.append(RawEntry { "apres.txt", "après" });
    const QString zipFile = tmp.filePath(QStringLiteral("a.zip"));
    writeRawArchive(zipFile, entries);

    // The destination sits two levels below tmp so that the parent climbs above have a real folder
    // to land in.
    const QString dest = tmp.filePath(QStringLiteral("dest/EXPORT"));
    unZipFolder(dest, zipFile);
    QCOMPARE(readFile(dest + QStringLiteral("/avant.txt")), QByteArray("avant"));
    QCOMPARE(readFile(dest + QStringLiteral("/apres.txt")), QByteArray("après"));
    // outside still holds only cible, unchanged: nothing was written there, and cible was not
    // overwritten through a link.
    QCOMPARE(filesUnder(outside), QStringList { QStringLiteral("cible") });
    QCOMPARE(readFile(outside + QStringLiteral("/cible")), QByteArray("intact"));
    // symlink_status does not follow links, so even a dangling link at that path counts as
    // existing.
    if (!absent.isEmpty())
        QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(
            QFile::encodeName(dest + QLatin1Char('/') + absent).toStdString())));
    // No file listed under dest may be a symbolic link, whatever the row.
    for (const QString &file : filesUnder(tmp.filePath(QStringLiteral("dest"))))
        QVERIFY2(!QFileInfo(tmp.filePath(QStringLiteral("dest/")) + file).isSymLink(), qPrintable(file));
}

// Two files under one name would leave one of them out of the archive while
// the writer reports success.
void FoldersTest::entriesOfOneNameAreRefused()
{
    QTemporaryDir tmp;
    const QString zipFile = tmp.filePath(QStringLiteral("comptable.zip"));
    writeFile(zipFile, "archive précédente");
    writeFile(tmp.filePath(QStringLiteral("1.pdf")), "un");
    writeFile(tmp.filePath(QStringLiteral("2.pdf")), "deux");
    try {
        // Each pair is a source file and the entry name it gets in the archive; here both get the
        // same name.
        writeArchive({ { tmp.filePath(QStringLiteral("1.pdf")), QStringLiteral("Devis-3-X-9.pdf") },
                         { tmp.filePath(QStringLiteral("2.pdf")), QStringLiteral("Devis-3-X-9.pdf") } },
            zipFile);
        QFAIL("two entries of one name were written");
    } catch (const FileError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("le même nom « Devis-3-X-9.pdf »")),
            qPrintable(error.message()));
    }
    // The refusal leaves the earlier archive as it was and no other file beside it.
    QCOMPARE(readFile(zipFile), QByteArray("archive précédente"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files),
        (QStringList { QStringLiteral("1.pdf"), QStringLiteral("2.pdf"), QStringLiteral("comptable.zip") }));
}

void FoldersTest::declaredSizeBeyondFreeSpaceIsRefused()
{
    QTemporaryDir tmp;
    // The script sets file_size to 2^50 after the entry's data is written but before close, which
    // writes the central directory, so only the directory declares the huge size; force_zip64 lets
    // a size past 4 GiB be recorded at all.
    const QString zipFile = tmp.filePath(QStringLiteral("enorme.zip"));
    // An archive whose directory declares a petabyte for ten bytes of data.
    python(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
i = zipfile.ZipInfo("petit.txt")
i.compress_type = zipfile.ZIP_DEFLATED
with z.open(i, "w") as f: f.write(b"petit")
j = zipfile.ZipInfo("enorme.bin")
j.compress_type = zipfile.ZIP_DEFLATED
with z.open(j, "w", force_zip64=True) as f: f.write(b"x" * 10)
j.file_size = 1 << 50
z.close()
)"),
        { zipFile });
    // The script's output is not used, so the file's existence is what shows python3 succeeded.
    QVERIFY(QFileInfo::exists(zipFile));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    try {
        unZipFolder(dest, zipFile);
        QFAIL("an archive larger than the free space was unpacked");
    } catch (const FileError &error) {
        QVERIFY2(error.message().startsWith(
                     QStringLiteral("Espace disque insuffisant pour décompresser l'archive « ")),
            qPrintable(error.message()));
    }
    // The refusal comes before any output: not even the destination folder is created.
    QVERIFY(!QFileInfo::exists(dest));
}

void FoldersTest::delDir()
{
    QTemporaryDir tmp;
    // A folder that does not exist counts as deleted: DelDir returns true.
    QVERIFY(DelDir(tmp.filePath(QStringLiteral("absent"))));
    const QString tree = tmp.filePath(QStringLiteral("EXPORT"));
    makeDataSet(tree);
    QVERIFY(DelDir(tree));
    QVERIFY(!QFileInfo::exists(tree));
    // Only the named folder goes; its parent stays.
    QVERIFY(QFileInfo::exists(tmp.path()));
}

void FoldersTest::copyFolder_data()
{
    // from and to are the paths given to CopyFolder, result its expected return, copy the path
    // under the root, after @ is replaced, where the two files must appear.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("existing"); // folders made before the copy
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("copy"); // where the copy of PDF is expected
    // The source is src/PDF holding 1.pdf and sub/2.pdf; @ stands for the
    // temporary root.
    QTest::newRow("missing destination becomes the copy")
        << "@/src/PDF"
        << "@/neuf/copie" << QStringList() << true << "neuf/copie";
    // An existing destination receives the source folder inside it under its own name, B/PDF.
    QTest::newRow("existing destination receives it") << "@/src/PDF"
                                                      << "@/B" << QStringList { "B" } << true << "B/PDF";
    // A destination already named PDF still receives a PDF folder inside, giving B/PDF/PDF.
    QTest::newRow("existing destination named PDF")
        << "@/src/PDF"
        << "@/B/PDF" << QStringList { "B/PDF" } << true << "B/PDF/PDF";
    // Blanks around the paths, a tab included, and a trailing separator are ignored; these two
    // rows end as the first two do.
    QTest::newRow("blanks and trailing delimiter, missing destination")
        << "  @/src/PDF/ "
        << "\t@/neuf/copie/  " << QStringList() << true << "neuf/copie";
    QTest::newRow("blanks and trailing delimiter, existing destination")
        << " @/src/PDF/"
        << "@/B/ " << QStringList { "B" } << true << "B/PDF";
    // Making B/PDF/sub first leads the test to put old 1.pdf and 2.pdf there, which the copy must
    // overwrite.
    QTest::newRow("existing files are replaced") << "@/src/PDF"
                                                 << "@/B" << QStringList { "B/PDF/sub" } << true << "B/PDF";
    // Both failure rows expect false and a tree with no file added or changed.
    QTest::newRow("missing source") << "@/src/absent"
                                    << "@/B" << QStringList { "B" } << false << "";
    // Copying a folder into its own subfolder is refused, even though sub already exists.
    QTest::newRow("into itself") << "@/src/PDF"
                                 << "@/src/PDF/sub" << QStringList() << false << "";
}

void FoldersTest::copyFolder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, existing);
    QFETCH(bool, result);
    QFETCH(QString, copy);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    writeFile(root + QStringLiteral("/src/PDF/1.pdf"), "un");
    writeFile(root + QStringLiteral("/src/PDF/sub/2.pdf"), "deux");
    for (const QString &folder : existing)
        QVERIFY(QDir(root).mkpath(folder));
    // Only the replacement row makes B/PDF/sub, so old versions of both files are written for that
    // row alone.
    if (QDir(root).exists(QStringLiteral("B/PDF/sub"))) {
        writeFile(root + QStringLiteral("/B/PDF/1.pdf"), "ancien un");
        writeFile(root + QStringLiteral("/B/PDF/sub/2.pdf"), "ancien deux");
    }
    // A list of every file under the root, compared after a failure to show nothing was created.
    const QStringList before = filesUnder(root);

    // replace changes the fetched strings in place, so the paths passed hold the real root where @
    // was.
    QCOMPARE(CopyFolder(from.replace(QLatin1Char('@'), root), to.replace(QLatin1Char('@'), root)), result);
    if (!result) {
        QCOMPARE(filesUnder(root), before);
        return;
    }
    // The copy holds exactly the source's two files, old ones overwritten, with the source's
    // content.
    QCOMPARE(filesUnder(root + QLatin1Char('/') + copy),
        (QStringList { QStringLiteral("1.pdf"), QStringLiteral("sub/2.pdf") }));
    QCOMPARE(readFile(root + QLatin1Char('/') + copy + QStringLiteral("/1.pdf")), QByteArray("un"));
    QCOMPARE(readFile(root + QLatin1Char('/') + copy + QStringLiteral("/sub/2.pdf")), QByteArray("deux"));
    // The source is still whole: CopyFolder copies rather than moves.
    QCOMPARE(filesUnder(root + QStringLiteral("/src")),
        (QStringList { QStringLiteral("PDF/1.pdf"), QStringLiteral("PDF/sub/2.pdf") }));
}

QTEST_GUILESS_MAIN(FoldersTest)
#include "test_folders.moc"
