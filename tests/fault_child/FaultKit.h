#pragma once

// What the crash and fault tests share: application folders holding a
// realistic data set, their snapshot, and runs of the child program.

#include "TestFiles.h"
#include "storage/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

#include <sqlite3.h>

namespace faultkit {

// Bytes that do not compress, so that an archive of them is as large.
inline QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// A PNG picture of some kilobytes.
inline QByteArray picture(quint32 seed, int side = 48)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator generator(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, generator.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray pdf(const QByteArray &name, int size)
{
    return "%PDF-1.4 " + name + '\n' + noise(size, quint32(qHash(name)));
}

// One of two different data sets in the application folder `dir` (ending
// with "/"): base.db with its companies, clients, documents, lines and
// counters, the PDFs of the documents and the logos of the companies.
// Variant 0 is the one a test starts from; its first company is "Acme",
// with every detail filled, a client, an invoice with two lines, a logo and
// PDFs. Variant 1 is another installation's.
inline void buildDataSet(const QString &dir, int variant)
{
    Database db;
    db.setPath(dir + QStringLiteral("base.db"));
    db.open();
    const QStringList names = variant == 0
        ? QStringList { QStringLiteral("Acme"), QStringLiteral("Zèbre & fils"),
              QStringLiteral("Boulangerie Martin") }
        : QStringList { QStringLiteral("Acme"), QStringLiteral("Atelier Dupont") };
    int document = 0;
    for (int company = 0; company < names.size(); ++company) {
        const QString logo = QStringLiteral("%1.png").arg(company + 1);
        db.exec(QStringLiteral(
                    "insert into entreprise (nom, adresse, email, telephone, siret, siren, forme, mode_tva, "
                    "tva, logo) values(:N, :A, :E, :T, :S, :R, :F, :M, :V, :L)"),
            { names[company], QStringLiteral("%1 rue des Lilas\r\n75011 Paris").arg(company + 10 * variant),
                QStringLiteral("contact@exemple.fr"), QStringLiteral("01 23 45 67 89"),
                QStringLiteral("123 456 789 00012"), QStringLiteral("123 456 789"), QStringLiteral("SARL"),
                QStringLiteral("TVA non applicable, art. 293-B du CGI"), 0, logo });
        const int id
            = db.scalarInt(QStringLiteral("SELECT id FROM entreprise WHERE nom = :N"), { names[company] });
        tryWriteFile(dir + QStringLiteral("logos/") + logo, picture(quint32(100 * variant + company)));
        for (int c = 1; c <= 2; ++c) {
            const QString identifiant = QStringLiteral("C%1-%2-%3").arg(variant).arg(id).arg(c);
            db.exec(QStringLiteral("INSERT INTO client (nom, adresse, numero, entreprise, identifiant) "
                                   "VALUES (:C, :A, :N, :E, :I)"),
                { QStringLiteral("Client %1").arg(c), QStringLiteral("%1 avenue Foch").arg(c), c, id,
                    identifiant });
            const int client = db.scalarInt(
                QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { identifiant });
            ++document;
            db.exec(QStringLiteral(
                        "INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
                        "infos_complementaires, entreprise, deja_paye) "
                        "VALUES (:N, :D, :M, 0, :U, '2024-03-15', :C, '', :E, 0)"),
                { QStringLiteral("Facture %1-%2").arg(variant).arg(document), c == 2 ? 1 : 0,
                    QStringLiteral("TVA non applicable"), document, client, id });
            const int doc = db.scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"),
                { QStringLiteral("Facture %1-%2").arg(variant).arg(document) });
            for (int line = 1; line <= 2; ++line)
                db.exec(
                    QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                                   "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
                    { doc, QStringLiteral("REF-%1").arg(line), QStringLiteral("Prestation %1").arg(line),
                        line, 1250 * line, line });
            tryWriteFile(dir + QStringLiteral("PDF/%1.pdf").arg(doc),
                pdf(QByteArray::number(variant * 1000 + doc), 3000));
        }
        db.exec(QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
                               "dernier_devis) VALUES (:E, 2, :F, :D)"),
            { id, document, document });
    }
    db.close();
    if (variant == 0)
        tryWriteFile(dir + QStringLiteral("PDF/archives/2023/ancienne.pdf"), pdf("ancienne", 2000));
}

