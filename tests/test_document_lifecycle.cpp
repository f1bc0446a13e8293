// The life of an invoice, through the services: issued invoices refuse
// every change but payments, counters never go below an issued number,
// numbers follow their series' format, a quote is converted once unless the
// user says otherwise, credit notes and deposit invoices reduce what is due.
#include "AppFixture.h"
#include "SchemaRewind.h"
#include "domain/DocumentActions.h"
#include "domain/DocumentLifecycle.h"
#include "domain/FollowUp.h"
#include "domain/InvoiceRecord.h"
#include "domain/LineActions.h"
#include "domain/Numbering.h"
#include "domain/PaymentActions.h"
#include "output/DocumentPage.h"
#include "output/EInvoice.h"
#include "storage/Conversions.h"
#include "storage/Database.h"
#include "storage/Documents.h"
#include "storage/Lines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// Every service that needs the current day gets this value, so the expected dates in the checks
// are built from the same day the services used.
const QDate today = QDate::currentDate();

// One company, "Acme" (id 1), paying at 30 days, with one client.
class Acme {
public:
    // The company row is the first in its table, so it gets id 1, which the client and every
    // document below refer to; its 30-day delay is what due dates on converted invoices are
    // computed from.
    Acme()
    {
        // Each fixture opens a fresh base inside its own temporary directory, and the inserts
        // right after rely on the tables being there once the path is set.
        db.setPath(dir.filePath(QStringLiteral("base.db")));
        db.exec(QStringLiteral("INSERT INTO entreprise (nom, delai_paiement) VALUES ('Acme', 30)"));
        db.exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, entreprise) "
                               "VALUES ('C1', 'Client', 'Rue', 1)"));
    }
    // A document with lines of that many cents excl. VAT each, at 20 %.
    qint64 add(const QString &nom, bool quote, int numero, const QList<int> &prices = { 10000 },
        const QString &date = QStringLiteral("2026-12-01"))
    {
        // Every document made here is in VAT mode, for client 1 of company 1, with a number chosen
        // by the caller; the default date 2026-12-01 is why formatted numbers in these tests carry
        // 2026.
        Document d;
        d.nom = nom;
        d.est_devis = quote ? 1 : 0;
        d.mode_tva = QStringLiteral("TVA");
        d.tva = 1;
        d.numero = numero;
        d.date_ = date;
        d.client = 1;
        d.entreprise = 1;
        const Outcome outcome = addDocument(db, d, true);
        // A refused insertion stops the whole run with the service's reason, since no check after
        // it would mean anything.
        if (!outcome.isDone())
            qFatal("not added: %s", qPrintable(outcome.reason()));
        // One line per price, each of quantity 1 (1000 thousandths) at rate 2000, the 20 % named
        // above; the default single line is thus 100 € excl. VAT, 120 € incl. VAT.
        for (int price : prices) {
            Line line;
            line.facture_devis = outcome.id();
            line.description = QStringLiteral("Travaux");
            line.quantite = 1;
            line.quantite_milliemes = 1000;
            line.prix_unitaire = price;
            line.taux_tva = 2000;
            line.unite = QStringLiteral("C62");
            insertLine(db, line);
        }
        return outcome.id();
    }
    // Adds an invoice and issues it at once, so the issued one holds the number it was given.
    qint64 issued(const QString &nom, int numero, const QList<int> &prices = { 10000 })
    {
        const qint64 id = add(nom, false, numero, prices);
        issue(id);
        return id;
    }
    void issue(qint64 id)
    {
        // The confirmation always accepts, so a failure here means the service refused for some
        // other reason, and the run stops.
        if (!issueInvoice(db, id, [](const QString &) { return true; }).isDone())
            qFatal("not issued");
    }
    Counters counters() { return readCounters(db, 1); }
    // Reads company 1's whole follow-up for today and returns the row of that document, or null
    // when it has none.
    const FollowUpRow *followUp(qint64 id)
    {
        rows = readFollowUp(db, 1, today);
        for (const FollowUpRow &row : rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    // Declared before db, so it is built first and destroyed last: the database file lives inside
    // this directory.
    QTemporaryDir dir;
    Database db;
    // Holds the rows of the latest readFollowUp; followUp returns pointers into it, which stay
    // valid only until the next followUp call replaces the vector.
    std::vector<FollowUpRow> rows;
};

// Answers for services that may ask the user a question: the first always accepts, the second
// always declines.
const Confirm yes = [](const QString &) { return true; };
const Confirm no = [](const QString &) { return false; };

using Action = std::function<Outcome(Database &, qint64 invoice)>;

// Turns a document's stored lines into the typed form saveLines takes, with quantity text "1" and
// the same price text on every line; id, order, VAT rate and unit are kept, so the save targets
// the existing lines.
QList<TypedLine> typedLines(Database &db, qint64 document, const QString &price)
{
    QList<TypedLine> typed;
    for (const Line &line : readLines(db, document))
        typed << TypedLine { line.id, line.reference, line.description, QStringLiteral("1"), price,
            line.ordre, line.taux_tva, line.unite };
    return typed;
}
} // namespace

