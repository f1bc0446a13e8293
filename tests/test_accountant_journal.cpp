/*
 * Checks the accountant's journal export byte for byte. Each test builds JournalEntry values with
 * documentTotals, passes them to accountantJournal, and compares the bytes or one row with what a
 * spreadsheet should receive: a UTF-8 byte order mark, a header, then CRLF-ended rows with French
 * dates, comma decimals, and one net and one VAT column per rate. One test reads the file back
 * with Python's csv module to check the quoting. The last data table checks centsText on its own.
 */
#include "output/AccountantJournal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Three entries: a paid invoice at two rates with both dates, a client name that needs quoting,
// and a refund with negative amounts. The expected row shows that the sixth field is the due date
// and the seventh the payment date.
std::vector<JournalEntry> sample()
{
    return {
        { QDate(2026, 1, 5), 41, QStringLiteral("Dupont & fils"),
            documentTotals({ { 3000, 3333, 2000 }, { 2500, 1000, 550 } }, true), 5000, QDate(2026, 2, 4),
            QDate(2026, 1, 20) },
        { QDate(2026, 2, 10), 42, QStringLiteral("Café \"Le Zinc\"; salle\nétage"),
            documentTotals({ { 1000, 10000, 1000 } }, true), 0, {}, {} },
        { QDate(2026, 3, 1), 43, QStringLiteral("Remboursement"),
            documentTotals({ { -1000, 5, 2000 } }, true), 0, {}, {} },
    };
}
} // namespace

class TestAccountantJournal : public QObject {
    Q_OBJECT

private slots:
    void journalAsWritten()
    {
        // Row 41: 3 × 33,33 = 99,99 at 20 % gives 19,998, written 20,00. Then 2,5 × 10,00 = 25,00
        // at 5,5 % gives 1,375, written 1,38, and 99,99 + 25,00 + 20,00 + 1,38 = 146,37. Row 42's
        // client is quoted with its quotes doubled and keeps a bare \n inside the field, since
        // only rows end in \r\n.
        const QByteArray expected = QByteArrayLiteral("\xEF\xBB\xBF")
            + QStringLiteral("Date;Numéro;Client;Échéance;Total HT 20 %;Total HT 10 %;Total HT 5,5 %;"
                             "Total HT 2,1 %;Total HT 0 %;TVA 20 %;TVA 10 %;TVA 5,5 %;TVA 2,1 %;TVA 0 %;"
                             "Total TTC;Payé;Date de paiement\r\n"
                             "05/01/2026;41;Dupont & fils;04/02/2026;99,99;0,00;25,00;0,00;0,00;20,00;0,00;"
                             "1,38;0,00;0,00;146,37;50,00;20/01/2026\r\n"
                             "10/02/2026;42;\"Café \"\"Le Zinc\"\"; salle\nétage\";;0,00;100,00;0,00;"
                             "0,00;0,00;0,00;10,00;0,00;0,00;0,00;110,00;0,00;\r\n"
                             "01/03/2026;43;Remboursement;;-0,05;0,00;0,00;0,00;0,00;-0,01;0,00;0,00;0,00;"
                             "0,00;-0,06;0,00;\r\n")
                  .toUtf8();
        QCOMPARE(accountantJournal(sample()), expected);
    }

    // Lines at 0 % in two VAT situations (zero-rated, reverse charged)
    // share the 0 % column: the columns still add up to the total.
    void situationsOfOneRateShareItsColumn()
    {
        // 10,00 zero-rated plus 25,00 reverse charged give the 35,00 of the 0 % column. The 100,00
        // at 20 % adds 20,00 of VAT, so 100 + 35 + 20 = 155,00.
        const std::vector<JournalEntry> entries { { QDate(2026, 4, 1), 44, QStringLiteral("Weber GmbH"),
            documentTotals({ { 1000, 1000, 0, QStringLiteral("Z") }, { 1000, 2500, 0, QStringLiteral("AE") },
                               { 1000, 10000, 2000, QStringLiteral("S") } },
                true),
            0, {}, {} } };
        QCOMPARE(accountantJournal(entries),
            QByteArrayLiteral("\xEF\xBB\xBF")
                + QStringLiteral("Date;Numéro;Client;Échéance;Total HT 20 %;Total HT 10 %;Total HT 5,5 %;"
                                 "Total HT 2,1 %;Total HT 0 %;TVA 20 %;TVA 10 %;TVA 5,5 %;TVA 2,1 %;TVA 0 %;"
                                 "Total TTC;Payé;Date de paiement\r\n"
                                 "01/04/2026;44;Weber GmbH;;100,00;0,00;0,00;0,00;35,00;20,00;0,00;0,00;0,00;"
                                 "0,00;155,00;0,00;\r\n")
                      .toUtf8());
    }

