#include "AppFixture.h"
#include "TestFiles.h"

#include "output/DataSetArchive.h"
#include "storage/Database.h"

#include <QTemporaryDir>
#include <QtTest>

// An import of many files tells its progress file by file, through the
// unpacking and through the backup of the data set it replaces: the busy
// window repaints and handles events at each call, where 100 000 entries
// once held it still for two minutes after the unpacking.
namespace {
struct Call {
    int done;
    int total;
};

// The calls of one phase: from 0 to its total, never backwards.
bool countsUp(const QList<Call> &calls, int total)
{
    if (calls.isEmpty() || calls.first().done != 0 || calls.last().done != total)
        return false;
    for (qsizetype i = 1; i < calls.size(); ++i) {
        if (calls[i].total != total || calls[i].done < calls[i - 1].done)
            return false;
    }
    return true;
}
} // namespace

class ImportProgressTest : public QObject {
    Q_OBJECT
private slots:
    void everyFileIsCounted_data();
    void everyFileIsCounted();
};

void ImportProgressTest::everyFileIsCounted_data()
{
    QTest::addColumn<int>("pdfs"); // in the archive
    QTest::addColumn<int>("currentPdfs"); // in the data set replaced
    QTest::newRow("no PDF") << 0 << 0;
    QTest::newRow("one PDF over none") << 1 << 0;
    QTest::newRow("3 000 PDFs over 20") << 3000 << 20;
}

void ImportProgressTest::everyFileIsCounted()
{
    QFETCH(int, pdfs);
    QFETCH(int, currentPdfs);
    QTemporaryDir source;
    const QString file = source.filePath(QStringLiteral("base.db"));
    {
        Database db;
        db.setPath(file);
        db.exec(QStringLiteral("INSERT INTO entreprise (nom) VALUES ('Acme')"));
    }
    QList<RawEntry> entries { { "base.db", readFile(file) } };
    for (int id = 1; id <= pdfs; ++id)
        entries.append(
            { QByteArray("PDF/") + QByteArray::number(id) + ".pdf", "%PDF-1.4 " + QByteArray::number(id) });
    const QString zipFile = source.filePath(QStringLiteral("archive.zip"));
    writeRawArchive(zipFile, entries);

    AppFixture app([&](const QString &dir) {
        for (int id = 1; id <= currentPdfs; ++id)
            writeFile(dir + QStringLiteral("PDF/%1.pdf").arg(id), "%PDF-1.4 actuel");
    });
    QList<QList<Call>> phases;
    const auto progress = [&phases](int done, int total) {
        // A phase begins where the count starts again or changes its total.
        if (phases.isEmpty() || done < phases.last().last().done || total != phases.last().last().total)
            phases.append(QList<Call>());
        phases.last().append({ done, total });
    };
    {
        DataSetImport import(app.dir(), zipFile, progress);
        QCOMPARE(phases.size(), 1);
        QVERIFY(countsUp(phases[0], pdfs + 1));
        import.replace(app.db());
    }
    QCOMPARE(phases.size(), 2);
    // The backup holds base.db and the PDFs replaced.
    QVERIFY(countsUp(phases[1], currentPdfs + 1));

    QCOMPARE(filesUnder(app.dir() + QStringLiteral("PDF")).size(), pdfs);
    if (pdfs > 0)
        QCOMPARE(readFile(app.dir() + QStringLiteral("PDF/%1.pdf").arg(pdfs)),
            "%PDF-1.4 " + QByteArray::number(pdfs));
    QCOMPARE(filesUnder(app.dir() + QStringLiteral("EXPORT")), QStringList());
    QCOMPARE(importLeftovers(app.dir()), QStringList());
}

QTEST_MAIN(ImportProgressTest)
#include "test_import_progress.moc"
