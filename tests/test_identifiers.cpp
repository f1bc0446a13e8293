/*
 * Checks the validators for French business identifiers and the compacting helper. Each data row
 * pairs a check function with an input and the expected start of its message, where an empty
 * string means the input must pass. Messages are matched by prefix only, so wording after the
 * prefix can change without breaking these tests. compactForm checks compactIdentifier, which
 * uppercases letters and removes spaces and tabs.
 */
#include "domain/Identifiers.h"

#include <QTest>

using Check = QString (*)(const QString &);
// Registered so plain function pointers can fill a QTest column.
Q_DECLARE_METATYPE(Check)

class TestIdentifiers : public QObject {
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // the start of the message; empty when valid

        const Check siren = sirenProblem, siret = siretProblem, vat = vatNumberProblem, iban = ibanProblem,
                    bic = bicProblem;
        const QString sirenKey = QStringLiteral("Le SIREN 123456789 n'est pas valable");
        // Luhn on 443061841: doubling every second digit from the right gives 1+8+8+2+6+0+3+8+4 =
        // 40, a multiple of 10, so it passes. The same sum for 123456789 is 47, so that row fails.
        QTest::newRow("SIREN valid") << siren << "443061841"
                                     << "";
        QTest::newRow("SIREN with blanks") << siren << " 443 061 841 "
                                           << "";
        // An empty field counts as valid, leaving it to the caller to decide whether the field is
        // required.
        QTest::newRow("SIREN empty") << siren << ""
                                     << "";
        QTest::newRow("SIREN wrong key") << siren << "123456789" << sirenKey;
        QTest::newRow("SIREN too short") << siren << "44306184"
                                         << "Le SIREN doit compter 9 chiffres.";
        QTest::newRow("SIREN letter") << siren << "44306184A"
                                      << "Le SIREN doit compter 9 chiffres.";
        QTest::newRow("SIRET valid") << siret << "443 061 841 00047"
                                     << "";
        QTest::newRow("SIRET wrong key") << siret << "44306184100046"
                                         << "Le SIRET 44306184100046 n'est pas";
        QTest::newRow("SIRET too long") << siret << "443061841000470"
                                        << "Le SIRET doit compter 14 chiffres.";
        // 3+5+6+4+9+8+3+7 = 45, a multiple of 5, so this SIRET under SIREN 356000000 passes by
        // digit sum.
        QTest::newRow("SIRET La Poste, digits sum to 45") << siret << "35600000049837"
                                                          << "";
        // This SIRET passes Luhn but its digits sum to 26, not a multiple of 5, so under SIREN
        // 356000000 it must still be rejected.
        QTest::newRow("SIRET La Poste, Luhn only") << siret << "35600000000048"
                                                   << "Le SIRET 35600000000048";
        // FR key = (12 + 3 × (SIREN mod 97)) mod 97. 443061841 mod 97 is 82, and (12 + 246) mod 97
        // = 64, matching FR64. FR65 therefore fails.
        QTest::newRow("VAT valid") << vat << "FR 64 443061841"
                                   << "";
        QTest::newRow("VAT lower case") << vat << "fr64443061841"
                                        << "";
        // A key made of letters cannot be checked against the SIREN and is accepted as it stands.
        QTest::newRow("VAT letter key not computable") << vat << "FRAB443061841"
                                                       << "";
        QTest::newRow("VAT wrong key") << vat << "FR65443061841"
                                       << "Le numéro de TVA FR65443061841";
        QTest::newRow("VAT wrong length") << vat << "FR6444306184"
                                          << "Le numéro de TVA intracommunautaire doit";
        // A non-French prefix gets the same format message as a wrong length.
        QTest::newRow("VAT other country") << vat << "DE123456789"
                                           << "Le numéro de TVA intracommunautaire doit";
        // Spaces are allowed, and the IBAN mod-97 check is applied to foreign and letter-bearing
        // IBANs alike.
        QTest::newRow("IBAN valid") << iban << "FR76 3000 6000 0112 3456 7890 189"
                                    << "";
        QTest::newRow("IBAN foreign") << iban << "DE89 3704 0044 0532 0130 00"
                                      << "";
        QTest::newRow("IBAN with letters") << iban << "GB82WEST12345698765432"
                                           << "";
        // Only the last digit differs from the valid row, which breaks the mod-97 check.
        QTest::newRow("IBAN wrong check") << iban << "FR7630006000011234567890188"
                                          << "L'IBAN FR763000600001";
        // French IBANs have 27 characters, and this one has 26, so it gets the format message
        // instead of the checksum one.
        QTest::newRow("IBAN French, too short") << iban << "FR763000600001123456789018"
                                                << "L'IBAN doit commencer";
        // Hyphens are not removed the way spaces are, so this input fails on format.
        QTest::newRow("IBAN punctuation") << iban << "FR76-3000-6000-0112-3456-7890-189"
                                          << "L'IBAN doit commencer";
        QTest::newRow("BIC 8") << bic << "BNPAFRPP"
                               << "";
        // Lower case and inner spaces are accepted, and the compact form has 11 characters.
        QTest::newRow("BIC 11") << bic << "bnpa frpp xxx"
                                << "";
        // Only 8 or 11 characters pass, and the first four must be letters.
        QTest::newRow("BIC 9") << bic << "BNPAFRPPX"
                               << "Le BIC doit compter";
        QTest::newRow("BIC digit in bank") << bic << "BNP1FRPP"
                                           << "Le BIC doit compter";
    }
    void checks()
    {
        QFETCH(Check, check);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        const QString problem = check(text);
        // QVERIFY2 prints the actual message when a check fails.
        if (fault.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.startsWith(fault), qPrintable(problem));
    }

    void compactForm()
    {
        QCOMPARE(compactIdentifier(QStringLiteral(" fr 64\t443 061 841 ")), QStringLiteral("FR64443061841"));
    }
};

QTEST_APPLESS_MAIN(TestIdentifiers)
#include "test_identifiers.moc"
