/*
 * Builds a throwaway application folder and drives the real windows on it, as a user would. The
 * constructor prepares the folder before it creates the windows, so anything prepare writes is
 * already there when they start. The free helpers copy the converter from the source tree, look a
 * document up by its name, and try an archive import on a fresh folder. The import helper reports
 * the import's refusal and whether the folder's data set was left as it was.
 */
#include "AppFixture.h"

#include "TestFiles.h"
#include "main/gui/Controls.h"
#include "output/DataSetArchive.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QtTest>

// With a name, QTemporaryDir replaces the trailing XXXXXX with random characters, so each fixture
// gets a folder of its own.
AppFixture::AppFixture(const std::function<void(const QString &dir)> &prepare, const QString &folderName)
    : m_folder(folderName.isEmpty()
            ? QString()
            : QDir::tempPath() + QLatin1Char('/') + folderName + QStringLiteral("-XXXXXX"))
    , m_ui(&installScriptedPlatform())
{
    // The subfolders exist before prepare runs, so prepare can put logos or PDFs into them.
    QDir(m_folder.path()).mkpath(QStringLiteral("logos"));
    QDir(m_folder.path()).mkpath(QStringLiteral("PDF"));
    if (prepare)
        prepare(dir());
    m_windows = std::make_unique<Windows>(m_folder.path() + QStringLiteral("/korvane"));
    form1().show();
}

AppFixture::~AppFixture() = default;

QString AppFixture::dir() const
{
    return m_folder.path() + QLatin1Char('/');
}

int AppFixture::addCompany(const QString &name)
{
    db().exec(QStringLiteral("insert into entreprise (nom, mode_tva) values(:N, :M)"),
        { name, QStringLiteral("TVA non applicable, art. 293-B du CGI") });
    return db().scalarInt(QStringLiteral("SELECT id FROM entreprise WHERE nom = :N"), { name });
}

void AppFixture::open(const QString &name)
{
    form1().rafraichitEntreprises();
    if (!form1().ComboBox1->selectFirstEqual(name))
        qFatal("no company named %s", qPrintable(name));
    // Lay the window out first: a group shown by the refresh has no size yet.
    form1().layout()->activate();
    // Posted events such as layout requests are delivered before the click, so the button has its
    // final geometry when QTest clicks at its centre.
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(form1().Button2, Qt::LeftButton);
    if (!form2().isVisible())
        qFatal("the workspace did not open on %s", qPrintable(name));
}

namespace {
void copyConverterFiles(const QString &dir, std::initializer_list<const char *> names)
{
    const QString target = dir + QStringLiteral("html2pdf/");
    QDir().mkpath(target);
    for (const char *name : names) {
        const QString to = target + QLatin1String(name);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first. The
        // owner execute bit lets lance.sh be run.
        QFile::remove(to);
        QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/html2pdf/") + QLatin1String(name), to);
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
}
} // namespace

void installConverter(const QString &dir)
{
    copyConverterFiles(dir, { "lance.sh", "page.css", "KorvaneLatin-Regular.ttf", "KorvaneLatin-Bold.ttf" });
}

void installWarmConverter(const QString &dir)
{
    installConverter(dir);
    copyConverterFiles(dir, { "convertisseur.py" });
}

qint64 documentNamed(Database &db, const QString &nom)
{
    return db.scalarId(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
}

ImportOutcome importIntoFreshFolder(const QString &zipFile)
{
    AppFixture app;
    const DataSetSnapshot before = dataSetSnapshot(app.dir());
    ImportOutcome outcome;
    try {
        DataSetImport import(app.dir(), zipFile);
    } catch (const FileError &error) {
        outcome.refusal = error.message();
    }
    // The snapshots are compared whatever the outcome, so a refused import that still changed the
    // folder shows as dataSetKept false.
    outcome.dataSetKept = dataSetSnapshot(app.dir()) == before;
    return outcome;
}