// Lets the data table hold a std::function column, which QFETCH needs to read it back.
Q_DECLARE_METATYPE(Action)

class DocumentLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void anIssuedInvoiceRefusesEveryChange_data();
    void anIssuedInvoiceRefusesEveryChange();
    void anIssuedInvoiceStillTakesPayments();
    void issuingAsksFirst();
    void countersNeverGoBelowAnIssuedInvoice_data();
    void countersNeverGoBelowAnIssuedInvoice();
    void numbersFollowTheirFormat_data();
    void numbersFollowTheirFormat();
    void formatsAreRefused_data();
    void formatsAreRefused();
    void theFormattedNumberIsPrinted();
    void aQuoteIsConvertedOnceUnlessTheUserSaysSo();
    void aCreditNoteReducesWhatIsDue_data();
    void aCreditNoteReducesWhatIsDue();
    void aFinalInvoiceDeductsItsDeposits();
    void depositsFollowTheSeriesChosen_data();
    void depositsFollowTheSeriesChosen();
    void aDepositBeyondTheQuoteIsRefused();
    void duplicatingMakesADraftOfToday();
    void theSchemaStepIssuesInvoicesThatHaveAPdf();
};

// Each row pairs a change to an invoice with the middle of the refusal expected for it; the test
// body adds the common prefix and the advice about credit notes.
void DocumentLifecycleTest::anIssuedInvoiceRefusesEveryChange_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("refusal"); // what the issued invoice's refusal says
    QTest::newRow("modify") << Action([](Database &db, qint64 id) {
        Document changed = readDocument(db, id);
        changed.infos_complementaires = QStringLiteral("changé");
        return modifyDocument(db, changed);
    }) << QStringLiteral("elle ne peut plus être modifiée.");
    QTest::newRow("delete") << Action([](Database &db, qint64 id) { return removeDocument(db, id); })
                            << QStringLiteral("elle ne peut pas être supprimée.");
    QTest::newRow("add a line") << Action([](Database &db, qint64 id) { return addEmptyLine(db, id); })
                                << QStringLiteral("ses lignes ne peuvent plus être modifiées.");
    QTest::newRow("delete a line") << Action([](Database &db, qint64 id) {
        return removeLine(db, readLines(db, id).first().id);
    }) << QStringLiteral("ses lignes ne peuvent plus être modifiées.");
    // saveLines reports through SavedLines, not an Outcome, so it is mapped here: saved as typed
    // counts as done, otherwise the messages joined by '|' become the reason, and a single message
    // then equals the expected text.
    QTest::newRow("save the lines") << Action([](Database &db, qint64 id) {
        const SavedLines saved = saveLines(db, id, typedLines(db, id, QStringLiteral("1,00")));
        return saved.asTyped ? Outcome::done() : Outcome::refused(saved.messages.join(QLatin1Char('|')));
    }) << QStringLiteral("ses lignes ne peuvent plus être modifiées.");
}

