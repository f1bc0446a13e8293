#include "Benchmarks.h"

#include "ScriptedPlatform.h"
#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "registry/TForm1.h"
#include "storage/Database.h"
#include "storage/FrenchOrder.h"
#include "workspace/LineEditorTab.h"
#include "workspace/TForm2.h"

#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

// The figures of the workspace, on the largest company, opened once in a
// BenchApp. Each floor runs through the SQLite C API the statements that
// the figure cannot do without, on a connection of its own to the same file.

namespace {
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

void expectMessage(ScriptedPlatform &ui, const QString &text)
{
    if (!ui.errors.isEmpty() || !ui.messages.contains(text))
        qFatal("expected \"%s\", got messages [%s] errors [%s]", qPrintable(text),
            qPrintable(ui.messages.join(QLatin1Char('|'))), qPrintable(ui.errors.join(QLatin1Char('|'))));
}

// The statements that the workspace activation (FormActivate) of the largest
// company cannot do without; the values they look up are found once.
std::function<void()> activationReads(RawDatabase &raw, const DataSet &data)
{
    const qint64 company = data.largestId;
    const QByteArray name = utf8(data.largestName);
    const QByteArray firstClient = raw.text(
        "SELECT identifiant FROM client WHERE entreprise = ? ORDER BY identifiant COLLATE francais LIMIT 1",
        { company });
    const qint64 documentClient = raw.text("SELECT client FROM facture_devis WHERE entreprise = ? ORDER BY "
                                           "nom COLLATE francais LIMIT 1",
                                         { company })
                                      .toLongLong();
    const QByteArray documentName = utf8(data.firstDocumentName);
    return [&raw, company, name, firstClient, documentClient, documentName, document = data.firstDocument] {
        raw.run("SELECT * FROM entreprise WHERE nom = ?", { name });
        raw.run("select COUNT (*)  from client WHERE entreprise = ?", { company });
        raw.run("SELECT identifiant FROM client WHERE entreprise = ? ORDER BY identifiant COLLATE francais",
            { company });
        raw.run("SELECT * FROM client WHERE identifiant = ?", { firstClient });
        raw.run(
            "SELECT nom FROM facture_devis WHERE entreprise = ? ORDER BY nom COLLATE francais", { company });
        raw.run("select COUNT (*) from facture_devis WHERE entreprise = ?", { company });
        raw.run("SELECT * FROM facture_devis WHERE entreprise = ? ORDER BY nom COLLATE francais LIMIT 1",
            { company });
        raw.run("SELECT identifiant FROM client WHERE id = ?", { documentClient });
        raw.run("select id  from facture_devis  WHERE nom = ?", { documentName });
        raw.run("SELECT * FROM derniers_numeros WHERE entreprise = ?", { company });
        raw.run("SELECT * FROM ligne_facture_devis WHERE facture_devis = ? ORDER BY ordre", { document });
    };
}

// What the refresh after a document write reads (rafraichitFactureDevis, its
// rows of the line editor, rafraichit_derniers_numeros), the document shown
// being the company's first, found by `shown` with `shownValue`.
void documentRefreshReads(RawDatabase &raw, const DataSet &data, qint64 documentClient, const char *shown,
    const SqlValue &shownValue)
{
    const qint64 company = data.largestId;
    raw.run("SELECT nom FROM facture_devis WHERE entreprise = ? ORDER BY nom COLLATE francais", { company });
    raw.run("select COUNT (*) from facture_devis WHERE entreprise = ?", { company });
    raw.run(shown, { shownValue });
    raw.run("SELECT identifiant FROM client WHERE id = ?", { documentClient });
    raw.run("select id  from facture_devis  WHERE nom = ?", { utf8(data.firstDocumentName) });
    raw.run(
        "SELECT * FROM ligne_facture_devis WHERE facture_devis = ? ORDER BY ordre", { data.firstDocument });
    raw.run("SELECT * FROM derniers_numeros WHERE entreprise = ?", { company });
}
} // namespace