    // A spreadsheet's reader must find the same fields as were written,
    // whatever the names hold.
    void readBackByCsvReader()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("journal.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(accountantJournal(sample()));
        file.close();

        // Needs python3 on the path. encoding utf-8-sig drops the byte order mark, and newline=''
        // lets the reader keep the line break inside the quoted name.
        QProcess python;
        python.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import csv,sys,json\n"
                               "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),"
                               "delimiter=';'))\n"
                               "print(json.dumps([[len(r), r[2]] for r in rows]))"),
                file.fileName() });
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        // Each of the four rows, header included, must split into 17 fields, with the client in
        // the third.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
            QStringLiteral(
                "[[17, \"Client\"], [17, \"Dupont & fils\"], "
                "[17, \"Caf\\u00e9 \\\"Le Zinc\\\"; salle\\n\\u00e9tage\"], [17, \"Remboursement\"]]"));
    }

    // The columns are those of every rate the program knows, whatever the
    // period used; a rate from another program's data keeps its figures in
    // a column of its own after them.
    void rateFromElsewhereKeepsItsFigures()
    {
        // 100,00 at 8,5 %, a rate outside the five known ones, gives 8,50 of VAT.
        const std::vector<JournalEntry> entries {
            { QDate(2026, 4, 2), 50, QStringLiteral("Durand"), documentTotals({ { 1000, 10000, 850 } }, true),
                0, {}, {} },
        };
        const QStringList lines = QString::fromUtf8(accountantJournal(entries)).split(QStringLiteral("\r\n"));
        // section from field 4 skips Date, Numéro, Client and Échéance. The extra 8,5 % net and
        // VAT columns each come after the five known ones.
        QCOMPARE(lines.at(0).section(QLatin1Char(';'), 4),
            QStringLiteral("Total HT 20 %;Total HT 10 %;Total HT 5,5 %;Total HT 2,1 %;Total HT 0 %;"
                           "Total HT 8,5 %;TVA 20 %;TVA 10 %;TVA 5,5 %;TVA 2,1 %;TVA 0 %;TVA 8,5 %;"
                           "Total TTC;Payé;Date de paiement"));
        QCOMPARE(lines.at(1),
            QStringLiteral("02/04/2026;50;Durand;;0,00;0,00;0,00;0,00;0,00;100,00;0,00;0,00;0,00;0,00;0,00;"
                           "8,50;108,50;0,00;"));
    }

    // A client's name that a spreadsheet would run as a formula is made
    // text; the amounts, written by the program, stay numbers, a refund's
    // minus sign included.
    void formulaCellsMadeText_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("cell");
        // Only a first character of =, +, -, @, tab or carriage return gets the apostrophe. The
        // apostrophe goes inside any quoting the field still needs, so the = row has its quotes
        // doubled and the carriage return row is enclosed in quotes.
        QTest::newRow("equals") << QStringLiteral("=HYPERLINK(\"http://x.example\")")
                                << QStringLiteral("\"'=HYPERLINK(\"\"http://x.example\"\")\"");
        QTest::newRow("plus") << QStringLiteral("+33 1 23") << QStringLiteral("'+33 1 23");
        QTest::newRow("minus") << QStringLiteral("-2+3+cmd|' /C calc'!A0")
                               << QStringLiteral("'-2+3+cmd|' /C calc'!A0");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
        QTest::newRow("tab") << QStringLiteral("\t=1+1") << QStringLiteral("'\t=1+1");
        QTest::newRow("carriage return") << QStringLiteral("\r=1+1") << QStringLiteral("\"'\r=1+1\"");
        // A sign further in, or a name already starting with an apostrophe, is written unchanged.
        QTest::newRow("formula sign further in")
            << QStringLiteral("Dupont = Durand") << QStringLiteral("Dupont = Durand");
        QTest::newRow("apostrophe first") << QStringLiteral("'t Hooft") << QStringLiteral("'t Hooft");
    }
    void formulaCellsMadeText()
    {
        QFETCH(QString, client);
        QFETCH(QString, cell);
        const std::vector<JournalEntry> entries {
            { QDate(2026, 3, 1), -7, client, documentTotals({ { -1000, 1500, 2000 } }, true), -1800, {}, {} },
        };
        const QString text = QString::fromUtf8(accountantJournal(entries));
        // The carriage return row's name holds \r without \n, so splitting on \r\n still yields
        // all of row 1, the row after the header.
        const QString row = text.section(QStringLiteral("\r\n"), 1, 1);
        QCOMPARE(row,
            QStringLiteral("01/03/2026;-7;") + cell
                + QStringLiteral(";;-15,00;0,00;0,00;0,00;0,00;-3,00;0,00;0,00;0,00;0,00;-18,00;-18,00;"));
    }

    void amounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("cents only") << qint64(5) << "0,05";
        QTest::newRow("negative") << qint64(-5) << "-0,05";
        // 123456789 cents is written 1234567,89, with no separator between the thousands, unlike
        // groupedCentsText.
        QTest::newRow("thousands not separated") << qint64(123456789) << "1234567,89";
    }
    void amounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(centsText(cents), text);
    }
};

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestAccountantJournal)
#include "test_accountant_journal.moc"