void DocumentLifecycleTest::anIssuedInvoiceRefusesEveryChange()
{
    QFETCH(Action, action);
    QFETCH(QString, refusal);
    Acme acme;
    // The draft gets number 1 and the issued invoice 2, so the same action can be tried on both
    // within one company.
    const qint64 draft = acme.add(QStringLiteral("Brouillon"), false, 1);
    const qint64 issued = acme.issued(QStringLiteral("Émise"), 2);
    // A snapshot of document and lines taken before the action; comparing it afterwards shows the
    // refusal also wrote nothing.
    const InvoiceRecord before = readInvoiceRecord(acme.db, issued);

    const Outcome refused = action(acme.db, issued);
    QVERIFY(!refused.isDone());
    QCOMPARE(refused.reason(),
        QStringLiteral("La facture est émise : ") + refusal
            + QStringLiteral(" Une erreur se corrige par un avoir (bouton « Créer un avoir »)."));
    const InvoiceRecord after = readInvoiceRecord(acme.db, issued);
    QCOMPARE(after.document, before.document);
    QCOMPARE(after.lines, before.lines);

    // A draft takes the same action.
    QVERIFY2(action(acme.db, draft).isDone(), "the draft refused it");
}

void DocumentLifecycleTest::anIssuedInvoiceStillTakesPayments()
{
    Acme acme;
    const qint64 issued = acme.issued(QStringLiteral("Émise"), 1);
    // The amount is euro text: "50" is stored as 5000 cents in deja_paye, although the invoice is
    // issued.
    QVERIFY(payInvoice(acme.db, { issued, today, QStringLiteral("50"), QStringLiteral("virement") }, no)
                .isDone());
    QCOMPARE(readDocument(acme.db, issued).deja_paye, 5000);
}

void DocumentLifecycleTest::issuingAsksFirst()
{
    Acme acme;
    // Counter at 41 with a year-and-padding format, so invoice 42 dated 2026-12-01 appears as
    // F-2026-0042 in the question.
    setCounters(acme.db, [] {
        Counters c;
        c.entreprise = 1;
        c.derniere_facture = 41;
        c.format_facture = QStringLiteral("F-{AAAA}-{NNNN}");
        return c;
    }());
    const qint64 id = acme.add(QStringLiteral("F"), false, 42);
    QStringList asked;
    // Records each question; the first call sees asked.size() of 1 and declines, the second sees 2
    // and accepts.
    const Confirm answer = [&asked](const QString &question) {
        asked << question;
        return asked.size() > 1;
    };
    // Declined, the invoice stays a draft.
    QVERIFY(!issueInvoice(acme.db, id, answer).isDone());
    QCOMPARE(readDocument(acme.db, id).emise, 0);
    QVERIFY(issueInvoice(acme.db, id, answer).isDone());
    QCOMPARE(readDocument(acme.db, id).emise, 1);
    QCOMPARE(asked.first(),
        QStringLiteral("Émettre la facture n° F-2026-0042 ? Une facture émise ne peut plus être modifiée ni "
                       "supprimée ; une erreur se corrige par un avoir."));
    // Issued once, never asked again.
    QVERIFY(issueInvoice(acme.db, id, answer).isDone());
    // The third call, on an invoice already issued, succeeds without calling the callback.
    QCOMPARE(asked.size(), 2);
    const qint64 quote = acme.add(QStringLiteral("D"), true, 1);
    // A quote cannot be issued, even with a yes.
    QVERIFY(!issueInvoice(acme.db, quote, yes).isDone());
}

// The test issues invoices 1 to 3 and adds a draft numbered 4; the counter may be set to 3 or
// above, never below the last issued 3.
void DocumentLifecycleTest::countersNeverGoBelowAnIssuedInvoice_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("refusal");
    const QString below
        = QStringLiteral("Le compteur ne peut pas descendre sous la dernière facture émise (n° 3).");
    QTest::newRow("to zero") << 0 << below;
    QTest::newRow("just below") << 2 << below;
    // The draft numbered 4 does not hold the counter up.
    QTest::newRow("at the last issued") << 3 << QString();
    QTest::newRow("above") << 9 << QString();
}

