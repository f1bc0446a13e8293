#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Database;

// A payment received on an invoice: a row of the table paiement. The
// invoice's deja_paye is always the sum of its payments, so that everything
// reading deja_paye sees what was cashed.
struct Payment {
    qint64 id = 0;
    qint64 facture_devis = 0; // the document's id
    QString date_; // "yyyy-mm-dd"
    qint64 montant = 0; // cents
    QString moyen; // one of paymentMeans; none (NULL) when not known
};

// The means a payment is made by, as the user picks them.
inline const QStringList paymentMeans { QStringLiteral("virement"), QStringLiteral("chèque"),
    QStringLiteral("espèces"), QStringLiteral("carte") };

// The schema step that brings payments in: the table, and one payment per
// document already marked as paid, dated on the document's date.
void createPaymentTable(Database &db);

// The payments of a document, oldest first.
QList<Payment> readPayments(Database &db, qint64 facture_devis);
// The payments of every document of the company, by document, each
// document's oldest first.
QList<Payment> readCompanyPayments(Database &db, qint64 entreprise);

// Records the payment and sets its document's deja_paye to the new sum of
// its payments, both or neither.
void recordPayment(Database &db, const Payment &payment);

// For a paid amount typed over the payments (the add and modify groups of
// documents): records the difference from the sum of the document's payments
// as one payment of unknown means on `date`, so that the sum is the typed
// amount. Nothing when they agree. Runs inside the caller's transaction.
void settlePaidAmount(Database &db, qint64 facture_devis, qint64 paidCents, const QString &date);

// What the company's documents cashed in each month of the year, January first.
std::array<qint64, 12> cashedByMonth(Database &db, qint64 entreprise, int year);
