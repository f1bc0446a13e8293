/*
 * Sets up one company with every legal mention and one professional client, then adds documents,
 * issues invoices and drives the workspace to a chosen document. The constructor must run first,
 * because addDocument uses the company and client ids it stores. The helpers that open or select
 * act through the same AppFixture, whose warm converter is installed before anything else.
 */
#include "CompleteInvoiceApp.h"

#include "domain/DocumentLifecycle.h"

#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "workspace/FollowUpModel.h"

#include <QTabWidget>
#include <QTableView>

#include <QtTest>

CompleteInvoiceApp::CompleteInvoiceApp()
{
    installWarmConverter(app.dir());
    company = app.addCompany(QStringLiteral("Atelier Dupont"));
    app.db().exec(
        QStringLiteral("UPDATE entreprise SET adresse = :A, telephone = :T, email = :M, siret = :S, "
                       "siren = :N, forme = :F, tva = 1, tva_intracommunautaire = :V, immatriculation = :R, "
                       "iban = :I, bic = :B, penalites_retard = :P, escompte = :E WHERE id = :K"),
        { QStringLiteral("1 rue du Dôme\r\n67000 Strasbourg"), QStringLiteral("03 88 00 00 00"),
            QStringLiteral("atelier@dupont.example"), QStringLiteral("73282932000074"),
            QStringLiteral("732829320"), QStringLiteral("SARL au capital de 10 000 €"),
            QStringLiteral("FR44732829320"), QStringLiteral("RCS Strasbourg 732 829 320"),
            QStringLiteral("FR7630006000011234567890189"), QStringLiteral("AGRIFRPP"),
            QStringLiteral("Pénalités de retard : trois fois le taux d'intérêt légal"),
            QStringLiteral("Pas d'escompte pour paiement anticipé"), company });
    // The client's name and the line's description hold &, < and >, so every page or file they
    // reach has to escape them.
    app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise, siren, "
                                 "professionnel, email) VALUES (:I, :N, :A, 1, :E, :S, 1, :M)"),
        { QStringLiteral("MARTIN"), QStringLiteral("Martin & Fils <SAS>"),
            QStringLiteral("3 place Bellecour\r\n69002 Lyon"), company, QStringLiteral("552100554"),
            QStringLiteral("compta@martin.example") });
    client = app.db().scalarInt(
        QStringLiteral("SELECT id FROM client WHERE identifiant = :I"), { QStringLiteral("MARTIN") });
}

qint64 CompleteInvoiceApp::addDocument(const QString &nom, int est_devis, int numero)
{
    app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, "
                                 "client, infos_complementaires, entreprise, deja_paye, date_echeance, "
                                 "nature) VALUES (:N, :Q, :M, 1, :U, :D, :C, '', :E, 0, :H, :T)"),
        { nom, est_devis, QStringLiteral("TVA 20 %"), numero, QStringLiteral("2026-12-01"), client, company,
            QStringLiteral("2026-12-31"), QStringLiteral("Prestation de services") });
    // The id is read back by name, so each added document needs a name that no other document has.
    const qint64 id
        = app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = :N"), { nom });
    app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                                 "quantite, prix_unitaire, ordre, quantite_milliemes, taux_tva, unite) "
                                 "VALUES (:F, 'POSE', :D, 3, 3333, 1, 2500, 1000, 'HUR')"),
        { id, QStringLiteral("Pose d'évier & raccords <inox>") });
    return id;
}

void CompleteInvoiceApp::issue(qint64 id)
{
    // The callback answers yes to any question. On failure QVERIFY returns from this helper only,
    // so the caller carries on unless it checks QTest::currentTestFailed.
    QVERIFY(issueInvoice(app.db(), id, [](const QString &) { return true; }).isDone());
}

void CompleteInvoiceApp::selectInFollowUp(const QString &nom)
{
    // The Suivi tab is made current first, so its table is the one shown.
    child<QTabWidget>(w(), "PageControl1")->setCurrentWidget(child<QWidget>(w(), "TabSheetSuivi"));
    QTableView *table = child<QTableView>(w(), "TableSuivi");
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        // Rows are matched on the Name column and the first match wins. The current index is then
        // set on column 0 of that row.
        if (table->model()->index(row, FollowUpModel::Name).data().toString() == nom) {
            table->setCurrentIndex(table->model()->index(row, 0));
            return;
        }
    }
    // This is reached only when no row matched. Like QVERIFY, QFAIL returns from this helper, not
    // from the test.
    QFAIL(qPrintable(nom + QStringLiteral(" is not in the Suivi")));
}

void CompleteInvoiceApp::openOn(const QString &nom)
{
    app.open(QStringLiteral("Atelier Dupont"));
    QVERIFY(child<PickList>(w(), "ComboBox5")->selectFirstEqual(nom));
    // activated is emitted by hand with the chosen index, so whatever listens receives the choice
    // as it would a user's pick.
    emit child<PickList>(w(), "ComboBox5")->activated(child<PickList>(w(), "ComboBox5")->currentIndex());
    // The reset comes last, so that what opening and choosing showed is cleared after both steps
    // have run.
    app.ui().reset();
}
