/*
 * Times the rebuild of one document's lines on a fresh application holding a single company with a
 * 200-line invoice, and prints the median of five runs after one warm-up run.
 */
#include "Benchmarks.h"

#include "AppFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

void benchLineRebuild()
{
    constexpr int lineCount = 200;
    constexpr int runs = 5;

    AppFixture app;
    const int company = app.addCompany(QStringLiteral("Banc"));
    app.db().exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, numero, date_) "
                                 "VALUES ('Longue facture', 0, :E, 1, '2024-01-01')"),
                  {company});
    // The id is read back by name because the insert does not return it.
    const int document =
        app.db().scalarInt(QStringLiteral("SELECT id FROM facture_devis WHERE nom = 'Longue facture'"));
    // One transaction around the 200 inserts keeps set-up short; ordre runs from 200 down to 1.
    app.db().transaction();
    for (int i = 0; i < lineCount; ++i) {
        app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                                     "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
                      {document, QStringLiteral("REF-%1").arg(i),
                       QStringLiteral("Description de la ligne %1\r\nsur deux lignes").arg(i), i % 7 + 1,
                       1999 + i, lineCount - i});
    }
    app.db().commit();
    app.open(QStringLiteral("Banc"));

    TForm2 &form = app.form2();
    form.PageControl1->setCurrentWidget(form.TabSheet6);
    // The lines tab is made current and the document id is set straight in the form's state, so
    // the rebuild reads this invoice.
    form.state.id_facture_devis = document;
    // Between two rebuilds the event loop runs, as it does between two clicks:
    // each timed run includes the events that the rebuild posts (polish,
    // layout, paint requests of the new rows).
    form.rafraichit_lignes(); // warm-up
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.rafraichit_lignes();
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Of five sorted times, index 2 is the middle one.
    const double median = times[runs / 2];
    std::printf("rafraichit_lignes, %d lignes : %.2f ms (%.3f ms par ligne), mediane de %d passes\n", lineCount,
                median, median / lineCount, runs);
}
