/*
 * Builds the benchmark's data set directly through the SQLite C API. The program's own Database
 * lays down the schema first. Then one transaction of reused prepared inserts writes companies,
 * clients, documents and lines from fixed name tables and running counters. A second pass fills
 * the invoice mentions, and the PDF folder gets its files. shareOf and linesOf split the totals so
 * the sums match the constants exactly. A base.db already present is reused only when it holds at
 * least the full document count; any other one stops the run with an error, and generateCompanies
 * writes a bare set of named companies only.
 */
#include "Benchmarks.h"

#include "storage/Database.h"
#include "storage/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>

namespace {
// Totals the generator must hit exactly; company 1 takes the largest shares and the other 199
// split what is left.
constexpr int companyCount = 200;
constexpr int largestClients = 2000;
constexpr int largestDocuments = 20000;
constexpr int clientCount = 50000;
constexpr int documentCount = 300000;
constexpr int lineCount = 1500000;
constexpr int firstDocumentLines = 200;
constexpr int pdfCount = 2000;

// Name tables are indexed modulo their sizes, so any counter picks a valid entry; the counts below
// follow from the arrays themselves.
const char *const surnames[] = { "Martin", "Bernard", "Thomas", "Petit", "Robert", "Richard", "Durand",
    "Dubois", "Moreau", "Laurent", "Simon", "Michel", "Lefebvre", "Leroy", "Roux", "David", "Bertrand",
    "Morel", "Fournier", "Girard", "Bonnet", "Dupont", "Lambert", "Fontaine", "Rousseau", "Vincent", "Muller",
    "Lefevre", "Faure", "André", "Mercier", "Blanc", "Guérin", "Boyer", "Garnier", "Chevalier", "François",
    "Legrand", "Gauthier", "Garcia" };
const char *const firstNames[] = { "Sophie", "Pierre", "Camille", "Louis", "Chloé", "Hugo", "Léa", "Jules",
    "Manon", "Lucas", "Emma", "Nathan", "Inès", "Paul" };
const char *const streets[]
    = { "des Lilas", "Victor Hugo", "de la Gare", "du Moulin", "Pasteur", "de l'Église" };
constexpr int surnameCount = sizeof(surnames) / sizeof(surnames[0]);
constexpr int firstNameCount = sizeof(firstNames) / sizeof(firstNames[0]);
constexpr int streetCount = sizeof(streets) / sizeof(streets[0]);

// Accepts SQLITE_DONE and SQLITE_ROW as well as SQLITE_OK, so the same check serves prepare, exec
// and step; any other status ends the run with the engine's message.
void check(sqlite3 *db, int status, const char *what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

// One prepared insert, bound column by column and stepped.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr), sql);
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    // Each call binds the next placeholder, counting from 1, so calls must follow the statement's
    // column order; SQLITE_TRANSIENT makes the engine copy the text, so the caller can rewrite its
    // buffers for the next row at once.
    Insert &text(const char *value)
    {
        sqlite3_bind_text(m_statement, ++m_at, value, -1, SQLITE_TRANSIENT);
        return *this;
    }
    Insert &integer(qint64 value)
    {
        sqlite3_bind_int64(m_statement, ++m_at, value);
        return *this;
    }
    // The reset and the cleared counter make the statement ready for the next row; old bindings
    // remain, but every row rebinds all of them.
    void step()
    {
        check(m_db, sqlite3_step(m_statement), "insert");
        sqlite3_reset(m_statement);
        m_at = 0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    int m_at = 0;
};

void exec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// Gives the empty base.db the program's tables and indexes, as the program
// itself does on its first start.
void createSchema(const QString &file)
{
    Database schema;
    schema.setPath(file);
    schema.open();
    schema.close();
}

// The part of `total` held by a company (1..200, 1 being the largest, which
// holds `largest`); the others share the rest, the first ones one more.
int shareOf(int company, int total, int largest)
{
    // For clients, 48,000 are left to 199 companies: 241 each with 41 over, so companies 2 to 42
    // get 242 and 43 to 200 get 241. For documents, 280,000 give 1,407 each with 7 over, which go
    // to companies 2 to 8.
    if (company == 1)
        return largest;
    const int others = companyCount - 1;
    return (total - largest) / others + (company - 2 < (total - largest) % others ? 1 : 0);
}

int clientsOf(int company)
{
    return shareOf(company, clientCount, largestClients);
}

int documentsOf(int company)
{
    return shareOf(company, documentCount, largestDocuments);
}

// Lines of the document inserted in position g (0-based, over every company).
int linesOf(int g)
{
    // Worked through: 1,499,800 lines are left to 299,999 documents. At 5 each that is 1,499,995,
    // which is 195 too many, so positions 1 to 195 get 4 lines and the rest get 5. 200 + 780 +
    // 299,804 × 5 makes 1,500,000.
    if (g == 0)
        return firstDocumentLines;
    // 5 lines each, 4 for the first few, so that the total is exact.
    const int rest = lineCount - firstDocumentLines;
    const int others = documentCount - 1;
    const int shortOnes = others * 5 - rest;
    return g <= shortOnes ? 4 : 5;
}

// A PDF-like file: a text header and a body that deflate cannot shrink, as
// the compressed streams of real PDF files.
void writePdf(const QString &file, int id)
{
    QByteArray bytes;
    // Sizes run from 40 KB to just under 60 KB depending on id; for id 1 the size is 40,960 +
    // 7,919 = 48,879 bytes.
    const int size = 40 * 1024 + (id * 7919) % (20 * 1024);
    bytes.reserve(size);
    bytes += "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
    bytes += QByteArray("3 0 obj << /Length ") + QByteArray::number(size)
        + " /Filter /FlateDecode >>\nstream\n";
    // Seeded from id, so each file's body differs from the others but is the same from run to run.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ std::uint64_t(id);
    const int textEnd = size / 4;
    while (bytes.size() < textEnd)
        bytes += "BT /F1 11 Tf 72 712 Td (Prestation de service, ligne de facture) Tj ET\n";
    // Shift-and-xor steps yield 8 pseudo-random bytes per turn. Stopping 32 short of the target
    // and then adding the 24-byte trailer leaves the file 1 to 8 bytes under size.
    while (bytes.size() < size - 32) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes.append(reinterpret_cast<const char *>(&state), sizeof state);
    }
    bytes += "\nendstream endobj\n%%EOF\n";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

int scalar(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
    // Gives -1 when the statement yields no row; only the first column of the first row is read.
    const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}

// Fills what invoices must state, as users who know the mentions do: the
// companies' and clients' registrations, due dates on every document, and
// lines at every VAT rate, one in four with a decimal quantity (n,25, whose
// whole quantity stays n), in every unit. Done once; a data set written
// before these columns existed gets them here, after the program's own
// migration has added them.
void fillInvoiceMentions(const QString &file)
{
    createSchema(file);
    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    // Where electronic invoices go; a column that came after the others.
    exec(db, "UPDATE client SET email = 'compta' || id || '@client.example' WHERE email IS NULL");
    // This count is the done-marker. The fill below gives half the lines a rate other than 2000,
    // so any such line means it already ran, and the connection closes without redoing it. The
    // email update above runs every time, but it touches only rows still without an address.
    if (scalar(db, "SELECT count(*) FROM ligne_facture_devis WHERE taux_tva <> 2000") > 0) {
        sqlite3_close(db);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    exec(db, "BEGIN");
    exec(db,
        "UPDATE entreprise SET tva_intracommunautaire = 'FR44732829320', immatriculation = 'RCS Lyon ' || "
        "id, "
        "iban = 'FR76 3000 6000 0112 3456 7890 189', bic = 'BNPAFRPP', delai_paiement = 30 * (id % 3), "
        "penalites_retard = 'Pénalités de retard : trois fois le taux d''intérêt légal', "
        "escompte = 'Pas d''escompte pour paiement anticipé'");
    exec(db,
        "UPDATE client SET siren = '552 100 554', tva_intracommunautaire = 'FR96552100554', "
        "professionnel = id % 5 <> 0, "
        "adresse_livraison = CASE WHEN id % 7 = 0 THEN 'Chantier ' || id || char(13, 10) || '69003 Lyon' "
        "END");
    // Due dates fall 30 days after the document date, so 2024-02-02 gives 2024-03-03. Every fourth
    // document gets a delivery date two days before its own date.
    exec(db,
        "UPDATE facture_devis SET date_echeance = date(date_, '+30 days'), "
        "date_livraison = CASE WHEN id % 4 = 0 THEN date(date_, '-2 days') END, "
        "nature = CASE id % 3 WHEN 0 THEN 'Livraison de biens' WHEN 1 THEN 'Prestation de services' "
        "ELSE 'Mixte' END, tva_debits = id % 3 = 1 AND id % 2 = 0");
    // Rates cycle on id modulo 8, with four ids in eight keeping 2000. A line of quantity 3 whose
    // id is a multiple of 4 gets 3250 thousandths, read as 3,25. Units cycle over nine codes on id
    // modulo 9.
    exec(db,
        "UPDATE ligne_facture_devis SET taux_tva = CASE id % 8 WHEN 0 THEN 550 WHEN 1 THEN 1000 WHEN 2 THEN "
        "210 "
        "WHEN 3 THEN 0 ELSE 2000 END, "
        "quantite_milliemes = quantite * 1000 + CASE WHEN id % 4 = 0 THEN 250 ELSE 0 END, "
        "unite = CASE id % 9 WHEN 0 THEN 'C62' WHEN 1 THEN 'HUR' WHEN 2 THEN 'DAY' WHEN 3 THEN 'LS' "
        "WHEN 4 THEN 'MTR' WHEN 5 THEN 'MTK' WHEN 6 THEN 'MTQ' WHEN 7 THEN 'KGM' ELSE 'LTR' END");
    exec(db, "COMMIT");
    sqlite3_close(db);
    std::fprintf(stderr, "Invoice mentions filled in %.1f s\n", timer.nsecsElapsed() / 1e9);
}
} // namespace

DataSet generateDataSet(const QString &dir)
{
    // These values are fixed rather than read back. They follow from the insert order below, where
    // company 1 is written first with the largest shares and its first document comes first of
    // all.
    DataSet data;
    data.dir = dir;
    data.largestId = 1;
    data.largestName = QStringLiteral("Entreprise 001");
    // The name repeats the loop's formula for e = 1, k = 1: surname index (7 + 0 + 1) mod 40 = 8,
    // and an invoice because 1 is not a multiple of 3.
    data.firstDocument = 1;
    // Named after its client, the company's first one.
    data.firstDocumentName
        = QStringLiteral("001-00001 Facture %1").arg(QString::fromUtf8(surnames[(7 + 1) % surnameCount]));

    const QString file = dir + QStringLiteral("base.db");
    // A base with at least the full document count is taken as this set and only gets its
    // mentions; a smaller one is refused rather than written over.
    if (QFileInfo::exists(file)) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const int documents = scalar(db, "SELECT count(*) FROM facture_devis");
        sqlite3_close(db);
        if (documents >= documentCount) {
            std::fprintf(stderr, "Data set already in %s\n", qPrintable(dir));
            fillInvoiceMentions(file);
            return data;
        }
        throw KorvaneError(QStringLiteral("%1 holds another data set").arg(file));
    }

    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(dir + QStringLiteral("PDF"));
    QDir().mkpath(dir + QStringLiteral("logos"));
    createSchema(file);

    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    // A single transaction around millions of inserts spares the engine a commit per row.
    exec(db, "BEGIN");
    {
        // The inserts live in a block of their own so their statements are finalized before COMMIT
        // and close, since sqlite3_close refuses a connection that still has statements open.
        Insert company(db,
            "INSERT INTO entreprise (nom, mode_tva, tva, email, adresse, telephone, siret, siren, "
            "forme) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Insert client(
            db, "INSERT INTO client (identifiant, nom, adresse, numero, entreprise) VALUES (?, ?, ?, ?, ?)");
        Insert document(db,
            "INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, client, "
            "infos_complementaires, entreprise, deja_paye) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Insert line(db,
            "INSERT INTO ligne_facture_devis (facture_devis, reference, description, quantite, "
            "prix_unitaire, ordre) VALUES (?, ?, ?, ?, ?, ?)");
        Insert counters(db,
            "INSERT INTO derniers_numeros (entreprise, dernier_client, derniere_facture, "
            "dernier_devis) VALUES (?, ?, ?, ?)");
        // Shared text buffers, rewritten for every row and copied by each bind.
        char a[256];
        char b[256];
        char c[256];
        // The running ids mirror the rowids a fresh table assigns in insert order (1, 2, 3…), so
        // clients and lines can point at rows just inserted without reading ids back. g counts
        // documents across all companies for linesOf.
        qint64 clientId = 0;
        qint64 documentId = 0;
        int g = 0;
        for (int e = 1; e <= companyCount; ++e) {
            // Even companies charge VAT and odd ones carry the exemption mention; their documents
            // copy the mode.
            const bool vat = e % 2 == 0;
            const char *vatMode = vat ? "TVA 20 %" : "TVA non applicable, art. 293-B du CGI";
            std::snprintf(a, sizeof a, "Entreprise %03d", e);
            std::snprintf(b, sizeof b, "contact@entreprise%03d.fr", e);
            std::snprintf(
                c, sizeof c, "%d avenue %s\r\n%05d Lyon", e, streets[e % streetCount], 69000 + e % 10);
            company.text(a)
                .text(vatMode)
                .integer(vat ? 1 : 0)
                .text(b)
                .text(c)
                .text("04 78 00 00 00")
                .text("123 456 789 00012")
                .text("123 456 789")
                .text("SARL")
                .step();

            const int clients = clientsOf(e);
            const qint64 firstClient = clientId + 1;
            for (int k = 1; k <= clients; ++k) {
                // Client k of company e takes surname index (7e + k) mod 40.
                const int s = (e * 7 + k) % surnameCount;
                std::snprintf(a, sizeof a, "C%03d-%05d", e, k);
                std::snprintf(b, sizeof b, "%s %s", surnames[s], firstNames[k % firstNameCount]);
                std::snprintf(c, sizeof c, "%d rue %s\r\n%05d Paris", k % 150 + 1, streets[k % streetCount],
                    75001 + k % 20);
                client.text(a).text(b).text(c).integer(k).integer(e).step();
                ++clientId;
            }

            const int documents = documentsOf(e);
            for (int k = 1; k <= documents; ++k, ++g) {
                // Every third document is a quote.
                const bool quote = k % 3 == 0;
                // Documents go round the company's clients in turn; with 2,000 clients in company
                // 1, document 2,001 returns to its first client. s repeats that client's surname
                // formula, so the name matches its owner.
                const qint64 owner = firstClient + (k - 1) % clients;
                const int s = (e * 7 + (k - 1) % clients + 1) % surnameCount;
                std::snprintf(a, sizeof a, "%03d-%05d %s %s", e, k, quote ? "Devis" : "Facture", surnames[s]);
                // The day stays within 1 to 28, so every date is valid in every month; k = 1 gives
                // 2024-02-02.
                std::snprintf(b, sizeof b, "2024-%02d-%02d", k % 12 + 1, k % 28 + 1);
                std::snprintf(c, sizeof c, "Livraison sous %d jours", k % 30 + 1);
                document.text(a)
                    .integer(quote ? 1 : 0)
                    .text(vatMode)
                    .integer(vat ? 1 : 0)
                    .integer(k)
                    .text(b)
                    .integer(owner)
                    .text(c)
                    .integer(e)
                    .integer(k * 137 % 50000)
                    .step();
                ++documentId;
                const int lines = linesOf(g);
                for (int n = 1; n <= lines; ++n) {
                    std::snprintf(a, sizeof a, "REF-%05d", int((documentId * 31 + n) % 100000));
                    std::snprintf(
                        b, sizeof b, "Prestation %d\r\nDétail de la ligne %d", n, int(documentId % 1000));
                    // ordre decreases as n grows, with n = 1 getting the document's line count, so
                    // insert order and display order run opposite.
                    line.integer(documentId)
                        .text(a)
                        .text(b)
                        .integer(n % 10 + 1)
                        .integer(500 + (documentId + n * 97) % 99500)
                        .integer(lines - n + 1)
                        .step();
                }
            }
            // Each company's last numbers are set to its client and document counts; the last
            // invoice and the last quote both take the document count.
            counters.integer(e).integer(clients).integer(documents).integer(documents).step();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
    std::fprintf(stderr, "Data set written in %.1f s\n", timer.nsecsElapsed() / 1e9);
    // Runs after COMMIT and close because it opens its own connection on the same file.
    fillInvoiceMentions(file);

    timer.restart();
    for (int id = 1; id <= pdfCount; ++id)
        writePdf(dir + QStringLiteral("PDF/%1.pdf").arg(id), id);
    std::fprintf(stderr, "%d PDF files written in %.1f s\n", pdfCount, timer.nsecsElapsed() / 1e9);
    return data;
}

// Unlike generateDataSet, this does not look for an existing base.db, and it writes companies with
// only a name and a VAT mode.
void generateCompanies(const QString &dir, int count)
{
    const QString file = dir + QStringLiteral("base.db");
    QDir().mkpath(dir + QStringLiteral("PDF"));
    QDir().mkpath(dir + QStringLiteral("logos"));
    createSchema(file);
    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    exec(db, "BEGIN");
    {
        Insert company(db, "INSERT INTO entreprise (nom, mode_tva) VALUES (?, ?)");
        char name[64];
        for (int e = 1; e <= count; ++e) {
            // Names take a surname modulo 40 and a four-digit number; company 1 becomes "Bernard
            // 0001".
            std::snprintf(name, sizeof name, "%s %04d", surnames[e % surnameCount], e);
            company.text(name).text("TVA non applicable, art. 293-B du CGI").step();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}