void benchActivation(Report &report, const DataSet &data, BenchApp &app)
{
    TForm2 &f = app.form2();
    Database &db = app.db();
    // Writes that change no row but count as changes to every table read,
    // so that nothing read before is given again.
    const auto touchEveryTable = [&db] {
        for (const char *table :
            { "entreprise", "client", "facture_devis", "ligne_facture_devis", "derniers_numeros" })
            db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = :I").arg(QLatin1String(table)), { -1 });
    };
    const double ms = medianMs(
        [&] {
            f.FormActivate();
            settle();
        },
        touchEveryTable);
    // Opened again with nothing changed in between.
    const double unchanged = medianMs([&] {
        f.FormActivate();
        settle();
    });

    RawDatabase raw(data.dir + QStringLiteral("base.db"));
    const double floor = medianMs(activationReads(raw, data));
    Figure figure { QStringLiteral("workspace activation of the largest company"), ms, floor, 2.0 };
    figure.note = QStringLiteral("%1 ms when nothing changed since the last one").arg(unchanged, 0, 'f', 2);
    report.add(figure);
}

// Each handler against the statements it cannot do without: its checks and
// writes, and the reads of the refresh it must make afterwards. The floor
// before this comparison, the writes alone, is printed beside.
void benchHandlers(Report &report, const DataSet &data, BenchApp &app)
{
    TForm2 &f = app.form2();
    ScriptedPlatform &ui = app.ui();
    RawDatabase raw(data.dir + QStringLiteral("base.db"));
    const qint64 company = data.largestId;
    // Names never given before, also when the data set is kept from a run to the next.
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    int n = 0;
    // The handler stores counters that differ from the stored ones. SQLite
    // writes nothing for an UPDATE that leaves its row byte for byte as it
    // was, so the floor's counters must change too, or its commit is free.
    // The counters' row of a company may be missing: the handler looks
    // before it chooses between an update and an insert.
    const auto counterUpdate = [&] {
        const int moved = 1000 + ++n;
        raw.run("select COUNT (*)  from derniers_numeros WHERE entreprise = ?", { company });
        raw.run("UPDATE derniers_numeros SET dernier_client = ?, derniere_facture = ?, dernier_devis = ? "
                "WHERE entreprise = ?",
            { f.state.dernier_numero_client + moved, f.state.dernier_numero_facture + moved,
                f.state.dernier_numero_devis + moved, company });
    };
    const auto addFigure = [&report](const char *name, const Medians &handler, double writes) {
        Figure figure { QString::fromUtf8(name), handler.figure, handler.floor, 1.5 };
        figure.note = QStringLiteral("old floor, the writes alone: %1 ms, %2x")
                          .arg(writes, 0, 'f', 2)
                          .arg(handler.figure / writes, 0, 'f', 2);
        report.add(figure);
    };
    const qint64 documentClient = raw.text("SELECT client FROM facture_devis WHERE entreprise = ? ORDER BY "
                                           "nom COLLATE francais LIMIT 1",
                                         { company })
                                      .toLongLong();
    // Each round commits, and a commit's flush to the disk varies with what
    // else the machine writes: more rounds keep the medians steady.
    constexpr int rounds = 15;

    // Client add: its uniqueness count, the insert and the counter update,
    // then the whole activation that it runs again.
    {
        const auto writes = [&] {
            const QByteArray identifiant = utf8(QStringLiteral("PLANCHER-C-%1-%2").arg(run).arg(++n));
            raw.run("select COUNT (*)  from client WHERE identifiant = ?", { identifiant });
            raw.run("INSERT INTO client (nom, adresse, numero, entreprise, identifiant, siren, "
                    "tva_intracommunautaire, adresse_livraison, professionnel) VALUES (?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)",
                { QByteArray("Client du plancher"), QByteArray("1 rue du Banc\r\n75000 Paris"),
                    f.state.dernier_numero_client + 1, company, identifiant, QByteArray(), QByteArray(),
                    QByteArray(), 1 });
            counterUpdate();
        };
        const std::function<void()> reads = activationReads(raw, data);
        QPushButton *const addClientButton = child<QPushButton>(f, "Button3");
        const Medians handler = interleavedMedians(
            [&] {
                addClientButton->click();
                settle();
            },
            [&] {
                writes();
                reads();
            },
            [&] {
                ui.reset();
                child<QLineEdit>(f, "Edit8")->setText(QStringLiteral("BANC-C-%1-%2").arg(run).arg(++n));
                child<QLineEdit>(f, "Edit7")->setText(QStringLiteral("Client du banc"));
                child<Memo>(f, "Memo2")->setText(QStringLiteral("1 rue du Banc\r\n75000 Paris"));
            },
            rounds);
        expectMessage(ui, QStringLiteral("Client ajouté !"));
        addFigure("client add (Ajouter, Clients tab)", handler, medianMs(writes));
    }

    // Document add: an invoice for the client chosen, whose id it looks up.
    {
        const QByteArray clientName = utf8(child<PickList>(f, "ComboBox2")->selectedText());
        const auto writes = [&] {
            const QByteArray nom = utf8(QStringLiteral("PLANCHER-F-%1-%2").arg(run).arg(++n));
            raw.run("select id  from client WHERE identifiant = ?", { clientName });
            raw.run("select COUNT (*)  from facture_devis WHERE nom = ?", { nom });
            raw.run("SELECT COUNT(*) FROM facture_devis WHERE entreprise = ? AND numero = ? AND "
                    "IFNULL(est_devis, 0) <> 1 AND id <> ?",
                { company, f.state.dernier_numero_facture + 1, 0 });
            raw.run("INSERT INTO facture_devis (nom, infos_complementaires, mode_tva, client, tva, "
                    "est_devis, date_, "
                    "entreprise, numero,deja_paye, date_echeance, date_livraison, nature, tva_debits) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                { nom, QByteArray(), QByteArray("TVA 20 %"), 1, 0, 0, QByteArray("2024-06-01"), company,
                    f.state.dernier_numero_facture + 1, 0, QByteArray("2024-07-01"), QByteArray(),
                    QByteArray(), 0 });
            counterUpdate();
        };
        QPushButton *const addDocumentButton = child<QPushButton>(f, "Button5");
        const Medians handler = interleavedMedians(
            [&] {
                addDocumentButton->click();
                settle();
            },
            [&] {
                writes();
                documentRefreshReads(raw, data, documentClient,
                    "SELECT * FROM facture_devis WHERE entreprise = ? ORDER BY nom COLLATE francais LIMIT 1",
                    company);
            },
            [&] {
                ui.reset();
                child<QLineEdit>(f, "Edit11")->setText(QStringLiteral("BANC-F-%1-%2").arg(run).arg(++n));
                // Each add leaves the group without a client: the user picks it.
                child<PickList>(f, "ComboBox2")->selectFirstEqual(QString::fromUtf8(clientName));
                child<RadioGroup>(f, "RadioGroup1")->item(1)->click();
                // An invoice number is used once: past every one the floor's
                // inserts and earlier runs left.
                child<QSpinBox>(f, "SpinEdit6")
                    ->setValue(raw.text("SELECT IFNULL(max(numero), 0) + 1 FROM facture_devis WHERE "
                                        "entreprise = ? AND IFNULL(est_devis, 0) <> 1",
                                      { company })
                                   .toInt());
            },
            rounds);
        expectMessage(ui, QStringLiteral("Facture ajoutée !"));
        addFigure("document add (Ajouter, Factures - Devis tab)", handler, medianMs(writes));
    }

    // Document modify: the document shown, the company's first.
    {
        const QByteArray nom = utf8(data.firstDocumentName);
        const auto writes = [&] {
            raw.run("select COUNT (*)  from facture_devis WHERE nom = ? AND nom <> ?", { nom, nom });
            raw.run("SELECT * FROM facture_devis WHERE nom = ?", { nom });
            raw.run(
                "UPDATE facture_devis SET nom = ?, tva = ?, mode_tva = ?, infos_complementaires = ?, "
                "date_ = ?, "
                "numero = ?, client = ?, deja_paye = ?, date_echeance = ?, date_livraison = ?, nature = ?, "
                "tva_debits = ? WHERE nom = ?",
                { nom, 0, QByteArray("TVA non applicable, art. 293-B du CGI"),
                    utf8(QStringLiteral("Note %1").arg(++n)), QByteArray("2024-02-02"), 1, 1, 137,
                    QByteArray("2024-03-03"), QByteArray(), QByteArray("Mixte"), 0, nom });
            counterUpdate();
        };
        QPushButton *const saveDocumentButton = child<QPushButton>(f, "Button8");
        const Medians handler = interleavedMedians(
            [&] {
                saveDocumentButton->click();
                settle();
            },
            [&] {
                writes();
                documentRefreshReads(
                    raw, data, documentClient, "SELECT * FROM facture_devis WHERE nom = ?", nom);
            },
            [&] {
                ui.reset();
                child<Memo>(f, "Memo5")->setText(QStringLiteral("Note %1").arg(++n));
            },
            rounds);
        expectMessage(ui, QStringLiteral("Facture modifiée !"));
        addFigure("document modify (Enregistrer, Factures - Devis tab)", handler, medianMs(writes));
    }
}

