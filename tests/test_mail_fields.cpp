// The fields of a company's message templates, filled for one document.
#include "domain/MailFields.h"

#include <QtTest>

Q_DECLARE_METATYPE(InvoiceRecord)

namespace {
// Dates are stored as yyyy-MM-dd and amounts in cents: 123456 cents must print as "1234,56 €" and
// 2027-01-15 as 15/01/2027.
InvoiceRecord invoice()
{
    InvoiceRecord record;
    record.company.nom = QStringLiteral("Menuiserie Dupré");
    record.client.nom = QStringLiteral("Hélène Bérard");
    record.document.numero = 42;
    record.document.date_echeance = QStringLiteral("2027-01-15");
    record.totals.grossCents = 123456;
    return record;
}
} // namespace

class MailFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void filled_data();
    void filled();
};

void MailFieldsTest::filled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InvoiceRecord>("record");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every field") << "{type} {numero} {montant} {echeance} {entreprise} {client}" << invoice()
                                 << QStringLiteral(
                                        "facture 42 1234,56 € 15/01/2027 Menuiserie Dupré Hélène Bérard");
    InvoiceRecord quote = invoice();
    // Setting est_devis to 1 turns {type} into "devis", and an empty due date turns {echeance}
    // into "à réception".
    quote.document.est_devis = 1;
    quote.document.date_echeance.clear();
    QTest::newRow("quote without due date") << "Votre {type} n° {numero}, à régler {echeance}" << quote
                                            << QStringLiteral("Votre devis n° 42, à régler à réception");
    // Only exact lowercase field names in closed braces are replaced; an accented name, capitals,
    // a missing brace or empty braces stay as typed.
    QTest::newRow("other braces stay") << "{numéro} {type {} {NUMERO} {numero" << invoice()
                                       << QStringLiteral("{numéro} {type {} {NUMERO} {numero");
    InvoiceRecord braces = invoice();
    braces.client.nom = QStringLiteral("{montant} & {numero}");
    // Filling is one pass: braces inside a value put in are not read as fields again.
    QTest::newRow("a value holding a field's name is not filled again")
        << "{client} : {numero}" << braces << QStringLiteral("{montant} & {numero} : 42");
    // Every occurrence is filled, not just the first.
    QTest::newRow("a field twice") << "{numero}{numero}" << invoice() << QStringLiteral("4242");
}

void MailFieldsTest::filled()
{
    QFETCH(QString, text);
    QFETCH(InvoiceRecord, record);
    QFETCH(QString, expected);
    QCOMPARE(fillMailTemplate(text, record), expected);
}

QTEST_MAIN(MailFieldsTest)
#include "test_mail_fields.moc"
