/*
 * Drives the data-set export and import end to end through the workspace window and checks what
 * reaches the disk and the screen. Most tests build a Workspace, queue the answers that the fake
 * UI hands to the file, confirmation and period dialogs, click a button, and then compare the
 * recorded messages, errors and questions with folder snapshots. The helpers in the anonymous
 * namespace build archives by hand, patch ZIP size fields, and run raw SQLite scripts on source
 * databases. Refused or failed exchanges must leave the data set, the backups, the EXPORT staging
 * folder and the open connection unchanged. The last test constructs DataSetImport directly so it
 * can read the prepared database before anything is replaced.
 */
#include "AppFixture.h"
#include "SchemaRewind.h"
#include "TestFiles.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "output/DataSetArchive.h"
#include "output/DataSetLayout.h"
#include "output/FolderUtils.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Reads the company names from the database rather than from the window, sorted by name. A fresh
// Workspace gives "Acme", "Zèbre & fils". After an import it shows which rows the reopened
// connection sees.
QStringList companies(AppFixture &app)
{
    QStringList names;
    ResultSet rows = app.db().select(QStringLiteral("SELECT nom FROM entreprise ORDER BY nom"));
    while (rows.next())
        names.append(rows.text(QStringLiteral("nom")));
    return names;
}

// Lists the items of a PickList in their display order. Tests compare this with companies() to
// check that the company picker was refilled from the imported rows.
QStringList pickEntries(PickList *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

// Encodes a 12×8 image filled with one colour as PNG bytes. Two colours give different bytes, so
// replacing a red logo with a blue one changes the data set snapshot.
QByteArray picture(Qt::GlobalColor color)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A workspace open on "Acme" (id 1) with a logo, two PDFs and a second
// company.
struct Workspace {
    // The PDFs are there from the start, as in a data set in use.
    AppFixture app { [](const QString &dir) {
        // The PDF under archives/2025 shows that nested subfolders of PDF travel through the
        // archive with their relative paths.
        writeFile(dir + QStringLiteral("PDF/3.pdf"), "%PDF-1.4 facture 3");
        writeFile(dir + QStringLiteral("PDF/archives/2025/1.pdf"), "%PDF-1.4 facture 1");
    } };
    // The id returned for "Acme". Tests compare the workspace's id_entreprise with it to see that
    // the window stayed on that company.
    int acme = 0;

    Workspace()
    {
        acme = app.addCompany(QStringLiteral("Acme"));
        app.addCompany(QStringLiteral("Zèbre & fils"));
        // The logo file is named 1.png to match the UPDATE below. That relies on Acme being the
        // first company added, so its id is 1.
        writeFile(app.dir() + QStringLiteral("logos/1.png"), picture(Qt::red));
        app.db().exec(QStringLiteral("UPDATE entreprise SET logo = :L WHERE id = :I"),
            { QStringLiteral("1.png"), acme });
        // reset() runs after opening the company, so the messages recorded during setup are not
        // counted in the tests' comparisons.
        app.open(QStringLiteral("Acme"));
        app.ui().reset();
    }

    TForm2 &ws() { return app.form2(); }
    // Queues the path before the click, so the save dialog opened by Button10 returns it at once.
    // An empty QString stands for a cancelled dialog, as cancelledDialogsChangeNothing uses it.
    void exportTo(const QString &zipFile)
    {
        app.ui().fileAnswers.enqueue(zipFile);
        QTest::mouseClick(child<QPushButton>(ws(), "Button10"), Qt::LeftButton);
    }
    // Same as exportTo, but for the open dialog behind Button11, which starts an import.
    void importFrom(const QString &zipFile)
    {
        app.ui().fileAnswers.enqueue(zipFile);
        QTest::mouseClick(child<QPushButton>(ws(), "Button11"), Qt::LeftButton);
    }
    // app.dir() ends with a separator: "PDF/3.pdf" is appended to it directly and gives a path
    // inside the application folder.
    QString path(const QString &relative) const { return app.dir() + relative; }
};

// Assembles a little-endian 32-bit value by shifting in the bytes from the highest offset down.
// For example, the bytes 01 02 00 00 give 0x0201, which is 513. The caller must keep at + 3 inside
// bytes.
quint32 le32At(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | quint8(bytes.at(at + k));
    return value;
}

// Writes value lowest byte first, the reverse of le32At. For example, 513 becomes 01 02 00 00 at
// at..at+3.
void put32At(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char(value >> (8 * k));
}

// An archive of the database and of PDFs that say they unpack to `declared`
// bytes in all while each holds one byte, as a zip bomb's would say: the
// free-space check goes by what the entries declare.
void writeBomb(const QString &zipFile, const QByteArray &database, quint64 declared)
{
    constexpr quint64 each = 0xFFFFFF00; // below the mark of ZIP64 sizes
    QList<RawEntry> entries { { "base.db", database } };
    QList<quint32> sizes;
    // Splits declared into chunks of at most `each` bytes. For example, 10 GiB (10737418240 bytes)
    // gives 4294967040, 4294967040 and 2147484160, so three PDF entries.
    for (quint64 left = declared; left > 0; left -= std::min(left, each)) {
        sizes.append(quint32(std::min(left, each)));
        // sizes.size() is read after the append, so the entries are numbered from 1 and entry n
        // declares sizes[n - 1].
        entries.append({ "PDF/bombe-" + QByteArray::number(sizes.size()) + ".pdf", "x" });
    }
    // The entries are written with their real one-byte content. Only the size fields rewritten
    // below make them claim more.
    writeRawArchive(zipFile, entries);
    QByteArray bytes = readFile(zipFile);
    // Visits each central directory record by its "PK\1\2" signature. The search resumes 4 bytes
    // later, so the same record is not found again.
    for (qsizetype at = bytes.indexOf("PK\1\2"); at >= 0; at = bytes.indexOf("PK\1\2", at + 4)) {
        // In a ZIP central record, the name follows the 46-byte fixed part. Its length is the
        // 16-bit field at offset 28, the low half of the 32-bit word read there.
        const QByteArray name = bytes.mid(at + 46, qsizetype(le32At(bytes, at + 28) & 0xFFFF));
        if (!name.startsWith("PDF/bombe-"))
            continue;
        // "PDF/bombe-" is 10 characters long, so the digits before the dot give the entry's
        // number. "PDF/bombe-3.pdf" gives 3, which selects sizes[2].
        const quint32 size = sizes.at(name.mid(10, name.indexOf('.') - 10).toInt() - 1);
        // The central record's size and the local header's.
        put32At(bytes, at + 24, size);
        // Offset 42 of the central record holds the local header's offset, and that header keeps
        // its uncompressed size at offset 22. Both copies are patched so they agree.
        put32At(bytes, qsizetype(le32At(bytes, at + 42)) + 22, size);
    }
    writeFile(zipFile, bytes);
}

// The exact texts shown after a successful export and import. The UI records them in order, so one
// export followed by one import gives { exported, imported }.
const QString exported = QStringLiteral("Base de données exportée !");
const QString imported = QStringLiteral("Base de données importée !");

// The ids of the imported rows and the ids they name, table by table.
QString idsOf(Database &db)
{
    // Each table paired with its own id column and the id columns that point at other tables. The
    // list is fixed here, so the SELECT built below takes no outside input.
    const std::pair<const char *, const char *> tables[]
        = { { "entreprise", "id" }, { "client", "id, entreprise" },
              { "facture_devis", "id, client, entreprise" }, { "ligne_facture_devis", "id, facture_devis" } };
    QStringList parts;
    for (const auto &[table, columns] : tables) {
        QStringList rows;
        const QStringList names = QString::fromLatin1(columns).split(QStringLiteral(", "));
        ResultSet r = db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY id")
                                    .arg(QLatin1String(columns), QLatin1String(table)));
        while (r.next()) {
            QStringList values;
            for (const QString &name : names)
                values << QString::number(r.id(name));
            rows << values.join(QLatin1Char('/'));
        }
        parts << QLatin1String(table) + QLatin1Char(' ') + rows.join(QLatin1Char(','));
    }
    return parts.join(QStringLiteral("; "));
}