void benchSearch(Report &report, const DataSet &data, BenchApp &app)
{
    TForm2 &f = app.form2();
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet3"));
    settle();
    RawDatabase raw(data.dir + QStringLiteral("base.db"));
    // The list is in French order, which the program asks of the engine: the
    // floor sorts by the same comparison, the bare engine's own work. The
    // note gives the query without the order, the floor before this one.
    sqlite3_create_collation_v2(
        raw.handle(), frenchCollation, SQLITE_UTF8, nullptr,
        [](void *, int aLength, const void *a, int bLength, const void *b) {
            return frenchCompareUtf8(
                static_cast<const char *>(a), aLength, static_cast<const char *>(b), bLength);
        },
        nullptr);
    const struct {
        QString words;
        const char *title;
    } searches[] = { { QString(), "document search, empty text (every document listed)" },
        { QStringLiteral("Devis Martin"), "document search, two words (\"Devis Martin\")" } };
    QPushButton *const searchButton = child<QPushButton>(f, "Button7");
    QLineEdit *const searchEdit = child<QLineEdit>(f, "Edit14");
    for (const auto &search : searches) {
        QString pattern = search.words;
        pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
        const QByteArray like = utf8(QLatin1Char('%') + pattern + QLatin1Char('%'));
        int rows = 0;
        const Medians medians = interleavedMedians(
            [&] {
                searchButton->click();
                settle();
            },
            [&] {
                rows = raw.run(
                    "SELECT id, nom FROM facture_devis WHERE nom LIKE ? ORDER BY nom COLLATE francais",
                    { like });
            },
            [&] { searchEdit->setText(search.words); });
        // The same search after another one: the list is built anew.
        const double refill = medianMs(
            [&] {
                searchButton->click();
                settle();
            },
            [&] {
                searchEdit->setText(search.words.isEmpty() ? QStringLiteral("Devis Martin") : QString());
                searchButton->click();
                settle();
                searchEdit->setText(search.words);
            });
        const double unordered
            = medianMs([&] { raw.run("SELECT nom FROM facture_devis WHERE nom LIKE ?", { like }); });
        if (rows != child<QListWidget>(f, "ListBox2")->count())
            qFatal("search lists %d names, the query finds %d",
                int(child<QListWidget>(f, "ListBox2")->count()), rows);
        Figure figure { QString::fromUtf8(search.title), medians.figure, medians.floor, 1.5 };
        figure.note = QStringLiteral("%1 names; %2 ms after another search; unordered query %3 ms")
                          .arg(rows)
                          .arg(refill, 0, 'f', 1)
                          .arg(unordered, 0, 'f', 1);
        report.add(figure);
    }
}