// The names of the snapshot with a size each, to show which side a file is.
inline QString describe(const DataSetSnapshot &files)
{
    QStringList parts;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        parts.append(QStringLiteral("%1(%2)").arg(it.key()).arg(it.value().size()));
    return parts.join(QLatin1Char(' '));
}

// "ok", or what PRAGMA integrity_check says, read on a connection of its own
// as the next start would: a rollback journal left by a statement that
// failed is played back first.
inline QString integrity(const QString &file)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = QStringLiteral("cannot open");
    } else {
        const auto addRow = [](void *text, int, char **values, char **) {
            *static_cast<QString *>(text) += QString::fromUtf8(values[0] ? values[0] : "");
            return 0;
        };
        char *error = nullptr;
        if (sqlite3_exec(db, "PRAGMA integrity_check", addRow, &result, &error) != SQLITE_OK)
            result = QString::fromUtf8(error);
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return result;
}

// What a run of the child program showed.
struct ChildRun {
    bool killed = false; // died of SIGKILL
    int exitCode = -1;
    bool finished = false; // printed its report to the end
    long calls = 0;
    QStringList messages;
    QStringList errors;
    QStringList trace;
    QString output;

    QString shown() const { return (messages + errors).join(QStringLiteral(" | ")); }

    // Names call `n` of this traced run for the message of the case that cut
    // the run there: `format` takes the call's number, the count of calls and
    // the call itself.
    QString callContext(const QString &format, long n) const
    {
        return format.arg(n).arg(calls).arg(trace.value(int(n - 1)));
    }
};

struct ChildOptions {
    long killAt = 0;
    long failAt = 0;
    bool trace = false;
    std::optional<qint64> fileSizeLimit;
    // Runs the child as the unprivileged user "nobody", for whom permission
    // bits hold even when the tests run as root.
    bool unprivileged = false;
};

inline ChildOptions tracing()
{
    ChildOptions options;
    options.trace = true;
    return options;
}

inline ChildOptions killingAt(long call)
{
    ChildOptions options;
    options.killAt = call;
    return options;
}

inline ChildOptions failingAt(long call)
{
    ChildOptions options;
    options.failAt = call;
    return options;
}

inline QString unescaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline ChildRun runChild(const QStringList &arguments, const ChildOptions &options = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.*=false"));
    environment.remove(QStringLiteral("KORVANE_KILL_AT"));
    environment.remove(QStringLiteral("KORVANE_TRACE"));
    environment.remove(QStringLiteral("KORVANE_FAIL_AT"));
    environment.remove(QStringLiteral("KORVANE_FILE_LIMIT"));
    if (options.killAt > 0)
        environment.insert(QStringLiteral("KORVANE_KILL_AT"), QString::number(options.killAt));
    if (options.failAt > 0)
        environment.insert(QStringLiteral("KORVANE_FAIL_AT"), QString::number(options.failAt));
    if (options.trace)
        environment.insert(QStringLiteral("KORVANE_TRACE"), QStringLiteral("1"));
    if (options.fileSizeLimit)
        environment.insert(QStringLiteral("KORVANE_FILE_LIMIT"), QString::number(*options.fileSizeLimit));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString child = QStringLiteral(KORVANE_FAULT_CHILD);
    if (options.unprivileged) {
        process.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), QStringLiteral("--"), child }
                + arguments);
    } else {
        process.start(child, arguments);
    }
    ChildRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("<no end> ") + QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString kind = line.left(tab);
        const QString text = unescaped(line.mid(tab + 1));
        if (kind == QLatin1String("message"))
            run.messages.append(text);
        else if (kind == QLatin1String("erreur"))
            run.errors.append(text);
        else if (kind == QLatin1String("appel"))
            run.trace.append(text);
        else if (kind == QLatin1String("appels"))
            run.calls = text.toLong();
        else if (line == QLatin1String("fin"))
            run.finished = true;
    }
    if (!run.finished)
        run.output += QStringLiteral("\n[stderr] ") + errors;
    return run;
}

// Whether the child can be run as "nobody" here.
inline bool canRunUnprivileged()
{
    QProcess process;
    process.start(QStringLiteral("setpriv"),
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QStringLiteral("--"), QStringLiteral("true") });
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace faultkit