// The schema objects of a database, as "type name".
QStringList schemaObjects(Database &db)
{
    // Sorted by the whole "type name" text, for example "index client_entreprise", so two schemas
    // can be compared as lists. The comparison shows whether an import dropped or kept foreign
    // triggers, views, tables and indexes.
    return db.texts(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"));
}

// Uses the raw SQLite API rather than Database, so the script runs on the file exactly as written.
// sqlite3_exec runs every statement in the string in turn. It returns false and logs SQLite's
// message on the first failure.
bool runSql(const QString &file, const QString &sql, bool keepWal = false)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        qWarning("%s", sqlite3_errmsg(db));
    // Without the checkpoint of the last close, the rows stay in the -wal file.
    if (keepWal)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Closed even when sqlite3_open failed, because SQLite can return a handle in that case too.
    sqlite3_close(db);
    return ok;
}

} // namespace

// QtTest runs each private slot as one test. A slot ending in _data supplies the rows its namesake
// is run with, one run per row.
class ExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void anOlderArchiveIsIssuedByItsOwnPdfs();
    void exportWritesTheDataSet();
    void exportWithEmptyLogos();
    void failedExportKeepsEarlierFile_data();
    void failedExportKeepsEarlierFile();
    void roundTripGivesBackTheDataSet();
    void importFromAnotherInstallation();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void unusableArchiveChangesNothing_data();
    void unusableArchiveChangesNothing();
    void entriesOutsideAreNotWritten_data();
    void entriesOutsideAreNotWritten();
    void archiveInsideTheStagingFolder();
    void failedBackupReplacesNothing();
    void cancelledDialogsChangeNothing();
    void zipBombIsRefusedForDiskSpace();
    void startEmptiesWhatAnInterruptedImportUnpacked_data();
    void startEmptiesWhatAnInterruptedImportUnpacked();
    void existingFilesAreReplacedOnlyIfTheUserAgrees_data();
    void existingFilesAreReplacedOnlyIfTheUserAgrees();
    void accountantExportRefusesTheApplicationFolder_data();
    void accountantExportRefusesTheApplicationFolder();
    void hostileDatabases_data();
    void hostileDatabases();
    void exportReadsTheWriteAheadLog();
};

void ExchangeTest::exportWritesTheDataSet()
{
    Workspace w;
    const QString zipFile = w.path(QStringLiteral("sortie/export.zip"));
    // An earlier archive of that name is replaced once the user agrees.
    writeFile(w.path(QStringLiteral("ancien/vieux.txt")), "vieux");
    QVERIFY(QDir().mkpath(w.path(QStringLiteral("sortie"))));
    // A real archive already sits at the chosen path, so the export has to ask before writing over
    // it.
    ZipFolder(w.path(QStringLiteral("ancien")), zipFile);

    // The queued true answers the "replace?" question, so the export goes ahead.
    w.app.ui().confirmAnswers.enqueue(true);
    w.exportTo(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.app.ui().messages, QStringList { exported });
    QCOMPARE(w.app.ui().questions,
        QStringList {
            QStringLiteral("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?").arg(zipFile) });
    // Only one file dialog opens, and it proposes export.zip with the zip suffix and the ZIP
    // filter.
    QCOMPARE(w.app.ui().fileDialogs.size(), 1);
    QCOMPARE(w.app.ui().fileDialogs[0].initialName, QStringLiteral("export.zip"));
    QCOMPARE(w.app.ui().fileDialogs[0].defaultSuffix, QStringLiteral("zip"));
    QCOMPARE(w.app.ui().fileDialogs[0].filter, QStringLiteral("Archive ZIP|*.zip"));

    const QStringList expected { QStringLiteral("PDF/3.pdf"), QStringLiteral("PDF/archives/2025/1.pdf"),
        QStringLiteral("base.db"), QStringLiteral("logos/1.png") };
    QCOMPARE(sortedEntryNames(zipFile), expected);
    // After an export, the staging folder EXPORT keeps the same files that went into the archive.
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), expected);
    QCOMPARE(databaseContent(w.path(QStringLiteral("EXPORT/base.db"))),
        databaseContent(w.path(QStringLiteral("base.db"))));
    // Hidden files are listed too, so a temporary file left beside the archive would make this
    // comparison fail.
    QCOMPARE(QDir(w.path(QStringLiteral("sortie"))).entryList(QDir::Files | QDir::Hidden),
        QStringList { "export.zip" });
    // The connection stays open and usable.
    QCOMPARE(companies(w.app).size(), 2);
}

void ExchangeTest::exportWithEmptyLogos()
{
    Workspace w;
    // The database row still names 1.png while the file is gone. The export must succeed and
    // simply leave the logos entry out.
    QVERIFY(QFile::remove(w.path(QStringLiteral("logos/1.png"))));
    // A staging folder left by an earlier export does not leak into this one.
    writeFile(w.path(QStringLiteral("EXPORT/logos/vieux.png")), "vieux");
    const QString zipFile = w.path(QStringLiteral("export.zip"));
    w.exportTo(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList { exported });
    QCOMPARE(sortedEntryNames(zipFile),
        (QStringList { QStringLiteral("PDF/3.pdf"), QStringLiteral("PDF/archives/2025/1.pdf"),
            QStringLiteral("base.db") }));
}

void ExchangeTest::failedExportKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("unreadablePdf");
    QTest::newRow("a PDF that cannot be copied") << "export.zip" << true;
    QTest::newRow("missing folder") << "absent/export.zip" << false;
}

void ExchangeTest::failedExportKeepsEarlierFile()
{
    QFETCH(QString, target);
    QFETCH(bool, unreadablePdf);
    Workspace w;
    const QString zipFile = w.path(target);
    if (unreadablePdf) {
        // An earlier archive at the target, which the failed export must leave with its old bytes
        // even though the user agreed to replace it.
        writeFile(zipFile, "archive précédente");
        w.app.ui().confirmAnswers.enqueue(true);
        // A pipe is not a file that can be copied.
        QCOMPARE(::mkfifo(QFile::encodeName(w.path(QStringLiteral("PDF/tube.pdf"))).constData(), 0600), 0);
    }
    // A list of the top-level files, taken so that any temporary file the failed export leaves in
    // the application folder shows up.
    const QStringList before = QDir(w.app.dir()).entryList(QDir::Files | QDir::Hidden);
    w.exportTo(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList());
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(
        w.app.ui().errors[0].startsWith(QStringLiteral("Impossible ")), qPrintable(w.app.ui().errors[0]));
    // In the "missing folder" row no file may appear, which readFile reports as "<absent>".
    QCOMPARE(readFile(zipFile), unreadablePdf ? QByteArray("archive précédente") : QByteArray("<absent>"));
    QCOMPARE(QDir(w.app.dir()).entryList(QDir::Files | QDir::Hidden), before);
}