void DocumentLifecycleTest::countersNeverGoBelowAnIssuedInvoice()
{
    QFETCH(int, counter);
    QFETCH(QString, refusal);
    Acme acme;
    for (int n = 1; n <= 3; ++n)
        acme.issued(QStringLiteral("F%1").arg(n), n);
    acme.add(QStringLiteral("F4"), false, 4);
    Counters asked = acme.counters();
    asked.derniere_facture = counter;
    asked.dernier_devis = 0;
    const Outcome outcome = setCounters(acme.db, asked);
    QCOMPARE(outcome.reason(), refusal);
    // After the draft numbered 4 the counter reads 4; a refusal leaves it there, while an accepted
    // value is stored even when, like 3, it is below the draft.
    QCOMPARE(acme.counters().derniere_facture, refusal.isEmpty() ? counter : 4);
}

void DocumentLifecycleTest::numbersFollowTheirFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none: the plain number") << QString() << 42 << QDate(2026, 3, 1) << QStringLiteral("42");
    QTest::newRow("year and padding")
        << QStringLiteral("F-{AAAA}-{NNNN}") << 42 << QDate(2026, 12, 31) << QStringLiteral("F-2026-0042");
    QTest::newRow("the year changes")
        << QStringLiteral("F-{AAAA}-{NNNN}") << 43 << QDate(2027, 1, 1) << QStringLiteral("F-2027-0043");
    // The padding is a minimum width: {NN} with 12345 prints all five digits rather than cutting
    // them.
    QTest::newRow("wider than the padding")
        << QStringLiteral("{NN}") << 12345 << QDate(2026, 1, 1) << QStringLiteral("12345");
    // {AA} is the year's last two digits and {MM} the two-digit month: 7 on 2027-02-03 with {NNN}
    // gives AV2702_007.
    QTest::newRow("short year and month")
        << QStringLiteral("AV{AA}{MM}_{NNN}") << 7 << QDate(2027, 2, 3) << QStringLiteral("AV2702_007");
}

void DocumentLifecycleTest::numbersFollowTheirFormat()
{
    QFETCH(QString, format);
    QFETCH(int, numero);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // Each format is first checked as valid, so formattedNumber is only tried on formats
    // setCounters would accept.
    QCOMPARE(numberFormatRefusal(format), QString());
    QCOMPARE(formattedNumber(format, numero, date), expected);
}

void DocumentLifecycleTest::formatsAreRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no number") << QStringLiteral("F-{AAAA}")
                               << QStringLiteral("Le format « F-{AAAA} » doit contenir le numéro : {N}, ou "
                                                 "{NNNN} pour quatre chiffres au moins (0042).");
    QTest::newRow("two numbers") << QStringLiteral(
        "{N}-{NN}") << QStringLiteral("Le format « {N}-{NN} » ne doit contenir le numéro qu'une fois.");
    QTest::newRow("unknown mark") << QStringLiteral("F{JJ}{N}")
                                  << QStringLiteral(
                                         "Le format « F{JJ}{N} » contient « {JJ} », qui n'est pas un "
                                         "repère connu : {AAAA}, {AA}, {MM} ou {N…}.");
    QTest::newRow("a slash, which no file name takes")
        << QStringLiteral("F/{N}")
        << QStringLiteral(
               "Le format « F/{N} » contient « / » : seuls les lettres sans accent, les chiffres, « - » "
               "et « _ » s'ajoutent aux repères.");
    QTest::newRow("longer than an e-invoice number")
        << QStringLiteral("FACTURE-DE-LA-MENUISERIE-{AAAA}-{N}")
        << QStringLiteral("Le format « FACTURE-DE-LA-MENUISERIE-{AAAA}-{N} » donnerait des numéros de plus "
                          "de 35 caractères.");
}

void DocumentLifecycleTest::formatsAreRefused()
{
    QFETCH(QString, format);
    QFETCH(QString, refusal);
    QCOMPARE(numberFormatRefusal(format), refusal);
    Acme acme;
    Counters asked;
    asked.entreprise = 1;
    asked.format_avoir = format;
    // setCounters returns the same refusal as the check, and the stored credit-note format stays
    // empty, so a refused format is never saved.
    QCOMPARE(setCounters(acme.db, asked).reason(), refusal);
    QCOMPARE(acme.counters().format_avoir, QString());
}

