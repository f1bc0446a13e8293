/*
 * Keeps each document's payments in the table paiement and keeps facture_devis.deja_paye equal to
 * their sum. recordPayment inserts and recomputes the sum together. settlePaidAmount adds one
 * balancing payment so that a typed total holds. createPaymentTable seeds one payment per already
 * paid document so the rule holds from the start. Reads return payments by date then id, per
 * document or per company, and cashedByMonth sums them per calendar month.
 */
#include "storage/Payments.h"

#include "storage/Database.h"
#include "storage/Transaction.h"

void createPaymentTable(Database &db)
{
    db.exec(
        QStringLiteral("CREATE TABLE paiement (id INTEGER PRIMARY KEY AUTOINCREMENT, facture_devis INTEGER, "
                       "date_ TEXT, montant INTEGER, moyen TEXT)"));
    // The index serves readPayments' filter and order.
    db.exec(QStringLiteral("CREATE INDEX paiement_document ON paiement (facture_devis, date_)"));
    // Any amount but nothing, so that deja_paye is the sum of the payments
    // from the first day, also for a refund typed as a negative amount.
    db.exec(QStringLiteral("INSERT INTO paiement (facture_devis, date_, montant, moyen) "
                           "SELECT id, date_, CAST(deja_paye AS INTEGER), NULL FROM facture_devis "
                           "WHERE CAST(deja_paye AS INTEGER) <> 0 ORDER BY id"));
    // A paid amount another program stored as text or real now says what
    // the payment made of it says.
    db.exec(QStringLiteral("UPDATE facture_devis SET deja_paye = CAST(deja_paye AS INTEGER) "
                           "WHERE typeof(deja_paye) IN ('text', 'real', 'blob')"));
}

namespace {
QList<Payment> paymentsFound(ResultSet rows)
{
    QList<Payment> payments;
    while (rows.next()) {
        // The numbers are read with toLongLong, so a NULL there gives 0.
        payments.append(Payment { rows.value(QStringLiteral("id")).toLongLong(),
            rows.value(QStringLiteral("facture_devis")).toLongLong(), rows.text(QStringLiteral("date_")),
            rows.value(QStringLiteral("montant")).toLongLong(), rows.text(QStringLiteral("moyen")) });
    }
    return payments;
}
} // namespace

QList<Payment> readPayments(Database &db, qint64 facture_devis)
{
    return paymentsFound(
        db.select(QStringLiteral("SELECT id, facture_devis, date_, montant, moyen FROM paiement "
                                 "WHERE facture_devis = :D ORDER BY date_, id"),
            { facture_devis }));
}

QList<Payment> readCompanyPayments(Database &db, qint64 entreprise)
{
    return paymentsFound(db.select(
        QStringLiteral(
            "SELECT id, facture_devis, date_, montant, moyen FROM paiement WHERE facture_devis IN "
            "(SELECT id FROM facture_devis WHERE entreprise = :E) ORDER BY facture_devis, date_, id"),
        { entreprise }));
}

namespace {
void insertPayment(Database &db, const Payment &payment)
{
    db.exec(
        QStringLiteral("INSERT INTO paiement (facture_devis, date_, montant, moyen) VALUES (:D, :T, :A, :M)"),
        { payment.facture_devis, payment.date_, payment.montant, payment.moyen });
}
} // namespace

void recordPayment(Database &db, const Payment &payment)
{
    Transaction transaction(db);
    insertPayment(db, payment);
    // The sum is recomputed from all rows rather than added to deja_paye, so a value that had
    // drifted is corrected too.
    db.exec(QStringLiteral("UPDATE facture_devis SET deja_paye = "
                           "(SELECT COALESCE(SUM(montant), 0) FROM paiement WHERE facture_devis = :D) "
                           "WHERE id = :D"),
        { payment.facture_devis });
    transaction.commit();
}

void settlePaidAmount(Database &db, qint64 facture_devis, qint64 paidCents, const QString &date)
{
    const qint64 sum
        = db.scalar(QStringLiteral("SELECT COALESCE(SUM(montant), 0) FROM paiement WHERE facture_devis = :D"),
                { facture_devis })
              .toLongLong();
    // Example: payments sum to 5000 and 8000 is typed, so a payment of 3000 is added; 2000 typed
    // adds -3000. deja_paye is not touched here.
    if (sum != paidCents)
        insertPayment(db, Payment { 0, facture_devis, date, paidCents - sum, QString() });
}

std::array<qint64, 12> cashedByMonth(Database &db, qint64 entreprise, int year)
{
    std::array<qint64, 12> months {};
    // For 2024 the bounds are 2024-01-01 and 2025-01-01, compared as text, with the year
    // zero-padded to four digits. substr(date_, 6, 2) takes the month, so 2024-03-15 goes to
    // months[2].
    ResultSet rows = db.select(
        QStringLiteral("SELECT CAST(substr(p.date_, 6, 2) AS INTEGER) AS mois, SUM(p.montant) AS total "
                       "FROM paiement p JOIN facture_devis d ON d.id = p.facture_devis "
                       "WHERE d.entreprise = :E AND p.date_ >= :A AND p.date_ < :B GROUP BY mois"),
        { entreprise, QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0')),
            QStringLiteral("%1-01-01").arg(year + 1, 4, 10, QLatin1Char('0')) });
    while (rows.next()) {
        const int month = rows.integer(QStringLiteral("mois"));
        // A month outside 1 to 12, from a date not in the yyyy-mm-dd form, is dropped rather than
        // indexing past the array.
        if (month >= 1 && month <= 12)
            months[month - 1] += rows.value(QStringLiteral("total")).toLongLong();
    }
    return months;
}
