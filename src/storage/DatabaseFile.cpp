#include "storage/DatabaseFile.h"

#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/NumberBounds.h"
#include "storage/Schema.h"
#include "storage/SqliteValues.h"
#include "storage/StoredText.h"
#include "storage/Transaction.h"
#include "storage/UniqueIds.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {
const QString integerType = QStringLiteral("integer");

// A database in WAL mode keeps its last changes in a file of its own beside
// it, which an archive does not reliably carry: read without it, the file
// would give an earlier state, or none of its tables at all.
QString journalProblem(const QString &file)
{
    QFile database(file);
    if (!database.open(QIODevice::ReadOnly))
        return database.errorString();
    const QByteArray header = database.read(20);
    if (header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3"))
        && (header[18] == 2 || header[19] == 2))
        return QStringLiteral("la base est en mode WAL : ses dernières modifications sont dans un journal à "
                              "part, que l'import n'applique pas");
    return {};
}

// What is wrong with the file, looked at read-only; empty when nothing is.
// Its version is given in *version.
QString problemOf(const QString &file, int *version)
{
    Database db;
    db.setPath(file, Database::Mode::ReadOnly);
    try {
        if (db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
            return QStringLiteral("la base est endommagée");
        QSet<QString> present;
        ResultSet tables = db.select(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = :T"), { QStringLiteral("table") });
        while (tables.next())
            present.insert(tables.text(QStringLiteral("name")).toLower());
        QStringList missing;
        for (const char *table :
            { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" }) {
            if (!present.contains(QLatin1String(table)))
                missing.append(QLatin1String(table));
        }
        if (!missing.isEmpty())
            return QStringLiteral("tables absentes : %1").arg(missing.join(QStringLiteral(", ")));
        *version = db.scalarInt(QStringLiteral("PRAGMA user_version"));
        if (*version < 0)
            return QStringLiteral("numéro de version inconnu (%1)").arg(*version);
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}

// Copies the file byte for byte to `copy`, a new file.
void copyBytes(const QString &file, const QString &copy)
{
    QFile source(file);
    QFile target(copy);
    const auto failed = [](const QFile &which) {
        return DatabaseError(QStringLiteral("copie de travail impossible : %1").arg(which.errorString()));
    };
    if (!source.open(QIODevice::ReadOnly))
        throw failed(source);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw failed(target);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty())
            throw failed(source);
        if (target.write(chunk) != chunk.size())
            throw failed(target);
    }
    if (!target.flush())
        throw failed(target);
}

// Takes the triggers and views out of the private copy before anything is
// written to it: the schema steps must not set off what the file's author
// hid in it.
void dropTriggersAndViews(Database &db)
{
    QList<std::pair<QString, QString>> objects;
    ResultSet found = db.select(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN (:T, :V)"),
        { QStringLiteral("trigger"), QStringLiteral("view") });
    while (found.next())
        objects.append({ found.text(QStringLiteral("type")), found.text(QStringLiteral("name")) });
    for (const auto &[type, name] : objects) {
        const QString kind
            = type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TRIGGER");
        db.exec(QStringLiteral("DROP %1 IF EXISTS %2").arg(kind, quotedIdentifier(name)));
    }
}

QStringList namesOf(ResultSet rows)
{
    QStringList names;
    while (rows.next())
        names.append(rows.text(QStringLiteral("name")));
    return names;
}

QStringList tablesOf(Database &db, const QString &schema)
{
    return namesOf(db.select(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = :S AND type = "
                                            ":T AND substr(name, 1, 7) <> :I ORDER BY name"),
        { schema, QStringLiteral("table"), QStringLiteral("sqlite_") }));
}

QStringList columnsOf(Database &db, const QString &table, const QString &schema)
{
    return namesOf(db.select(
        QStringLiteral("SELECT name FROM pragma_table_info(:T, :S) ORDER BY cid"), { table, schema }));
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Copies the rows of every table of the new database from the attached
// source, column by column as the new table names them, texts cleaned
// (StoredText.h); a table or a column the source lacks stays empty.
void copyRows(Database &db)
{
    const QStringList tables = tablesOf(db, QStringLiteral("main"));
    const QStringList sourceTables = tablesOf(db, QStringLiteral("source"));
    for (const QString &table : tables) {
        if (!containsName(sourceTables, table))
            continue;
        const QStringList sourceColumns = columnsOf(db, table, QStringLiteral("source"));
        const QStringList texts = textColumnsOf(db, table);
        QStringList copied;
        QStringList values;
        for (const QString &column : columnsOf(db, table, QStringLiteral("main"))) {
            if (!containsName(sourceColumns, column))
                continue;
            copied.append(quotedIdentifier(column));
            // Texts arrive cleaned, as the store functions write them.
            values.append(texts.contains(column) ? cleanedColumnSql(table, column, quotedIdentifier(column))
                                                 : quotedIdentifier(column));
        }
        if (copied.isEmpty())
            continue;
        db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM source.%1 ORDER BY rowid")
                    .arg(quotedIdentifier(table), copied.join(QStringLiteral(", ")),
                        values.join(QStringLiteral(", "))));
    }
}

// The next id of each table comes after its largest id, after every id that
// rows of other tables give for it (their rows may outlive it), and after
// the source's own counter: no id is ever given a second time.
void setNextIds(Database &db)
{
    const QStringList tables = tablesOf(db, QStringLiteral("main"));
    const bool sourceCounters = db.scalarInt(QStringLiteral("SELECT count(*) FROM pragma_table_list WHERE "
                                                            "schema = :S AND name = :N"),
                                    { QStringLiteral("source"), QStringLiteral("sqlite_sequence") })
        > 0;
    for (const QString &table : tables) {
        if (!containsName(columnsOf(db, table, QStringLiteral("main")), QStringLiteral("id")))
            continue;
        qint64 largest = largestIdNamed(db, table);
        if (sourceCounters)
            largest = std::max(largest,
                db.scalarId(
                    QStringLiteral("SELECT max(seq) FROM source.sqlite_sequence WHERE name = :N COLLATE "
                                   "NOCASE AND typeof(seq) = :K"),
                    { table, integerType }));
        reserveIdsThrough(db, table, largest);
    }
}

void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix :
        { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(file + suffix);
}

// Writes the target from the private copy, which is at the current version.
QString writeRebuilt(const QString &copy, const QString &target)
{
    Database db;
    db.setPath(target);
    QString problem;
    try {
        db.open();
        db.exec(QStringLiteral("ATTACH DATABASE :F AS source"), { copy });
        {
            Transaction transaction(db);
            copyRows(db);
            setNextIds(db);
            // The numbers and texts as the program's own columns hold
            // them, for a file of every version, the current one included.
            checkStoredNumbers(db);
            checkTextLengths(db);
            transaction.commit();
        }
        db.exec(QStringLiteral("DETACH DATABASE source"));
    } catch (const DatabaseError &error) {
        problem = error.message();
    }
    db.close();
    if (!problem.isEmpty())
        removeDatabaseFiles(target);
    return problem;
}
} // namespace