// Once the invoice format is set, the same text shows in the e-invoice number, in the page's cell
// and title, and in the follow-up row, even for a draft.
void DocumentLifecycleTest::theFormattedNumberIsPrinted()
{
    Acme acme;
    Counters counters;
    counters.entreprise = 1;
    counters.format_facture = QStringLiteral("F-{AAAA}-{NNNN}");
    QVERIFY(setCounters(acme.db, counters).isDone());
    const InvoiceRecord record = readInvoiceRecord(acme.db, acme.add(QStringLiteral("F"), false, 42));
    QCOMPARE(eInvoiceOf(record).number, QStringLiteral("F-2026-0042"));
    const QString page = QString::fromUtf8(renderDocumentPage(record, {}));
    QVERIFY(page.contains(QStringLiteral("<td>F-2026-0042</td>")));
    QVERIFY(page.contains(QStringLiteral("<title>Facture F-2026-0042")));
    QCOMPARE(acme.followUp(record.document.id)->numberText, QStringLiteral("F-2026-0042"));
}

void DocumentLifecycleTest::aQuoteIsConvertedOnceUnlessTheUserSaysSo()
{
    Acme acme;
    // The quote gets two lines of extra text and its own due date, to show which of them the
    // invoice takes over.
    const qint64 quote = acme.add(QStringLiteral("Devis"), true, 5);
    Document withText = readDocument(acme.db, quote);
    withText.infos_complementaires = QStringLiteral("Chantier rue Haute\r\nDevis valable 3 mois");
    withText.date_echeance = QStringLiteral("2027-03-01");
    QVERIFY(modifyDocument(acme.db, withText).isDone());

    const Outcome first = convertQuoteToInvoice(acme.db, quote, QStringLiteral("Facture 1"), today, no);
    QVERIFY(first.isDone());
    const Document invoice = readDocument(acme.db, first.id());
    // The invoice takes the conversion date, a due date 30 days after it (the company's delay)
    // instead of the quote's 2027-03-01, and only the first line of the extra text; it starts as a
    // draft.
    QCOMPARE(invoice.date_, sqlite_date(today));
    QCOMPARE(invoice.date_echeance, sqlite_date(today.addDays(30)));
    QCOMPARE(invoice.infos_complementaires, QStringLiteral("Chantier rue Haute"));
    QCOMPARE(invoice.emise, 0);
    QCOMPARE(readDocument(acme.db, quote).etat_devis, int(QuoteInvoiced));

    QStringList asked;
    // A second conversion asks once, naming the earlier invoice's number; declining gives a
    // refusal with an empty reason.
    const Outcome refused = convertQuoteToInvoice(
        acme.db, quote, QStringLiteral("Facture 2"), today, [&asked](const QString &question) {
            asked << question;
            return false;
        });
    QVERIFY(!refused.isDone());
    QVERIFY(refused.reason().isEmpty());
    QCOMPARE(asked,
        QStringList { QStringLiteral("Ce devis a déjà été facturé (facture n° %1). Créer une autre facture ?")
                          .arg(invoice.numero) });
    // No document of that name was made: documentNamed finds none, and reading that id gives a
    // document with id 0.
    QVERIFY(readDocument(acme.db, documentNamed(acme.db, QStringLiteral("Facture 2"))).id == 0);

    // With a yes, a second invoice is made from the same quote.
    QVERIFY(convertQuoteToInvoice(acme.db, quote, QStringLiteral("Facture 2"), today, yes).isDone());
}

