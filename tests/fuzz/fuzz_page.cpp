// The document page with arbitrary data in every text it prints.
//
// Input: 14 bytes of numbers (est_devis, tva, then quantite, prix_unitaire and
// deja_paye as 32-bit little-endian words), then the texts separated by the
// byte 0xFF (which never occurs in UTF-8), read as UTF-8, in the order of
// `fields` below; missing ones are empty.
//
// Property: data reaches the page as text, never as markup. The page is first
// rendered with the same numbers and a distinct placeholder in place of each
// text, which gives the skeleton: every byte of markup the page may hold. The
// fuzzed page must then be exactly that skeleton with each placeholder
// replaced by its data written as HTML text: "&", "<", ">" and '"' as their
// entities and, in the multi-line fields only, each carriage return as "<br>"
// (the company's name in the page's metadata cleaned first, see printings).
// Such a text holds no "<" or ">" other than those of "<br>" and no quote, so
// it can neither open nor close a tag, an attribute or a comment, and since
// the comparison is exact it also catches a field that is dropped, printed
// twice, cut (at a NUL for instance) or printed raw.
#include "FuzzSupport.h"

#include "output/DocumentPage.h"
#include "storage/Database.h"
#include "storage/Errors.h"
#include "storage/Text.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace {
enum Field {
    Logo,
    NomEntreprise,
    AdresseEntreprise,
    Telephone,
    Email,
    Siret,
    Siren,
    Forme,
    NomClient,
    AdresseClient,
    Infos,
    ModeTva,
    Reference,
    Description,
    FieldCount
};

bool multiLine(int field)
{
    return field == AdresseEntreprise || field == AdresseClient || field == Infos || field == Reference
        || field == Description;
}

// The company's name is printed in the title, as the author and in the
// heading; the client's name in the header of continuation pages and in its
// block; every other field once. The title, the author and the header carry
// the name cleaned (cleanText) to one line of what XML can hold: the
// converter copies the first two into the PDF's XMP metadata.
int printings(int field)
{
    if (field == NomEntreprise)
        return 3;
    return field == NomClient ? 2 : 1;
}

// Whether the field's occurrence (counted from 1) is the cleaned one.
bool cleanedOccurrence(int field, int occurrence)
{
    return (field == NomEntreprise && occurrence <= 2) || (field == NomClient && occurrence == 1);
}

// The fields printed without their surrounding blanks, and not at all, their
// caption with them, when they hold nothing else; the notes are left out
// when blank too, but printed as typed.
bool trimmedField(int field)
{
    return field == Telephone || field == Email || field == Siret || field == Siren || field == Forme
        || field == ModeTva;
}

bool leftOutWhenBlank(int field)
{
    return field == Logo || field == Infos || trimmedField(field);
}

using Texts = std::array<QString, FieldCount>;

struct Numbers {
    int est_devis = 0;
    int tva = 0;
    qint32 quantite = 0;
    qint32 prix_unitaire = 0;
    qint32 deja_paye = 0;
};

// Placeholders are letters and braces only, which no escaping changes and
// which the templates never hold.
QString placeholder(int field)
{
    return QStringLiteral("{{K%1}}").arg(field, 2, 10, QLatin1Char('0'));
}

QString asHtmlText(const QString &text, bool lines)
{
    QString result;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\r':
            result += lines ? QStringLiteral("<br>") : QString(c);
            break;
        default:
            result += c;
        }
    }
    return result;
}

// One database for the whole run, with one client, one document and one line
// whose fields each input rewrites.
class Document {
public:
    Document()
    {
        db.setPath(folder.path() + QStringLiteral("/base.db"));
        db.open();
        // Durability is of no use here and every input writes twice.
        db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        db.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, numero, entreprise) VALUES ('C1', 7, 1)"));
        const int client = db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
        db.exec(QStringLiteral("INSERT INTO facture_devis (nom, numero, date_, client, entreprise) "
                               "VALUES ('F1', 12, '2023-04-05', :C, 1)"),
            { client });
        id = db.scalarInt(QStringLiteral("SELECT last_insert_rowid()"));
        db.exec(
            QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, ordre) VALUES (:F, 1)"), { id });
    }

    QByteArray render(const Numbers &n, const Texts &t)
    {
        db.exec(
            QStringLiteral("UPDATE client SET nom = :N, adresse = :A"), { t[NomClient], t[AdresseClient] });
        db.exec(QStringLiteral("UPDATE facture_devis SET est_devis = :E, tva = :T, deja_paye = :P, "
                               "infos_complementaires = :I, mode_tva = :M WHERE id = :D"),
            { n.est_devis, n.tva, n.deja_paye, t[Infos], t[ModeTva], id });
        db.exec(QStringLiteral("UPDATE ligne_facture_devis SET reference = :R, description = :S, "
                               "quantite = :Q, prix_unitaire = :U"),
            { t[Reference], t[Description], n.quantite, n.prix_unitaire });
        CompanyHeading company;
        // The page gets the logo as the address of its picture, made of the
        // stored name's file; a blank name gives none.
        company.logo = t[Logo];
        const QString logoSource = trimmed(t[Logo]).isEmpty() ? QString() : t[Logo];
        company.nom_entreprise = t[NomEntreprise];
        company.adresse_entreprise = t[AdresseEntreprise];
        company.telephone_entreprise = t[Telephone];
        company.email_entreprise = t[Email];
        company.SIRET = t[Siret];
        company.SIREN = t[Siren];
        company.forme_entreprise = t[Forme];
        return renderDocumentPage(readInvoiceRecord(db, id), company, logoSource);
    }