void ExchangeTest::roundTripGivesBackTheDataSet()
{
    Workspace w;
    const QString zipFile = w.path(QStringLiteral("export.zip"));
    w.exportTo(zipFile);
    // The state the import must bring back. It is compared with the whole folder after the import.
    const DataSetSnapshot atExport = dataSetSnapshot(w.app.dir());

    // Changes made after the export, which the import undoes.
    w.app.addCompany(QStringLiteral("Nouvelle"));
    w.app.db().exec(
        QStringLiteral("DELETE FROM entreprise WHERE nom = :N"), { QStringLiteral("Zèbre & fils") });
    QVERIFY(QFile::remove(w.path(QStringLiteral("PDF/3.pdf"))));
    writeFile(w.path(QStringLiteral("PDF/4.pdf")), "%PDF-1.4 facture 4");
    writeFile(w.path(QStringLiteral("logos/1.png")), picture(Qt::blue));
    // As the next start finds it: the next document id after PDF 4.
    w.app.form1().FormActivate();
    // The changed state. Importing the backup made before the import must return exactly to it.
    const DataSetSnapshot changed = dataSetSnapshot(w.app.dir());

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    // The messages accumulate across the test without a reset: the export's message first, then
    // the import's.
    QCOMPARE(w.app.ui().messages, (QStringList { exported, imported }));
    QCOMPARE(dataSetSnapshot(w.app.dir()), atExport);
    QCOMPARE(w.app.db().isOpen(), true);
    QCOMPARE(companies(w.app), (QStringList { QStringLiteral("Acme"), QStringLiteral("Zèbre & fils") }));
    QCOMPARE(pickEntries(w.app.form1().ComboBox1), companies(w.app));
    // The workspace stays on Acme after the connection is reopened on the imported database.
    QCOMPARE(w.ws().state.id_entreprise, w.acme);
    QCOMPARE(child<QLabel>(w.ws(), "Label1")->text(), QStringLiteral("Acme"));
    QCOMPARE(w.ws().windowTitle(), QStringLiteral("Korvane - Acme"));
    // The staging folder is empty again once the import has moved the unpacked files into place.
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());

    // The data set replaced was saved first, in the form of an export.
    const QStringList backups = QDir(w.path(QStringLiteral("sauvegardes"))).entryList(QDir::Files);
    QCOMPARE(backups.size(), 1);
    // Backups are named by the time they were made: four-digit year, month, day, then a six-digit
    // hour-minute-second.
    QVERIFY2(QRegularExpression(QStringLiteral("^sauvegarde-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.zip$"))
                 .match(backups[0])
                 .hasMatch(),
        qPrintable(backups[0]));
    const QString backup = w.path(QStringLiteral("sauvegardes/")) + backups[0];
    // The backup holds the data set as it was just before the import: PDF/4.pdf rather than
    // PDF/3.pdf, and the blue logo.
    QCOMPARE(sortedEntryNames(backup),
        (QStringList { QStringLiteral("PDF/4.pdf"), QStringLiteral("PDF/archives/2025/1.pdf"),
            QStringLiteral("base.db"), QStringLiteral("logos/1.png") }));

    // Importing it undoes the import.
    w.importFrom(backup);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(dataSetSnapshot(w.app.dir()), changed);
    QCOMPARE(companies(w.app), (QStringList { QStringLiteral("Acme"), QStringLiteral("Nouvelle") }));
    // The second import writes a second backup beside the first, so the first is not overwritten.
    QCOMPARE(QDir(w.path(QStringLiteral("sauvegardes"))).entryList(QDir::Files).size(), 2);
}

void ExchangeTest::importFromAnotherInstallation()
{
    Workspace w;
    QTemporaryDir other;
    const QString otherDir = other.path() + QLatin1Char('/');
    {
        Database db;
        db.setPath(otherDir + QStringLiteral("base.db"));
        db.open();
        // In this other database the rows get ids 1, 2, 3 in insertion order, so "Acme" is 2 there
        // while it is 1 in the Workspace.
        for (const char *name : { "Bêta", "Acme", "Gamma" })
            db.exec(QStringLiteral("insert into entreprise (nom) values(:N)"), { QString::fromUtf8(name) });
        db.close();
    }
    writeFile(otherDir + QStringLiteral("PDF/9.pdf"), "%PDF-1.4 autre");
    const QString zipFile = otherDir + QStringLiteral("autre.zip");
    ZipFolder(otherDir, zipFile);

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.app.ui().messages, QStringList { imported });
    // The same rows, and a next document id after the archive's PDF 9,
    // which a new document must not take.
    {
        Database db;
        db.setPath(otherDir + QStringLiteral("base.db"));
        // The same sequence row is added to the other database so it can be compared with the
        // imported one. The import is expected to have set facture_devis's sequence to 9 from
        // PDF/9.pdf.
        db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('facture_devis', 9)"));
    }
    QCOMPARE(databaseContent(w.path(QStringLiteral("base.db"))),
        databaseContent(otherDir + QStringLiteral("base.db")));
    QCOMPARE(companies(w.app),
        (QStringList { QStringLiteral("Acme"), QStringLiteral("Bêta"), QStringLiteral("Gamma") }));
    QCOMPARE(pickEntries(w.app.form1().ComboBox1), companies(w.app));
    // The current data set's PDFs (3.pdf and archives/2025/1.pdf) are gone. Only the archive's PDF
    // remains.
    QCOMPARE(filesUnder(w.path(QStringLiteral("PDF"))), QStringList { QStringLiteral("9.pdf") });
    // No logo in the archive: the folder is there, empty, for the next one.
    QVERIFY(QFileInfo(w.path(QStringLiteral("logos"))).isDir());
    QCOMPARE(filesUnder(w.path(QStringLiteral("logos"))), QStringList());
    // The workspace stays on the company of the same name, under its new id.
    QCOMPARE(w.ws().state.id_entreprise, 2);
    QCOMPARE(child<QLabel>(w.ws(), "Label1")->text(), QStringLiteral("Acme"));
}