void DocumentLifecycleTest::aCreditNoteReducesWhatIsDue_data()
{
    QTest::addColumn<QString>("creditedLinePrice"); // the second line's price in the credit note; empty: full
    QTest::addColumn<bool>("issued");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<int>("status");
    // 100 € + 50 € at 20 %: 180 € incl. VAT.
    QTest::newRow("full, issued") << QString() << true << qint64(0) << int(PaymentStatus::Cancelled);
    // The invoice is dated today and due in 30 days, so nothing is overdue; a credit note still in
    // draft leaves the full 180 € (18000 cents) owing.
    QTest::newRow("full, still a draft") << QString() << false << qint64(18000) << int(PaymentStatus::NotDue);
    // Crediting only the 100 € line gives 120 € incl. VAT, so 180 − 120 = 60 € (6000 cents)
    // remains.
    QTest::newRow("partial: the second line only")
        << QStringLiteral("0") << true << qint64(6000) << int(PaymentStatus::NotDue);
}

void DocumentLifecycleTest::aCreditNoteReducesWhatIsDue()
{
    QFETCH(QString, creditedLinePrice);
    QFETCH(bool, issued);
    QFETCH(qint64, remaining);
    QFETCH(int, status);
    Acme acme;
    const qint64 invoice = acme.add(QStringLiteral("Facture"), false, 7, { 10000, 5000 }, sqlite_date(today));
    QVERIFY(!createCreditNote(acme.db, invoice, today).isDone()); // a draft is corrected, not credited
    acme.issue(invoice);

    const Outcome made = createCreditNote(acme.db, invoice, today);
    QVERIFY(made.isDone());
    // For the partial case the credit note's lines are retyped: the first at "100", the last (the
    // 50 € line) at "0".
    if (!creditedLinePrice.isEmpty()) {
        QList<TypedLine> typed = typedLines(acme.db, made.id(), QStringLiteral("100"));
        typed.last().price = creditedLinePrice;
        typed.first().price = QStringLiteral("100");
        // The first line (100 €) is credited, the second (50 €) not.
        QVERIFY(saveLines(acme.db, made.id(), typed).asTyped);
    }
    if (issued)
        acme.issue(made.id());

    const InvoiceRecord note = readInvoiceRecord(acme.db, made.id());
    QCOMPARE(note.document.type_document, int(CreditNote));
    QCOMPARE(note.document.numero, 1); // the credit notes' own series
    // The note lists the invoice it corrects by its printed number, the plain 7 since no format is
    // set, and by its date.
    QCOMPARE(note.credited.size(), size_t(1));
    QCOMPARE(note.credited.front().numberText, QStringLiteral("7"));
    QCOMPARE(note.credited.front().date, sqlite_date(today));
    const EInvoice xml = eInvoiceOf(note);
    QCOMPARE(xml.typeCode, 381);
    QCOMPARE(xml.precedingInvoices.size(), size_t(1));
    QCOMPARE(xml.precedingInvoices.front().number, QStringLiteral("7"));
    // The page is HTML with escaped entities, hence &deg;, and the credited invoice's date reads
    // day/month/year.
    QVERIFY(QString::fromUtf8(renderDocumentPage(note, {}))
                .contains(QStringLiteral("Avoir n&deg; 1 sur la facture n&deg; 7 du ")
                    + today.toString(QStringLiteral("dd/MM/yyyy"))));

    // Only an issued credit note counts against the invoice: with the note in draft the row keeps
    // the full amount owing.
    const FollowUpRow *row = acme.followUp(invoice);
    QCOMPARE(row->remainingCents(), remaining);
    QCOMPARE(int(row->status), status);
    // The period's revenue is the invoice less its credit note.
    const FollowUpRow *noteRow = acme.followUp(made.id());
    QCOMPARE(noteRow->totals.grossCents, -note.totals.grossCents);
}