private:
    QTemporaryDir folder;
    Database db;
    int id = 0;
};

Document &document()
{
    static Document instance;
    return instance;
}

// The skeleton with each placeholder replaced in one pass, so that data which
// happens to look like a placeholder is not replaced in turn. Each placeholder
// in use must occur exactly as often as the page prints its field.
QString expectedPage(const QString &skeleton, const Texts &data, const std::array<bool, FieldCount> &used)
{
    static const QRegularExpression hole(QStringLiteral("\\{\\{K([0-9]{2})\\}\\}"));
    std::array<int, FieldCount> seen {};
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = hole.globalMatch(skeleton);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int field = match.captured(1).toInt();
        FUZZ_CHECK(field < FieldCount && used[size_t(field)], skeleton);
        ++seen[size_t(field)];
        const bool cleaned = cleanedOccurrence(field, seen[size_t(field)]);
        const QString text = trimmedField(field) ? trimmed(data[size_t(field)]) : data[size_t(field)];
        result += skeleton.mid(from, match.capturedStart() - from);
        result += asHtmlText(cleaned ? cleanText(text, TextLines::Single) : text, multiLine(field));
        from = match.capturedEnd();
    }
    result += skeleton.mid(from);
    for (int field = 0; field < FieldCount; ++field)
        FUZZ_CHECK(seen[size_t(field)] == (used[size_t(field)] ? printings(field) : 0),
            QStringLiteral("placeholder %1 occurs %2 times").arg(field).arg(seen[size_t(field)]));
    return result;
}

void showDifference(const QByteArray &expected, const QByteArray &actual)
{
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 80);
    fuzz::fail("data printed as text",
        QStringLiteral("first difference at byte %1\nexpected: %2\nactual:   %3")
            .arg(at)
            .arg(QString::fromUtf8(expected.mid(from, 200)), QString::fromUtf8(actual.mid(from, 200))));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initialise();
    document();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t header = 14;
    Numbers numbers;
    numbers.est_devis = size > 0 ? data[0] % 3 : 0;
    numbers.tva = size > 1 ? data[1] % 2 : 0;
    numbers.quantite = qint32(fuzz::word(data, size, 2));
    numbers.prix_unitaire = qint32(fuzz::word(data, size, 6));
    numbers.deja_paye = qint32(fuzz::word(data, size, 10));

    Texts texts;
    if (size > header) {
        const QByteArrayList parts
            = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + header, qsizetype(size - header))
                  .split('\xff');
        for (int field = 0; field < FieldCount && field < parts.size(); ++field)
            texts[size_t(field)] = QString::fromUtf8(parts.at(field));
    }

    // A logo of blanks prints no image line at all, a blank telephone no
    // line either, and so on: the placeholder of such a field is then the
    // blanks themselves, which the page does not show.
    Texts placeholders;
    std::array<bool, FieldCount> used;
    for (int field = 0; field < FieldCount; ++field) {
        used[size_t(field)] = true;
        placeholders[size_t(field)] = placeholder(field);
        if (leftOutWhenBlank(field) && trimmed(texts[size_t(field)]).isEmpty()) {
            used[size_t(field)] = false;
            placeholders[size_t(field)] = texts[size_t(field)];
        }
    }

    try {
        const QString skeleton = QString::fromUtf8(document().render(numbers, placeholders));
        const QByteArray expected = expectedPage(skeleton, texts, used).toUtf8();
        const QByteArray actual = document().render(numbers, texts);
        if (actual != expected)
            showDifference(expected, actual);
    } catch (const KorvaneError &error) {
        fuzz::fail("page rendered", error.message());
    }
    return 0;
}