void ExchangeTest::refusalChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    // Each row pairs an operation with a target and a fragment that the single error message must
    // contain.
    QTest::addColumn<QString>("target"); // relative to the application folder
    QTest::addColumn<QString>("error"); // part of the message shown
    const QString noDatabase = QStringLiteral("ne contient pas de base de données (base.db)");
    const QString inData = QStringLiteral("cet emplacement fait partie des données de Korvane");
    // Without a database, the PDFs and logos would be replaced for nothing.
    QTest::newRow("import of PDFs and logos only") << "import"
                                                   << "" << noDatabase;
    QTest::newRow("export over base.db") << "export"
                                         << "base.db" << inData;
    QTest::newRow("export over the database journal") << "export"
                                                      << "base.db-journal" << inData;
    QTest::newRow("export into PDF") << "export"
                                     << "PDF/export.zip" << inData;
    QTest::newRow("export into a subfolder of PDF") << "export"
                                                    << "PDF/archives/export.zip" << inData;
    QTest::newRow("export over the folder PDF") << "export"
                                                << "PDF" << inData;
    QTest::newRow("export into logos") << "export"
                                       << "logos/export.zip" << inData;
    QTest::newRow("export over the folder logos") << "export"
                                                  << "logos" << inData;
    QTest::newRow("export into EXPORT") << "export"
                                        << "EXPORT/export.zip" << inData;
    QTest::newRow("export over the folder EXPORT") << "export"
                                                   << "EXPORT" << inData;
    QTest::newRow("export into sauvegardes") << "export"
                                             << "sauvegardes/export.zip" << inData;
    QTest::newRow("export over the folder sauvegardes") << "export"
                                                        << "sauvegardes" << inData;
    // Written over, the converter would make no PDF any more.
    QTest::newRow("export over the converter") << "export"
                                               << "html2pdf/lance.sh" << inData;
    QTest::newRow("export into html2pdf") << "export"
                                          << "html2pdf/export.zip" << inData;
    // The ".." part resolves back into PDF, so the check must work on the resolved path and not on
    // the text as typed.
    QTest::newRow("export spelled with a parent part") << "export"
                                                       << "sortie/../PDF/export.zip" << inData;
    // @LINK@ is replaced in the test by a symbolic link outside the application folder that points
    // back into it.
    QTest::newRow("export through a link to the folder") << "export"
                                                         << "@LINK@/logos/export.zip" << inData;
    QTest::newRow("export through a link to base.db") << "export"
                                                      << "@LINK@/base.db" << inData;
}

void ExchangeTest::refusalChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(QString, error);
    Workspace w;
    QTemporaryDir other;
    // Earlier exchanges have left the staging folder and a backup behind.
    w.exportTo(other.filePath(QStringLiteral("precedent.zip")));
    writeFile(w.path(QStringLiteral("sauvegardes/sauvegarde-2026-01-02-030405.zip")), "sauvegarde");
    // Checks that the earlier export really left files in EXPORT, so the comparisons on the
    // staging folder below mean something.
    QVERIFY(!filesUnder(w.path(QStringLiteral("EXPORT"))).isEmpty());
    QString zipFile;
    if (operation == QLatin1String("import")) {
        const QString source = other.filePath(QStringLiteral("source"));
        writeFile(source + QStringLiteral("/PDF/7.pdf"), "%PDF-1.4 sept");
        writeFile(source + QStringLiteral("/logos/1.png"), picture(Qt::green));
        // An archive with PDFs and a logo but no base.db, which must be refused as a whole.
        zipFile = other.filePath(QStringLiteral("sans-base.zip"));
        ZipFolder(source, zipFile);
    } else {
        // A link outside the application folder that leads back into it.
        const QString link = other.filePath(QStringLiteral("raccourci"));
        QVERIFY(QFile::link(QDir(w.app.dir()).absolutePath(), link));
        // QString::replace changes target in place and returns it. The link form becomes
        // "<temp>/raccourci/logos/export.zip", for example.
        zipFile = target.startsWith(QLatin1String("@LINK@")) ? target.replace(QLatin1String("@LINK@"), link)
                                                             : w.path(target);
    }
    // Cleared here, so the earlier export's message does not count against the refused operation.
    w.app.ui().reset();
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());
    const QStringList backups = filesUnder(w.path(QStringLiteral("sauvegardes")));
    const QStringList staged = filesUnder(w.path(QStringLiteral("EXPORT")));
    const QByteArray stagedDatabase = readFile(w.path(QStringLiteral("EXPORT/base.db")));
    // Lists every top-level entry, including hidden and system ones and links, so a stray file
    // next to base.db would be seen.
    const auto topLevel = [&w] {
        return QDir(w.app.dir())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList namesBefore = topLevel();

    if (operation == QLatin1String("import"))
        w.importFrom(zipFile);
    else
        w.exportTo(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList());
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(w.app.ui().errors[0].contains(error), qPrintable(w.app.ui().errors[0]));
    // The error quotes the chosen path between « and », exactly as the user gave it, including a
    // link's path.
    QVERIFY2(w.app.ui().errors[0].contains(QStringLiteral("« ") + zipFile + QStringLiteral(" »")),
        qPrintable(w.app.ui().errors[0]));
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
    QCOMPARE(filesUnder(w.path(QStringLiteral("sauvegardes"))), backups);
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    if (operation == QLatin1String("import")) {
        // What the refused archive held does not linger either.
        QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
    } else {
        QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), staged);
        // The staged database must keep its bytes, not only its name: a refused export must not
        // restage files.
        QCOMPARE(readFile(w.path(QStringLiteral("EXPORT/base.db"))), stagedDatabase);
        // Not even beside the database.
        QCOMPARE(topLevel(), namesBefore);
    }
    QVERIFY(w.app.db().isOpen());
    QCOMPARE(companies(w.app).size(), 2);
    QCOMPARE(w.ws().state.id_entreprise, w.acme);
    // A logo pixmap still showing means the window was not reloaded from a half-replaced data set.
    QVERIFY(!child<QLabel>(w.ws(), "Image1")->pixmap().isNull());
}

void ExchangeTest::unusableArchiveChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    // The first three rows fail while reading the ZIP itself. The last three read the ZIP but
    // reject the base.db inside it.
    QTest::newRow("not a ZIP") << "text"
                               << "Impossible de lire l'archive « ";
    QTest::newRow("truncated ZIP") << "truncated"
                                   << "Impossible de lire l'archive « ";
    QTest::newRow("missing file") << "missing"
                                  << "Impossible de lire l'archive « ";
    QTest::newRow("garbage base.db") << "garbage"
                                     << "L'archive « ";
    QTest::newRow("database without the tables") << "tables"
                                                 << "L'archive « ";
    QTest::newRow("base.db is a folder") << "folder"
                                         << "L'archive « ";
}