void DocumentLifecycleTest::aFinalInvoiceDeductsItsDeposits()
{
    Acme acme;
    // 1 000 € excl. VAT at 20 %.
    const qint64 quote = acme.add(QStringLiteral("Devis escalier"), true, 12, { 100000 });
    // With { true, 30 } the deposit is 30 % of the quote: 300 € excl. VAT, 360 € incl. VAT (36000
    // cents), as one line naming the quote's number and date.
    const Outcome deposit = createDepositInvoice(acme.db, quote, { true, 30 }, today);
    QVERIFY(deposit.isDone());
    const InvoiceRecord depositRecord = readInvoiceRecord(acme.db, deposit.id());
    QCOMPARE(depositRecord.document.type_document, int(DepositInvoice));
    QCOMPARE(depositRecord.totals.grossCents, 36000);
    QCOMPARE(depositRecord.lines.size(), 1);
    QCOMPARE(
        depositRecord.lines.first().description, QStringLiteral("Acompte sur le devis n° 12 du 01/12/2026"));
    QCOMPARE(eInvoiceOf(depositRecord).typeCode, 386);
    // The deposit is issued before the quote is converted, and the final invoice then lists it.
    acme.issue(deposit.id());

    const Outcome final
        = convertQuoteToInvoice(acme.db, quote, QStringLiteral("Facture escalier"), today, no);
    QVERIFY(final.isDone());
    // The final invoice takes the quote's 1 200 € incl. VAT and deducts the 360 € deposit, leaving
    // 840 € to pay, in the record, the e-invoice and the page alike.
    const InvoiceRecord record = readInvoiceRecord(acme.db, final.id());
    QCOMPARE(record.deposits.size(), size_t(1));
    QCOMPARE(record.deposits.front().numberText, QString::number(depositRecord.document.numero));
    QCOMPARE(record.depositsCents(), 36000);
    const EInvoice xml = eInvoiceOf(record);
    QCOMPARE(xml.depositCents, 36000);
    QCOMPARE(xml.precedingInvoices.size(), size_t(1));
    const QString page = QString::fromUtf8(renderDocumentPage(record, {}));
    QVERIFY(page.contains(QStringLiteral("<th>Acompte n&deg; %1 du %2</th><td>- 360,00&nbsp;&euro;</td>")
                              .arg(depositRecord.document.numero)
                              .arg(today.toString(QStringLiteral("dd/MM/yyyy")))));
    QVERIFY(page.contains(QStringLiteral("<tr><th>&Agrave; payer</th><td>840,00&nbsp;&euro;</td></tr>")));
}

void DocumentLifecycleTest::depositsFollowTheSeriesChosen_data()
{
    QTest::addColumn<int>("ownSeries");
    QTest::addColumn<int>("expected");
    // Invoices 1 and 2 exist: in their series the deposit takes 3.
    QTest::newRow("the invoices' series, by default") << 0 << 3;
    // In a series of their own deposits start at 1 and the final invoice takes 3 after invoices 1
    // and 2; in the shared series the deposit takes 3 and the final invoice 4.
    QTest::newRow("a series of their own") << 1 << 1;
}

void DocumentLifecycleTest::depositsFollowTheSeriesChosen()
{
    QFETCH(int, ownSeries);
    QFETCH(int, expected);
    Acme acme;
    acme.issued(QStringLiteral("F1"), 1);
    // F2 is only a draft, yet its number 2 still counts in the invoice series.
    acme.add(QStringLiteral("F2"), false, 2);
    Counters counters = acme.counters();
    counters.acomptes_serie_propre = ownSeries;
    QVERIFY(setCounters(acme.db, counters).isDone());
    const qint64 quote = acme.add(QStringLiteral("Devis"), true, 1);
    const Outcome deposit = createDepositInvoice(acme.db, quote, { false, 2000 }, today);
    QVERIFY(deposit.isDone());
    QCOMPARE(readDocument(acme.db, deposit.id()).numero, expected);
    const Outcome next = convertQuoteToInvoice(acme.db, quote, QStringLiteral("F"), today, no);
    QCOMPARE(readDocument(acme.db, next.id()).numero, ownSeries ? 3 : 4);
}

void DocumentLifecycleTest::aDepositBeyondTheQuoteIsRefused()
{
    Acme acme;
    const qint64 quote = acme.add(QStringLiteral("Devis"), true, 1, { 10000 });
    // On a 100 € quote a 60 % deposit takes 60 €, leaving 40 € excl. VAT; a further 50 % (50 €)
    // exceeds it, and the refusal shows both amounts through euroText.
    QVERIFY(createDepositInvoice(acme.db, quote, { true, 60 }, today).isDone());
    const Outcome refused = createDepositInvoice(acme.db, quote, { true, 50 }, today);
    QCOMPARE(refused.reason(),
        QStringLiteral("L'acompte (%1 HT) dépasse ce qui reste du devis après ses acomptes (%2 HT).")
            .arg(euroText(5000), euroText(4000)));
    // A zero deposit is refused, and so is a deposit made from an invoice rather than a quote.
    QVERIFY(!createDepositInvoice(acme.db, quote, { true, 0 }, today).isDone());
    const qint64 invoice = acme.add(QStringLiteral("F"), false, 5);
    QVERIFY(!createDepositInvoice(acme.db, invoice, { true, 10 }, today).isDone());
}

