// The journal for the accountant in the FEC format: hand-made expected files
// compared column by column, the format's rules checked on every line, and
// the account settings of each company.

#include "output/FecJournal.h"
#include "storage/Database.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

// Checks the FEC journal writer against hand-made expected files and against the format's own
// rules. Each data row passes documents and payments to fecJournal with default accounts. The
// bytes are decoded as ISO 8859-15, split on CRLF and tabs, and compared field by field with a
// UTF-8 expected file, so a mismatch names its line and column. The same lines are then checked
// for date and amount shapes, paired columns and a zero balance per entry, and a separate test
// stores account settings per company in a database in a temporary folder.
Q_DECLARE_METATYPE(QList<FecDocument>)
Q_DECLARE_METATYPE(QList<FecPayment>)

namespace {
const QString expectedFolder = QStringLiteral(KORVANE_SOURCE_DIR "/tests/fec/");

// The columns the format names, in its order.
const QStringList columns { "JournalCode", "JournalLib", "EcritureNum", "EcritureDate", "CompteNum",
    "CompteLib", "CompAuxNum", "CompAuxLib", "PieceRef", "PieceDate", "EcritureLib", "Debit", "Credit",
    "EcritureLet", "DateLet", "ValidDate", "Montantdevise", "Idevise" };

// Amounts are whole cents. In the rows below, rate 2000 comes with VAT a fifth of the net (100000
// gives 20000) and rate 550 comes with 1100 on 20000, so the rate reads as hundredths of a
// percent.
FecSaleAmount amount(bool goods, int rate, qint64 net, qint64 vat)
{
    return FecSaleAmount { goods, rate, net, vat };
}

// The journal read back by ICU's ISO 8859-15 decoder.
QString decoded(const QByteArray &journal)
{
    QStringDecoder latin9("ISO-8859-15");
    // Without the decoder every comparison would mean nothing, so the whole run stops instead of
    // failing row by row.
    if (!latin9.isValid())
        qFatal("no ISO 8859-15 decoder");
    return latin9.decode(journal);
}

qint64 cents(const QString &amount)
{
    // Splits on the decimal comma, so "1200,05" gives 1200*100 + 5 = 120005. This relies on
    // exactly two decimals, which the money pattern checks before the value is used.
    return amount.section(QLatin1Char(','), 0, 0).toLongLong() * 100
        + amount.section(QLatin1Char(','), 1, 1).toLongLong();
}
} // namespace

class FecJournalTest : public QObject {
    Q_OBJECT
private slots:
    void matchesHandMadeFile_data();
    void matchesHandMadeFile();
    void accountsAreSettingsOfEachCompany();
    void fileName();
};

void FecJournalTest::matchesHandMadeFile_data()
{
    // These list types can pass through QFETCH only because of the metatype declarations above.
    QTest::addColumn<QList<FecDocument>>("documents");
    QTest::addColumn<QList<FecPayment>>("payments");
    QTest::addColumn<QString>("expected");

    const QString dupont = QStringLiteral("Dupont SARL");
    QTest::newRow("invoice at two rates") << QList<FecDocument> { { "F-2025-001", QDate(2025, 3, 14), false,
        "C001", dupont, { amount(false, 2000, 100000, 20000), amount(true, 550, 20000, 1100) } } }
                                          << QList<FecPayment>() << "two-rates.txt";
    QTest::newRow("credit note") << QList<FecDocument> {
        { "A-2025-001", QDate(2025, 3, 20), true, "C001", dupont, { amount(false, 2000, 10000, 2000) } }
    } << QList<FecPayment>() << "credit-note.txt";
    // F-1 is settled in two payments and lettered; F-2 is only partly paid.
    const QString fils = QStringLiteral("Électricité Œuvre & Fils");
    // F-1 totals 60000 and is paid 20000 + 40000, so its lines should be lettered. F-2 totals
    // 12000 and gets only 5000. Documents and payments are given out of date order.
    QTest::newRow("partial payments")
        << QList<FecDocument> { { "F-2", QDate(2025, 4, 5), false, "C002", fils,
                                    { amount(true, 2000, 10000, 2000) } },
               { "F-1", QDate(2025, 4, 1), false, "C002", fils, { amount(false, 2000, 50000, 10000) } } }
        << QList<FecPayment> { { "F-1", QDate(2025, 4, 30), 40000, "chèque", "C002", fils },
               { "F-1", QDate(2025, 4, 10), 20000, "virement", "C002", fils },
               { "F-2", QDate(2025, 4, 20), 5000, "espèces", "C002", fils } }
        << "partial-payments.txt";
    // The dash has no place in ISO 8859-15; a tab in a name would break the columns.
    const QString martin = QStringLiteral("Mme Martin – Café");
    // The client code is empty, so the auxiliary columns must be empty together. The single
    // payment of 33000 settles the 30000 + 3000 in full.
    QTest::newRow("client without auxiliary account")
        << QList<FecDocument> { { "7", QDate(2025, 5, 2), false, "", martin,
               { amount(false, 1000, 30000, 3000) } } }
        << QList<FecPayment> { { "7", QDate(2025, 5, 2), 33000, "carte", "", martin } }
        << "no-auxiliary-account.txt";
}