void ExchangeTest::unusableArchiveChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    Workspace w;
    QTemporaryDir other;
    const QString zipFile = other.filePath(QStringLiteral("archive.zip"));
    const QString source = other.filePath(QStringLiteral("source"));
    writeFile(source + QStringLiteral("/PDF/8.pdf"), "%PDF-1.4 huit");
    if (kind == QLatin1String("text")) {
        writeFile(zipFile, "Ceci n'est pas une archive.");
    } else if (kind == QLatin1String("truncated")) {
        // The end of a ZIP holds its central directory, so cutting off the last third of a real
        // export leaves an archive that cannot be read.
        w.exportTo(zipFile);
        QByteArray bytes = readFile(zipFile);
        bytes.chop(bytes.size() / 3);
        writeFile(zipFile, bytes);
    } else if (kind == QLatin1String("garbage")) {
        // 300 repeats of a 15-byte text give 4500 bytes that do not start like an SQLite file.
        writeFile(source + QStringLiteral("/base.db"), QByteArray("n'importe quoi ").repeated(300));
    } else if (kind == QLatin1String("tables")) {
        // A database that opens but has only a partial entreprise table and none of the other
        // tables.
        QVERIFY(QDir().mkpath(source));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open((source + QStringLiteral("/base.db")).toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(db, "CREATE TABLE entreprise (id INTEGER, nom TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    } else if (kind == QLatin1String("folder")) {
        writeFile(source + QStringLiteral("/base.db/x"), "x");
    }
    // For "text" and "missing" no base.db is written, so nothing is zipped. "missing" therefore
    // points at a file that never exists, and "text" keeps its plain-text file.
    if (QFileInfo::exists(source + QStringLiteral("/base.db")))
        ZipFolder(source, zipFile);
    w.app.ui().reset();
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList());
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(w.app.ui().errors[0].startsWith(error), qPrintable(w.app.ui().errors[0]));
    // Rows whose error starts with "L'archive" must also say that the database is not valid, which
    // tells them apart from read failures.
    if (error.startsWith(QStringLiteral("L'archive")))
        QVERIFY2(w.app.ui().errors[0].contains(
                     QStringLiteral("ne contient pas une base de données Korvane valide")),
            qPrintable(w.app.ui().errors[0]));
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
    // A refusal happens before the backup step, so not even the sauvegardes folder is created.
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("sauvegardes"))));
    QCOMPARE(companies(w.app).size(), 2);
    QCOMPARE(w.ws().state.id_entreprise, w.acme);
    QVERIFY(!child<QLabel>(w.ws(), "Image1")->pixmap().isNull());
}

void ExchangeTest::entriesOutsideAreNotWritten_data()
{
    QTest::addColumn<QList<RawEntry>>("hostile");
    QTest::addColumn<QString>("absent"); // relative to the application folder
    // The entry climbs out of the folder it is unpacked into. absent names the file that must not
    // appear in the application folder.
    QTest::newRow("parent part") << QList<RawEntry> { { "../piege.txt", "piège" } } << "piege.txt";
    QTest::newRow("parent part into PDF")
        << QList<RawEntry> { { "logos/../../PDF/piege.pdf", "piège" } } << "PDF/piege.pdf";
    // absent is empty here: only the outside folder is checked, since the path is absolute.
    QTest::newRow("absolute") << QList<RawEntry> { { "@OUTSIDE@/piege.txt", "piège" } } << "";
    // The third field marks the entry as a symbolic link whose content is its target, here a file
    // outside the application folder.
    QTest::newRow("symbolic link") << QList<RawEntry> { { "PDF/lien.pdf", "@OUTSIDE@/cible", true } }
                                   << "PDF/lien.pdf";
}

void ExchangeTest::entriesOutsideAreNotWritten()
{
    QFETCH(QList<RawEntry>, hostile);
    QFETCH(QString, absent);
    Workspace w;
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("cible")), "intact");
    const QString zipFile = w.path(QStringLiteral("export.zip"));
    // A real export, to which the hostile entries are then added. The rest of the archive is still
    // valid and must import.
    w.exportTo(zipFile);
    const DataSetSnapshot atExport = dataSetSnapshot(w.app.dir());
    for (RawEntry &entry : hostile) {
        // The placeholder is replaced in the bytes of both the name and the content, using the
        // platform's encoding of the temporary path.
        entry.name.replace("@OUTSIDE@", QFile::encodeName(outside.path()));
        entry.data.replace("@OUTSIDE@", QFile::encodeName(outside.path()));
    }
    addRawEntries(zipFile, hostile);

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.app.ui().messages, (QStringList { exported, imported }));
    QCOMPARE(dataSetSnapshot(w.app.dir()), atExport);
    QCOMPARE(filesUnder(outside.path()), QStringList { QStringLiteral("cible") });
    QCOMPARE(readFile(outside.filePath(QStringLiteral("cible"))), QByteArray("intact"));
    if (!absent.isEmpty()) {
        // isSymLink is checked as well because exists() is false for a link whose target is
        // missing.
        QVERIFY(!QFileInfo(w.path(absent)).exists() && !QFileInfo(w.path(absent)).isSymLink());
        // The hostile entry must not remain in the staging folder as a link either.
        QVERIFY(!QFileInfo(w.path(QStringLiteral("EXPORT/")) + absent).isSymLink());
    }
}

void ExchangeTest::archiveInsideTheStagingFolder()
{
    Workspace w;
    // The export refuses to write there; the archive is put there by hand.
    const QString exportedFile = w.path(QStringLiteral("export.zip"));
    w.exportTo(exportedFile);
    QCOMPARE(w.app.ui().messages, QStringList { exported });
    const QString zipFile = w.path(QStringLiteral("EXPORT/export.zip"));
    // Copied by hand into EXPORT, the folder the import unpacks into, so the import reads an
    // archive that lies where it writes.
    QVERIFY(QFile::copy(exportedFile, zipFile));
    const DataSetSnapshot atExport = dataSetSnapshot(w.app.dir());
    // Removed so that the import's result shows it restored the archive's PDF.
    QVERIFY(QFile::remove(w.path(QStringLiteral("PDF/3.pdf"))));

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.app.ui().messages, (QStringList { exported, imported }));
    QCOMPARE(dataSetSnapshot(w.app.dir()), atExport);
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    // The staging folder ends up empty, including the archive that was put there.
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
}

void ExchangeTest::failedBackupReplacesNothing()
{
    Workspace w;
    const QString zipFile = w.path(QStringLiteral("export.zip"));
    w.exportTo(zipFile);
    w.app.addCompany(QStringLiteral("Nouvelle"));
    writeFile(w.path(QStringLiteral("PDF/4.pdf")), "%PDF-1.4 facture 4");
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());
    // Without the safety copy of the current data set, nothing is replaced.
    writeFile(w.path(QStringLiteral("sauvegardes")), "un fichier, pas un dossier");

    w.importFrom(zipFile);
    // Only the earlier export's message is recorded: the import never reports success.
    QCOMPARE(w.app.ui().messages, QStringList { exported });
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(w.app.ui().errors[0].contains(QStringLiteral("rien n'a été importé")),
        qPrintable(w.app.ui().errors[0]));
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    // The company added after the export is still there, so the database was not replaced.
    QCOMPARE(companies(w.app).size(), 3);
    QVERIFY(!child<QLabel>(w.ws(), "Image1")->pixmap().isNull());
}

void ExchangeTest::cancelledDialogsChangeNothing()
{
    Workspace w;
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());
    w.exportTo(QString());
    w.importFrom(QString());
    // Both dialogs did open. Their empty answers, which stand for a cancel, end each operation
    // before any step runs.
    QCOMPARE(w.app.ui().fileDialogs.size(), 2);
    QCOMPARE(w.app.ui().messages, QStringList());
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
    // A cancelled exchange must not even create the staging or backup folders.
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("EXPORT"))));
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("sauvegardes"))));
    QVERIFY(w.app.db().isOpen());
    QVERIFY(!child<QLabel>(w.ws(), "Image1")->pixmap().isNull());
}