void DocumentLifecycleTest::duplicatingMakesADraftOfToday()
{
    Acme acme;
    // Issued invoice 3 with lines of 10 € and 20 €; its copy is a draft invoice dated today,
    // numbered 4 as the next in the series, with both lines (30 € excl. VAT) and " (copie)" added
    // to the name.
    const qint64 issued = acme.issued(QStringLiteral("Facture"), 3, { 1000, 2000 });
    const Outcome copy = duplicateDocument(acme.db, issued, today);
    QVERIFY(copy.isDone());
    const InvoiceRecord made = readInvoiceRecord(acme.db, copy.id());
    QCOMPARE(made.document.nom, QStringLiteral("Facture (copie)"));
    QCOMPARE(made.document.est_devis, 0);
    QCOMPARE(made.document.emise, 0);
    QCOMPARE(made.document.client, qint64(1));
    QCOMPARE(made.document.date_, sqlite_date(today));
    QCOMPARE(made.document.numero, 4);
    QCOMPARE(made.lines.size(), 2);
    QCOMPARE(made.totals.netCents, 3000);
    // A second copy of the same document is named "(copie 2)", since "(copie)" is taken.
    QCOMPARE(duplicateDocument(acme.db, issued, today).isDone(), true);
    QVERIFY(documentNamed(acme.db, QStringLiteral("Facture (copie 2)")) != 0);

    const qint64 quote = acme.add(QStringLiteral("Devis"), true, 8);
    // Refused quote 8 copies as an open quote numbered 9.
    QVERIFY(setQuoteState(acme.db, quote, QuoteRefused).isDone());
    const Document quoteCopy = readDocument(acme.db, duplicateDocument(acme.db, quote, today).id());
    QCOMPARE(quoteCopy.est_devis, 1);
    QCOMPARE(quoteCopy.numero, 9);
    QCOMPARE(quoteCopy.etat_devis, int(QuoteOpen));
}

void DocumentLifecycleTest::theSchemaStepIssuesInvoicesThatHaveAPdf()
{
    QTemporaryDir dir;
    {
        // Scoped so this Database is gone before the second one opens the same file; the rows get
        // ids 1, 2 and 3 in insertion order, and rewindSchemaTables(old, 11) sets the schema back
        // so opening the path again goes through the step under test.
        Database old;
        old.setPath(dir.filePath(QStringLiteral("base.db")));
        old.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, numero, entreprise) VALUES "
                                "('F1', 0, 1, 1), ('F2', 0, 2, 1), ('D1', 1, 1, 1)"));
        rewindSchemaTables(old, 11);
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("PDF")));
    // PDF files are named by document id and left empty, as only their existence matters: 1 is
    // invoice F1, 3 is quote D1, and invoice F2 (id 2) has none.
    for (const char *name : { "PDF/1.pdf", "PDF/3.pdf" }) {
        QFile pdf(dir.filePath(QLatin1String(name)));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
    }
    Database db;
    db.setPath(dir.filePath(QStringLiteral("base.db")));
    QCOMPARE(readDocument(db, 1).emise, 1); // an invoice with its PDF
    QCOMPARE(readDocument(db, 2).emise, 0); // no PDF: a draft
    QCOMPARE(readDocument(db, 3).emise, 0); // a quote is never issued
    // The step also leaves the invoice it issues an ordinary document.
    QCOMPARE(readDocument(db, 1).type_document, int(Ordinary));
}

QTEST_GUILESS_MAIN(DocumentLifecycleTest)
#include "test_document_lifecycle.moc"