void FecJournalTest::matchesHandMadeFile()
{
    QFETCH(QList<FecDocument>, documents);
    QFETCH(QList<FecPayment>, payments);
    QFETCH(QString, expected);

    // Default LedgerAccounts, so the expected files hold the default account numbers.
    const QByteArray journal = fecJournal(LedgerAccounts(), documents, payments);
    QFile file(expectedFolder + expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected files are UTF-8 and the journal is ISO 8859-15. Both become QString before
    // comparing, so only the characters matter.
    const QStringList expectedLines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    const QString text = decoded(journal);
    // The trailing CRLF makes the last split element empty, and the rule loop below skips it.
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Comparing the counts first keeps the field loop from reading past the shorter list.
    QCOMPARE(lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        const QStringList wanted = expectedLines.at(i).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), wanted.size());
        for (qsizetype c = 0; c < fields.size(); ++c) {
            QVERIFY2(fields.at(c) == wanted.at(c),
                qPrintable(QStringLiteral("line %1, %2: \"%3\", expected \"%4\"")
                               .arg(i + 1)
                               .arg(columns.value(c), fields.at(c), wanted.at(c))));
        }
    }

    // The format's rules, on every line.
    QCOMPARE(lines.first().split(QLatin1Char('\t')), columns);
    const QRegularExpression date(QStringLiteral("^\\d{8}$"));
    const QRegularExpression money(QStringLiteral("^\\d+,\\d\\d$"));
    QMap<QString, qint64> balance;
    // Starts at 1 to skip the header, and stops before the empty element after the last CRLF.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char('\t'));
        QCOMPARE(f.size(), 18);
        // EcritureDate, PieceDate and ValidDate must be eight digits and a real calendar day, so
        // 20250231 fails the second check.
        for (const int c : { 3, 9, 15 }) {
            QVERIFY2(date.match(f.at(c)).hasMatch(), qPrintable(f.at(c)));
            QVERIFY(QDate::fromString(f.at(c), QStringLiteral("yyyyMMdd")).isValid());
        }
        QVERIFY(f.at(14).isEmpty() || date.match(f.at(14)).hasMatch());
        // Lettering code and lettering date appear together or not at all.
        QCOMPARE(f.at(13).isEmpty(), f.at(14).isEmpty());
        QVERIFY(money.match(f.at(11)).hasMatch() && money.match(f.at(12)).hasMatch());
        // Exactly one side of each line carries money. A line with both sides zero, or neither,
        // fails.
        QVERIFY2((cents(f.at(11)) == 0) != (cents(f.at(12)) == 0), qPrintable(lines.at(i)));
        QVERIFY(!f.at(4).isEmpty() && !f.at(10).isEmpty());
        QCOMPARE(f.at(6).isEmpty(), f.at(7).isEmpty());
        // Lines are grouped by journal code plus entry number, and debits minus credits must reach
        // zero in each group.
        balance[f.at(0) + f.at(2)] += cents(f.at(11)) - cents(f.at(12));
    }
    for (auto it = balance.begin(); it != balance.end(); ++it)
        QVERIFY2(it.value() == 0,
            qPrintable(QStringLiteral("entry %1 is off by %2").arg(it.key()).arg(it.value())));
}

void FecJournalTest::accountsAreSettingsOfEachCompany()
{
    QTemporaryDir folder;
    Database db;
    db.setPath(folder.filePath(QStringLiteral("base.db")));
    db.open();
    // A fresh database gives the default accounts with only the company set.
    QCOMPARE(readLedgerAccounts(db, 2), LedgerAccounts { .entreprise = 2 });
    LedgerAccounts own { 2, "411000", "706100", "707100", "445712", "512100" };
    saveLedgerAccounts(db, own);
    QCOMPARE(readLedgerAccounts(db, 2), own);
    // Company 3 still gets the default clients account, so saving for company 2 did not leak.
    QCOMPARE(readLedgerAccounts(db, 3).clients, QStringLiteral("411"));

    const QByteArray journal = fecJournal(own,
        { { "9", QDate(2025, 6, 1), false, "C9", "Client",
            { amount(false, 2000, 1000, 200), amount(true, 2000, 500, 100) } } },
        { { "9", QDate(2025, 6, 2), 1800, "", "C9", "Client" } });
    QStringList accounts;
    // Skips the header and reads CompteNum from the next six lines. The expected order is client,
    // two sales accounts, VAT, bank, client.
    for (const QString &line : decoded(journal).split(QStringLiteral("\r\n")).mid(1, 6))
        accounts << line.section(QLatin1Char('\t'), 4, 4);
    QCOMPARE(accounts, (QStringList { "411000", "706100", "707100", "445712", "512100", "411000" }));
}

void FecJournalTest::fileName()
{
    // Spaces in the number are dropped, and the closing date is written as yyyyMMdd.
    QCOMPARE(fecFileName(QStringLiteral("732 829 320"), QDate(2025, 12, 31)),
        QStringLiteral("732829320FEC20251231.txt"));
}

QTEST_GUILESS_MAIN(FecJournalTest)
#include "test_fec_journal.moc"
