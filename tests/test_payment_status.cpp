/*
 * Checks how a document's payment status and its French text are chosen from whether it is a
 * quote, its gross amount, the amount paid, its date, its due date and a given today. status_data
 * lists the cases and status runs each with the document dated 2026-11-01 and today 2026-12-15. A
 * row without a due date is therefore judged thirty days after that date.
 * noDueDateWithinThirtyDays moves the date so that this limit falls on today itself.
 */
#include "domain/PaymentStatus.h"

#include <QTest>

class TestPaymentStatus : public QObject {
    Q_OBJECT

private slots:
    void status_data()
    {
        QTest::addColumn<bool>("isQuote");
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<QDate>("dueDate");
        QTest::addColumn<QString>("expected");
        // The same today is passed in status(), so each row's due date is an offset from the day
        // the status is judged.
        const QDate today(2026, 12, 15);
        QTest::newRow("quote, even unpaid and old")
            << true << qint64(1000) << qint64(0) << today.addDays(-90) << "Devis";
        QTest::newRow("paid in full")
            << false << qint64(1000) << qint64(1000) << today.addDays(-90) << "Payée";
        QTest::newRow("overpaid") << false << qint64(1000) << qint64(1200) << QDate() << "Payée";
        QTest::newRow("nothing to pay") << false << qint64(0) << qint64(0) << today.addDays(-1) << "Payée";
        QTest::newRow("partly paid, due later")
            << false << qint64(1000) << qint64(400) << today.addDays(3) << "À échoir";
        QTest::newRow("due today") << false << qint64(1000) << qint64(0) << today << "À échoir";
        QTest::newRow("due yesterday")
            << false << qint64(1000) << qint64(999) << today.addDays(-1) << "En retard";
        // Dated 2026-11-01: thirty days give 2026-12-01, passed.
        QTest::newRow("no due date, thirty days passed")
            << false << qint64(1000) << qint64(0) << QDate() << "En retard";
    }
    void status()
    {
        QFETCH(bool, isQuote);
        QFETCH(qint64, gross);
        QFETCH(qint64, paid);
        QFETCH(QDate, dueDate);
        QFETCH(QString, expected);
        const QDate date(2026, 11, 1);
        QCOMPARE(paymentStatusText(paymentStatus(isQuote, gross, paid, date, dueDate, QDate(2026, 12, 15))),
            expected);
    }

    // Dated 2026-11-15, thirty days give 2026-12-15, today itself; like the "due today" row, a
    // limit reached but not passed is still not due.
    void noDueDateWithinThirtyDays()
    {
        QCOMPARE(paymentStatus(false, 1000, 0, QDate(2026, 11, 15), QDate(), QDate(2026, 12, 15)),
            PaymentStatus::NotDue);
    }
};

QTEST_APPLESS_MAIN(TestPaymentStatus)
#include "test_payment_status.moc"