void benchLineRebuild(Report &report, const DataSet &data, BenchApp &app)
{
    TForm2 &f = app.form2();
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet6"));
    f.state.id_facture_devis = data.firstDocument;
    LineEditorTab *const lineEditor = child<LineEditorTab>(f, "TabSheet6");
    settle();
    // Between two rebuilds the event loop runs, as it does between two clicks:
    // each run includes the events that the rebuild posts (polish, layout,
    // paint of the rows in view).
    const double ms = medianMs([&] {
        lineEditor->refresh();
        settle();
    });
    // The same after the user has typed into every field of every row: each
    // field must be given its stored value again.
    const QList<QPlainTextEdit *> memos = child<QWidget>(f, "lineArea")->findChildren<QPlainTextEdit *>();
    const QList<QLineEdit *> edits = child<QWidget>(f, "lineArea")->findChildren<QLineEdit *>();
    const double edited = medianMs(
        [&] {
            lineEditor->refresh();
            settle();
        },
        [&] {
            for (QPlainTextEdit *memo : memos)
                memo->insertPlainText(QStringLiteral("x"));
            for (QLineEdit *edit : edits)
                edit->insert(QStringLiteral("7"));
        });
    constexpr int lines = 200;
    Figure figure { QStringLiteral("line editor rebuild of 200 lines (rafraichit_lignes)"),
        std::max(ms, edited), -1, 100 };
    figure.note = QStringLiteral("%1 ms per line; %2 ms unedited, %3 ms with every field edited")
                      .arg(figure.value / lines, 0, 'f', 3)
                      .arg(ms, 0, 'f', 1)
                      .arg(edited, 0, 'f', 1);
    report.add(figure);
}
