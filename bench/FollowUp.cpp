#include "Benchmarks.h"

#include "ScriptedPlatform.h"
#include "workspace/FollowUpModel.h"
#include "workspace/TForm2.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>

// The "Suivi" tab on the largest company (20,000 documents): filling the
// table, sorting it again, and the accountant's export of a year.

namespace {
// The statements the fill cannot do without: the documents with the sums of
// their lines, and the payments of the year shown in the chart.
void followUpReads(RawDatabase &raw, int company, const QByteArray &yearStart, const QByteArray &nextYear)
{
    raw.run("select COUNT (*) from facture_devis WHERE entreprise = ?", { company });
    raw.run("SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.tva, d.deja_paye, "
            "(SELECT TOTAL(l.quantite * l.prix_unitaire) FROM ligne_facture_devis l WHERE l.facture_devis = "
            "d.id) "
            "AS net FROM facture_devis d LEFT JOIN client c ON c.id = d.client WHERE d.entreprise = ?",
        { company });
    raw.run("SELECT CAST(substr(p.date_, 6, 2) AS INTEGER) AS mois, SUM(p.montant) AS total FROM paiement p "
            "JOIN facture_devis d ON d.id = p.facture_devis WHERE d.entreprise = ? AND p.date_ >= ? "
            "AND p.date_ < ? GROUP BY mois",
        { company, yearStart, nextYear });
}
} // namespace

void benchFollowUp(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    f.PageControl1->setCurrentWidget(f.TabSheetSuivi);
    settle();
    const int documents = f.suiviModel->rowCount();
    const QByteArray year = QByteArray::number(QDate::currentDate().year());

    RawDatabase raw(data.dir + QStringLiteral("base.db"));
    const Medians fill = interleavedMedians(
        [&] {
            f.rafraichitSuivi();
            settle();
        },
        [&] {
            followUpReads(
                raw, data.largestId, year + "-01-01", QByteArray::number(year.toInt() + 1) + "-01-01");
        });
    Figure filled { QStringLiteral("Suivi table filled, largest company"), fill.figure, fill.floor, 1.5 };
    filled.note = QStringLiteral("%1 documents").arg(documents);
    report.add(filled);

    // Each sort in turn ascending and descending, so that every run reorders.
    for (const auto &[column, name] : { std::pair { FollowUpModel::Name, "name" },
             std::pair { FollowUpModel::Gross, "total incl. VAT" } }) {
        Qt::SortOrder order = Qt::AscendingOrder;
        const double sorted = medianMs([&] {
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            f.TableSuivi->sortByColumn(column, order);
            settle();
        });
        report.add(
            Figure { QStringLiteral("Suivi re-sorted by %1").arg(QLatin1String(name)), sorted, -1, 50 });
    }

    // The year of the data set's documents: a CSV of its invoices, a ZIP of its PDFs.
    const QString zip = scratch + QStringLiteral("comptable.zip");
    const double exported = medianMs([&] { f.ButtonExportComptableClick(); },
        [&] {
            app.ui().reset();
            app.ui().periodAnswers.enqueue(Period { QDate(2024, 1, 1), QDate(2024, 12, 31) });
            app.ui().fileAnswers.enqueue(zip);
        });
    if (!app.ui().errors.isEmpty()
        || app.ui().messages != QStringList { QStringLiteral("Export pour le comptable terminé !") })
        qFatal("the accountant's export failed: %s", qPrintable(app.ui().errors.join(QLatin1Char('|'))));
    Figure exportFigure { QStringLiteral("accountant's export of 2024, largest company"), exported, -1,
        1000 };
    exportFigure.note = QStringLiteral("CSV %1 KB, ZIP %2 KB")
                            .arg(QFileInfo(scratch + QStringLiteral("comptable.csv")).size() / 1024)
                            .arg(QFileInfo(zip).size() / 1024);
    report.add(exportFigure);
}