QString rebuildDatabaseFile(const QString &source, const QString &target)
{
    QString problem = journalProblem(source);
    int version = 0;
    if (problem.isEmpty())
        problem = problemOf(source, &version);
    if (!problem.isEmpty())
        return problem;
    if (version > schemaVersion())
        throw NewerSchemaError(version);

    // The private copy is named after the target, so that whatever clears
    // away a target left behind clears it too.
    const QString copy = target + QStringLiteral("-source");
    removeDatabaseFiles(copy);
    try {
        copyBytes(source, copy);
        Database migrated;
        migrated.setPath(copy, Database::Mode::ForeignCopy);
        // The steps that read the data set's files read those that came
        // with the source, not those of the data set it is to replace.
        migrated.setFilesFolder(QFileInfo(source).absolutePath());
        dropTriggersAndViews(migrated);
        prepareSchema(migrated);
        migrated.close();
        problem = writeRebuilt(copy, target);
    } catch (const NewerSchemaError &) {
        removeDatabaseFiles(copy);
        throw;
    } catch (const DatabaseError &error) {
        problem = error.message();
    }
    removeDatabaseFiles(copy);
    return problem;
}

void copyDatabaseInto(Database &db, const QString &target)
{
    db.exec(QStringLiteral("VACUUM INTO :F"), { target });
}