// The import writes what it unpacks twice (into EXPORT, then beside the data
// set) and the backup of the data set in place: an archive whose content
// fits once beside the reserve but not twice is refused before anything is
// written, for disk space.
void ExchangeTest::zipBombIsRefusedForDiskSpace()
{
    Workspace w;
    const QStorageInfo disk(w.app.dir());
    const quint64 available = quint64(disk.bytesAvailable());
    // The reserve is the larger of 500 MiB and a tenth of the volume. On a 100 GiB volume the
    // tenth, 10 GiB, wins.
    const quint64 reserve = std::max<quint64>(500ULL << 20, quint64(disk.bytesTotal()) / 10);
    // Without 256 MiB beyond the reserve, one copy and two copies of the declared size cannot be
    // told apart, so the test is skipped.
    if (available < reserve + (256ULL << 20))
        QSKIP("too little free space to tell one copy from two");
    // Three quarters of what is free beyond the reserve. With 50 GiB free and a 10 GiB reserve
    // this gives 30 GiB, which fits in 40 GiB once but not twice.
    const quint64 declared = (available - reserve) / 4 * 3;
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("source.db"));
    {
        Database db;
        db.setPath(source);
        // The Database is used without an explicit open(). The exec is relied on to make base.db
        // with the program's tables, which the INSERT needs.
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES (:N)"), { QStringLiteral("Bombe") });
    }
    const QString zipFile = other.filePath(QStringLiteral("bombe.zip"));
    writeBomb(zipFile, readFile(source), declared);
    // One entry for base.db plus a rounded-up division by each, with 0xFFFFFEFF being each − 1.
    // For example, 30 GiB gives 7.5, rounded up to 8, so 9 entries.
    QCOMPARE(sortedEntryNames(zipFile).size(), 1 + int((declared + 0xFFFFFEFF) / 0xFFFFFF00));
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());

    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList());
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(w.app.ui().errors[0].startsWith(QStringLiteral("Espace disque insuffisant")),
        qPrintable(w.app.ui().errors[0]));
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    QCOMPARE(companies(w.app).size(), 2);
}

void ExchangeTest::startEmptiesWhatAnInterruptedImportUnpacked_data()
{
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("import stopped while unpacking") << true;
    // The staging folder keeps the last export's files.
    QTest::newRow("after an export") << false;
}

void ExchangeTest::startEmptiesWhatAnInterruptedImportUnpacked()
{
    QFETCH(bool, interrupted);
    const QStringList staged { QStringLiteral("PDF/1.pdf"), QStringLiteral("base.db") };
    // The lambda prepares the folder before the application starts. It places the staged files
    // and, for the interrupted row, the .import-depaquetage marker.
    AppFixture app([&](const QString &dir) {
        for (const QString &file : staged)
            writeFile(dir + QStringLiteral("EXPORT/") + file, "déjà là");
        if (interrupted)
            writeFile(dir + QStringLiteral(".import-depaquetage"), "");
    });
    QCOMPARE(app.ui().errors, QStringList());
    // With the marker present, the start empties EXPORT. Without it, the last export's staged
    // files are kept.
    QCOMPARE(filesUnder(app.dir() + QStringLiteral("EXPORT")), interrupted ? QStringList() : staged);
    QCOMPARE(importLeftovers(app.dir()), QStringList());
}

void ExchangeTest::existingFilesAreReplacedOnlyIfTheUserAgrees_data()
{
    QTest::addColumn<QString>("operation"); // "export" or "comptable"
    QTest::addColumn<QString>("existing"); // the file already there
    QTest::addColumn<bool>("agreed");
    QTest::newRow("data set, replaced") << "export"
                                        << "sortie.zip" << true;
    QTest::newRow("data set, kept") << "export"
                                    << "sortie.zip" << false;
    QTest::newRow("accountant's archive, replaced") << "comptable"
                                                    << "sortie.zip" << true;
    QTest::newRow("accountant's journal, kept") << "comptable"
                                                << "sortie.csv" << false;
}

// The save dialog does not ask: the program does, before writing anything.
void ExchangeTest::existingFilesAreReplacedOnlyIfTheUserAgrees()
{
    QFETCH(QString, operation);
    QFETCH(QString, existing);
    QFETCH(bool, agreed);
    Workspace w;
    QTemporaryDir out;
    const QString zipFile = out.filePath(QStringLiteral("sortie.zip"));
    // For the journal row the existing file is sortie.csv while the chosen path is sortie.zip. The
    // question must name the .csv, so the accountant export also checks the journal beside the
    // archive.
    const QString earlier = out.filePath(existing);
    writeFile(earlier, "fichier précédent");
    w.app.ui().confirmAnswers.enqueue(agreed);
    if (operation == QLatin1String("export")) {
        w.exportTo(zipFile);
    } else {
        // The accountant export button sits on the TabSheetSuivi page, which is made current
        // before the click.
        child<QTabWidget>(w.ws(), "PageControl1")->setCurrentWidget(child<QWidget>(w.ws(), "TabSheetSuivi"));
        // The queued period answers the period dialog that the click opens before the file dialog.
        w.app.ui().periodAnswers.enqueue(Period { QDate(2025, 1, 1), QDate(2025, 12, 31) });
        w.app.ui().fileAnswers.enqueue(zipFile);
        QTest::mouseClick(child<QPushButton>(w.ws(), "ButtonExportComptable"), Qt::LeftButton);
    }
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(w.app.ui().questions,
        QStringList {
            QStringLiteral("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?").arg(earlier) });
    // The earlier file changes exactly when the user agreed to replace it.
    QCOMPARE(readFile(earlier) != QByteArray("fichier précédent"), agreed);
    QCOMPARE(w.app.ui().messages.size(), agreed ? 1 : 0);
    if (!agreed)
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList { existing });
}

void ExchangeTest::accountantExportRefusesTheApplicationFolder_data()
{
    QTest::addColumn<QString>("target"); // relative to the application folder
    QTest::newRow("archive over the converter") << "html2pdf/lance.sh";
    QTest::newRow("journal beside the converter") << "html2pdf/lance.zip";
    QTest::newRow("over the database") << "base.db";
    QTest::newRow("into a backup folder") << "sauvegardes/compta.zip";
}

void ExchangeTest::accountantExportRefusesTheApplicationFolder()
{
    QFETCH(QString, target);
    Workspace w;
    // Puts the converter's files under html2pdf, so the targets inside html2pdf hit real files.
    installConverter(w.app.dir());
    const QByteArray converter = readFile(w.path(QStringLiteral("html2pdf/lance.sh")));
    const QStringList converterFiles = filesUnder(w.path(QStringLiteral("html2pdf")));
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());
    child<QTabWidget>(w.ws(), "PageControl1")->setCurrentWidget(child<QWidget>(w.ws(), "TabSheetSuivi"));
    w.app.ui().periodAnswers.enqueue(Period { QDate(2025, 1, 1), QDate(2025, 12, 31) });
    w.app.ui().fileAnswers.enqueue(w.path(target));
    QTest::mouseClick(child<QPushButton>(w.ws(), "ButtonExportComptable"), Qt::LeftButton);
    QCOMPARE(w.app.ui().messages, QStringList());
    // No replace question is asked even over base.db, which exists: the location is refused before
    // the question.
    QCOMPARE(w.app.ui().questions, QStringList());
    QCOMPARE(w.app.ui().errors.size(), 1);
    QVERIFY2(
        w.app.ui().errors[0].contains(QStringLiteral("cet emplacement fait partie des données de Korvane")),
        qPrintable(w.app.ui().errors[0]));
    QCOMPARE(readFile(w.path(QStringLiteral("html2pdf/lance.sh"))), converter);
    // The converter's files (lance.sh, its stylesheet and fonts), and no other.
    QCOMPARE(filesUnder(w.path(QStringLiteral("html2pdf"))), converterFiles);
    // Makes sure lance.sh was really installed, so the comparisons on the converter folder cannot
    // pass empty.
    QVERIFY(converterFiles.contains(QStringLiteral("lance.sh")));
    QCOMPARE(dataSetSnapshot(w.app.dir()), before);
}

