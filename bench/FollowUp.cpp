#include "Benchmarks.h"

#include "WidgetByName.h"
#include "output/AccountantExport.h"
#include "registry/TForm1.h"
#include "storage/Database.h"
#include "workspace/FollowUpModel.h"
#include "workspace/FollowUpTab.h"
#include "workspace/TForm2.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>

// The "Suivi" tab on the largest company (20,000 documents): filling the
// table, sorting it again, and the accountant's export of a year.

namespace {
// The statements the program's reading of the documents cannot do without:
// their number, then the documents with the figures of their lines.
void documentReads(RawDatabase &raw, int company)
{
    raw.run("select COUNT (*) from facture_devis WHERE entreprise = ?", { company });
    raw.run("SELECT d.id, d.est_devis, d.numero, d.nom, c.nom AS client_nom, d.date_, d.date_echeance, "
            "d.tva, d.deja_paye, l.id AS ligne, l.quantite_milliemes, l.prix_unitaire, l.taux_tva "
            "FROM facture_devis d LEFT JOIN client c ON c.id = d.client "
            "LEFT JOIN ligne_facture_devis l ON l.facture_devis = d.id "
            "WHERE d.entreprise = ? ORDER BY d.id",
        { company });
}

// The payments of a year by month, for the chart.
void paymentReads(RawDatabase &raw, int company, const QByteArray &yearStart, const QByteArray &nextYear)
{
    raw.run("SELECT CAST(substr(p.date_, 6, 2) AS INTEGER) AS mois, SUM(p.montant) AS total FROM paiement p "
            "JOIN facture_devis d ON d.id = p.facture_devis WHERE d.entreprise = ? AND p.date_ >= ? "
            "AND p.date_ < ? GROUP BY mois",
        { company, yearStart, nextYear });
}
} // namespace

void benchFollowUp(Report &report, const DataSet &data, BenchApp &app, const QString &scratch)
{
    TForm2 &f = app.form2();
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheetSuivi"));
    settle();
    FollowUpTab *const followUp = child<FollowUpTab>(f, "TabSheetSuivi");
    QTableView *const table = child<QTableView>(f, "TableSuivi");
    const int documents = table->model()->rowCount();
    const QByteArray year = QByteArray::number(QDate::currentDate().year());

    RawDatabase raw(data.dir + QStringLiteral("base.db"));
    const Medians fill = interleavedMedians(
        [&] {
            followUp->refresh();
            settle();
        },
        [&] {
            documentReads(raw, data.largestId);
            paymentReads(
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
            table->sortByColumn(column, order);
            settle();
        });
        report.add(
            Figure { QStringLiteral("Suivi re-sorted by %1").arg(QLatin1String(name)), sorted, -1, 50 });
    }

    // The journal of the data set's year: the documents read again, the CSV
    // of that year's invoices written. Its floor reads the same statement.
    const QString csv = scratch + QStringLiteral("comptable.csv");
    const Medians journal = interleavedMedians(
        [&] {
            writeAccountantJournal(
                readInvoiceRecords(app.db(), data.largestId), QDate(2024, 1, 1), QDate(2024, 12, 31), csv);
        },
        [&] { documentReads(raw, data.largestId); });
    Figure journalFigure { QStringLiteral("accountant's CSV of 2024, largest company"), journal.figure,
        journal.floor, 2.0 };
    journalFigure.note = QStringLiteral("%1 KB").arg(QFileInfo(csv).size() / 1024);
    report.add(journalFigure);

    // The figures after this one open the company again: the follow-up is
    // only read while its tab is shown.
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet3"));
    settle();
}