void ExchangeTest::hostileDatabases_data()
{
    // "program" starts from the program's own schema, "old" runs the SQL on an empty file, and
    // "none" zips no base.db at all.
    QTest::addColumn<QString>("layout"); // program, old or none
    QTest::addColumn<QString>("sql"); // run on the archive's base.db
    QTest::addColumn<bool>("keepWal"); // the archive holds base.db-wal
    QTest::addColumn<QString>("refusal"); // part of the message; empty when imported
    QTest::addColumn<QString>("ids"); // what idsOf() reads after the import
    QTest::addColumn<qint64>("nextCompany"); // the id of the next company added

    // Every row that starts with this prefix has Acme as id 1, so the workspace check by name is
    // meaningful.
    const QString acme = QStringLiteral("INSERT INTO entreprise (id, nom) VALUES (1, 'Acme');");
    // The triggers would delete or double rows when they fire. After the import they are gone, as
    // the schema comparison shows, and the rows stay as inserted.
    QTest::newRow("triggers") << "program"
                              << acme
            + "INSERT INTO client (id, identifiant, entreprise) VALUES (1, 'C1', 1);"
              "CREATE TRIGGER efface AFTER INSERT ON client BEGIN DELETE FROM facture_devis; END;"
              "CREATE TRIGGER double AFTER UPDATE ON ligne_facture_devis BEGIN "
              "UPDATE ligne_facture_devis SET prix_unitaire = prix_unitaire * 2; END;"
                              << false << ""
                              << "entreprise 1; client 1/1; facture_devis ; ligne_facture_devis "
                              << qint64(2);
    // The recursive view never ends if it is queried. It is dropped along with the extra table and
    // index, and the schema matches the program's.
    QTest::newRow("view, table and index of its own")
        << "program"
        << acme
            + "CREATE VIEW boucle AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
              "SELECT n FROM r; CREATE TABLE en_plus (x); CREATE INDEX client_nom ON client (nom);"
        << false << ""
        << "entreprise 1; client ; facture_devis ; ligne_facture_devis " << qint64(2);
    // The index's stored SQL no longer matches its content, which is only possible through
    // writable_schema. The import refuses the database as damaged.
    QTest::newRow("index rewritten through writable_schema") << "program"
                                                             << acme
            + "INSERT INTO entreprise (id, nom) VALUES (2, 'Bêta');"
              "INSERT INTO client (id, identifiant, nom, entreprise) VALUES (1, 'C1', 'Un', 2), (2, 'C2', "
              "'Deux', 1); PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX "
              "client_entreprise ON client (nom, identifiant)' WHERE name = 'client_entreprise';"
                                                             << false << "la base est endommagée"
                                                             << "" << qint64(0);
    // The database is in WAL mode but the archive has no -wal file. It is refused either way, as
    // the next row shows.
    QTest::newRow("WAL header") << "program"
                                << "PRAGMA journal_mode = WAL;" + acme << false << "mode WAL"
                                << "" << qint64(0);
    QTest::newRow("-wal entry") << "program"
                                << "PRAGMA journal_mode = WAL;" + acme << true << "mode WAL"
                                << "" << qint64(0);
    // 2147483647 is 2^31 − 1, and the following ids pass it. The expected ids and the next
    // company, 2147483648, show they are kept at full width.
    QTest::newRow("ids near 2^31")
        << "program"
        << "INSERT INTO entreprise (id, nom) VALUES (2147483647, 'Acme');"
           "INSERT INTO client (id, identifiant, entreprise) VALUES (2147483648, 'C1', 2147483647);"
           "INSERT INTO facture_devis (id, nom, client, entreprise, date_) VALUES (2147483649, 'F1', "
           "2147483648, "
           "2147483647, '2024-03-15'); INSERT INTO ligne_facture_devis (id, facture_devis) VALUES "
           "(2147483650, 2147483649);"
        << false << ""
        << "entreprise 2147483647; client 2147483648/2147483647; facture_devis "
           "2147483649/2147483648/2147483647; ligne_facture_devis 2147483650/2147483649"
        << qint64(2147483648);
    // 4294967297 is 2^32 + 1, whose low 32 bits equal 1, the id of the other invoice. Both
    // invoices and their lines must stay distinct.
    QTest::newRow("ids above 2^32, one 32-bit part shared")
        << "program"
        << acme
            + "INSERT INTO facture_devis (id, nom, client, entreprise, date_) VALUES (1, 'A', 0, 1, "
              "'2024-03-15'), (4294967297, 'B', 0, 1, '2024-03-15'); INSERT INTO ligne_facture_devis (id, "
              "facture_devis) VALUES (1, 1), (2, "
              "4294967297);"
        << false << ""
        << "entreprise 1; client ; facture_devis 1/0/1,4294967297/0/1; ligne_facture_devis 1/1,2/4294967297"
        << qint64(2);
    // Company 3 was deleted; its client stays and must not pass to the next company.
    QTest::newRow("old format without AUTOINCREMENT")
        << "old"
        << "CREATE TABLE entreprise (id INTEGER PRIMARY KEY, nom TEXT, mode_tva TEXT, tva INTEGER, email "
           "TEXT, adresse TEXT, telephone TEXT, siret TEXT, siren TEXT, forme TEXT, logo TEXT);"
           "CREATE TABLE client (id INTEGER PRIMARY KEY, identifiant TEXT, nom TEXT, adresse TEXT, numero "
           "INTEGER, entreprise INTEGER);"
           "CREATE TABLE facture_devis (id INTEGER PRIMARY KEY, nom TEXT, est_devis INTEGER, mode_tva TEXT, "
           "tva INTEGER, numero INTEGER, date_ TEXT, client INTEGER, infos_complementaires TEXT, entreprise "
           "INTEGER, deja_paye INTEGER);"
           "CREATE TABLE ligne_facture_devis (id INTEGER PRIMARY KEY, facture_devis INTEGER, reference TEXT, "
           "description TEXT, quantite INTEGER, prix_unitaire INTEGER, ordre INTEGER);"
           "CREATE TABLE derniers_numeros (entreprise INTEGER, dernier_client INTEGER, derniere_facture "
           "INTEGER, dernier_devis INTEGER);"
           "INSERT INTO entreprise (id, nom) VALUES (1, 'Acme'), (2, 'Bêta');"
           "INSERT INTO client (id, identifiant, entreprise) VALUES (1, 'C1', 3);"
        << false << ""
        << "entreprise 1,2; client 1/3; facture_devis ; ligne_facture_devis " << qint64(4);
    // Without base.db the archive is refused as a whole.
    QTest::newRow("no base.db") << "none"
                                << "" << false << "ne contient pas de base de données (base.db)"
                                << "" << qint64(0);
    // A column that holds an id contains text. The error names the table, the row and the value.
    QTest::newRow("text id")
        << "program"
        << acme + "INSERT INTO facture_devis (id, nom, client, entreprise) VALUES (1, 'F1', 'abc', 1);"
        << false
        << "table facture_devis, ligne 1 : la colonne client vaut « abc », qui n'est pas un "
           "identifiant"
        << "" << qint64(0);
    // An id below zero is refused in the same way, and the message quotes the value -3.
    QTest::newRow("negative id") << "program"
                                 << "INSERT INTO entreprise (id, nom) VALUES (1, 'Acme'), (-3, 'Moins');"
                                 << false << "table entreprise, ligne 1 : la colonne id vaut « -3 »"
                                 << "" << qint64(0);
    // Refused at the start as well (test_schema).
    QTest::newRow("negative version")
        << "program" << acme + "PRAGMA user_version = -1;" << false << "numéro de version inconnu (-1)"
        << "" << qint64(0);
}

// ids and nextCompany are only checked for rows that import. For a refused row they stay empty or
// zero.
void ExchangeTest::hostileDatabases()
{
    QFETCH(QString, layout);
    QFETCH(QString, sql);
    QFETCH(bool, keepWal);
    QFETCH(QString, refusal);
    QFETCH(QString, ids);
    QFETCH(qint64, nextCompany);
    Workspace w;
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("source/"));
    writeFile(source + QStringLiteral("PDF/8.pdf"), "%PDF-1.4 huit");
    // Opening a Database on the source path gives it the program's schema, on which the row's SQL
    // is then run.
    if (layout == QLatin1String("program")) {
        Database db;
        db.setPath(source + QStringLiteral("base.db"));
        db.open();
    }
    if (layout != QLatin1String("none"))
        QVERIFY(runSql(source + QStringLiteral("base.db"), sql, keepWal));
    // The -wal file exists exactly when the row asks for it, because runSql kept it by skipping
    // the checkpoint.
    QCOMPARE(QFileInfo::exists(source + QStringLiteral("base.db-wal")), keepWal);
    const QString zipFile = other.filePath(QStringLiteral("archive.zip"));
    ZipFolder(source, zipFile);
    const DataSetSnapshot before = dataSetSnapshot(w.app.dir());
    QTemporaryDir fresh;
    Database program;
    // A Database on an empty temporary folder gives the program's own schema objects, to which the
    // imported schema must match.
    program.setPath(fresh.filePath(QStringLiteral("base.db")));
    const QStringList programObjects = schemaObjects(program);

    w.importFrom(zipFile);
    if (!refusal.isEmpty()) {
        QCOMPARE(w.app.ui().messages, QStringList());
        QCOMPARE(w.app.ui().errors.size(), 1);
        QVERIFY2(w.app.ui().errors[0].contains(refusal), qPrintable(w.app.ui().errors[0]));
        QCOMPARE(dataSetSnapshot(w.app.dir()), before);
        QCOMPARE(w.ws().state.id_entreprise, w.acme);
    } else {
        QCOMPARE(w.app.ui().errors, QStringList());
        QCOMPARE(w.app.ui().messages, QStringList { imported });
        QCOMPARE(schemaObjects(w.app.db()), programObjects);
        QCOMPARE(idsOf(w.app.db()), ids);
        // The workspace follows Acme by name to whatever id it has in the imported data.
        QCOMPARE(w.ws().state.id_entreprise,
            w.app.db().scalarId(QStringLiteral("SELECT id FROM entreprise WHERE nom = 'Acme'")));
        w.app.db().exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Nouvelle')"));
        // The next id shows the sequence the import set. For example, it is 4 in the old format,
        // where deleted company 3 must not be reused.
        QCOMPARE(w.app.db().scalarId(QStringLiteral("SELECT last_insert_rowid()")), nextCompany);
    }
    QCOMPARE(importLeftovers(w.app.dir()), QStringList());
    QCOMPARE(filesUnder(w.path(QStringLiteral("EXPORT"))), QStringList());
}

void ExchangeTest::exportReadsTheWriteAheadLog()
{
    Workspace w;
    // Recent work that only the write-ahead log holds while the program runs.
    w.app.db().exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    w.app.addCompany(QStringLiteral("Récente"));
    // Checks that the log really holds the new row while base.db alone does not yet.
    QVERIFY(QFileInfo(w.path(QStringLiteral("base.db-wal"))).size() > 0);
    const DataSetSnapshot atExport = dataSetSnapshot(w.app.dir());
    const QString zipFile = w.path(QStringLiteral("export.zip"));
    w.exportTo(zipFile);
    QCOMPARE(w.app.ui().messages, QStringList { exported });

    // Deleting the row and importing shows that the archive brought Récente back from what the log
    // held at export.
    w.app.db().exec(QStringLiteral("DELETE FROM entreprise WHERE nom = :N"), { QStringLiteral("Récente") });
    w.importFrom(zipFile);
    QCOMPARE(w.app.ui().errors, QStringList());
    QCOMPARE(dataSetSnapshot(w.app.dir()), atExport);
    QCOMPARE(companies(w.app),
        (QStringList { QStringLiteral("Acme"), QStringLiteral("Récente"), QStringLiteral("Zèbre & fils") }));
}

// An archive of a version before invoices were issued brings its own PDFs:
// its invoices are issued by those, not by the PDFs of the data set that
// the import replaces.
void ExchangeTest::anOlderArchiveIsIssuedByItsOwnPdfs()
{
    QTemporaryDir source;
    const QString old = source.filePath(QStringLiteral("base.db"));
    {
        Database db;
        db.setPath(old);
        db.exec(QStringLiteral("INSERT INTO facture_devis (id, nom, est_devis, numero, entreprise) VALUES "
                               "(1, 'F1', 0, 1, 1), (2, 'F2', 0, 2, 1)"));
        // Turns the database's tables back to an earlier schema layout, as an older version would
        // have left them.
        rewindSchemaTables(db, 11);
    }
    const QString zipFile = source.filePath(QStringLiteral("archive.zip"));
    // The archive's only PDF is PDF/1.pdf, while the current data set holds PDF/2.pdf.
    writeRawArchive(zipFile, { { "base.db", readFile(old) }, { "PDF/1.pdf", "%PDF-1.4 1" } });
    AppFixture app;
    writeFile(app.dir() + QStringLiteral("PDF/2.pdf"), "%PDF-1.4 2");

    // Constructing the import prepares the new data set under importNewPrefix, which is opened
    // read-only below before anything replaces the current one.
    DataSetImport import(app.dir(), zipFile);
    Database prepared;
    prepared.setPath(app.dir() + importNewPrefix + QStringLiteral("base.db"), Database::Mode::ReadOnly);
    // Invoice 1 has its PDF in the archive, so it is marked issued. Invoice 2's PDF exists only in
    // the data set being replaced, so it is not.
    QCOMPARE(prepared.scalarInt(QStringLiteral("SELECT emise FROM facture_devis WHERE id = 1")), 1);
    QCOMPARE(prepared.scalarInt(QStringLiteral("SELECT emise FROM facture_devis WHERE id = 2")), 0);
}

// Builds a main() that creates the application object and runs every test slot of ExchangeTest.
QTEST_MAIN(ExchangeTest)
#include "test_exchange.moc"
