#include "workspace/TForm2.h"

#include "domain/Amounts.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/AccountantExport.h"
#include "output/AccountantJournal.h"
#include "storage/Conversions.h"
#include "storage/Payments.h"
#include "workspace/ExportFiles.h"
#include "workspace/FollowUpModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <utility>

namespace {
// The year the chart and the proposed export period are about: the one
// chosen, else the current one.
int chosenYear(const QComboBox *years)
{
    const int chosen = years->currentData().toInt();
    return chosen != 0 ? chosen : QDate::currentDate().year();
}
} // namespace

void TForm2::buildFollowUpTab()
{
    auto *layout = new QVBoxLayout(TabSheetSuivi);

    auto *filters = new QHBoxLayout;
    auto addFilter = [&](const QString &caption, QWidget *control) {
        filters->addWidget(new QLabel(caption, TabSheetSuivi));
        filters->addWidget(control);
    };
    ComboBoxSuiviType = named(new QComboBox(TabSheetSuivi), "ComboBoxSuiviType");
    ComboBoxSuiviType->addItem(QStringLiteral("Tous"), -1);
    ComboBoxSuiviType->addItem(QStringLiteral("Factures"), 0);
    ComboBoxSuiviType->addItem(QStringLiteral("Devis"), 1);
    addFilter(QStringLiteral("Type :"), ComboBoxSuiviType);
    ComboBoxSuiviStatut = named(new QComboBox(TabSheetSuivi), "ComboBoxSuiviStatut");
    ComboBoxSuiviStatut->addItem(QStringLiteral("Tous"), -1);
    for (const PaymentStatus status :
        { PaymentStatus::Overdue, PaymentStatus::NotDue, PaymentStatus::Paid, PaymentStatus::Quote })
        ComboBoxSuiviStatut->addItem(paymentStatusText(status), int(status));
    addFilter(QStringLiteral("Statut :"), ComboBoxSuiviStatut);
    ComboBoxSuiviAnnee = named(new QComboBox(TabSheetSuivi), "ComboBoxSuiviAnnee");
    ComboBoxSuiviAnnee->addItem(QStringLiteral("Toutes"), 0);
    addFilter(QStringLiteral("Année :"), ComboBoxSuiviAnnee);
    EditSuiviRecherche = named(new QLineEdit(TabSheetSuivi), "EditSuiviRecherche");
    EditSuiviRecherche->setClearButtonEnabled(true);
    addFilter(QStringLiteral("Recherche :"), EditSuiviRecherche);
    filters->addStretch(1);
    ButtonPaiement
        = named(new QPushButton(QStringLiteral("Enregistrer un paiement"), TabSheetSuivi), "ButtonPaiement");
    filters->addWidget(ButtonPaiement);
    ButtonExportComptable
        = named(new QPushButton(QStringLiteral("Exporter pour le comptable…"), TabSheetSuivi),
            "ButtonExportComptable");
    filters->addWidget(ButtonExportComptable);
    layout->addLayout(filters);

    auto *splitter = new QSplitter(Qt::Horizontal, TabSheetSuivi);
    TableSuivi = named(new QTableView(splitter), "TableSuivi");
    suiviModel = new FollowUpModel(this);
    TableSuivi->setModel(suiviModel);
    TableSuivi->setSortingEnabled(true);
    TableSuivi->sortByColumn(FollowUpModel::Date, Qt::DescendingOrder);
    TableSuivi->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableSuivi->setSelectionMode(QAbstractItemView::SingleSelection);
    TableSuivi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableSuivi->verticalHeader()->hide();
    // Rows of one height: the view then never measures 20,000 of them.
    TableSuivi->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TableSuivi->setWordWrap(false);
    TableSuivi->horizontalHeader()->setStretchLastSection(true);
    // Widths set once: measuring the contents would read every row.
    for (const auto &[column, width] :
        { std::pair { FollowUpModel::Type, 70 }, std::pair { FollowUpModel::Number, 70 },
            std::pair { FollowUpModel::Name, 180 }, std::pair { FollowUpModel::Client, 160 },
            std::pair { FollowUpModel::Date, 90 }, std::pair { FollowUpModel::DueDate, 90 } })
        TableSuivi->horizontalHeader()->resizeSection(column, width);
    // One chart for every company and year: a change shows new values.
    auto *invoicedSet = new QBarSet(QStringLiteral("Facturé TTC"));
    auto *cashedSet = new QBarSet(QStringLiteral("Encaissé"));
    for (int month = 0; month < 12; ++month) {
        *invoicedSet << 0;
        *cashedSet << 0;
    }
    auto *series = new QBarSeries;
    series->append(invoicedSet);
    series->append(cashedSet);
    auto *chart = new QChart;
    chart->addSeries(series);
    auto *months = new QBarCategoryAxis;
    // Numbers: the axis needs twelve different labels, and the narrow names repeat.
    for (int month = 1; month <= 12; ++month)
        months->append(QString::number(month));
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    auto *amounts = new QValueAxis;
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    ChartSuivi = named(new QChartView(chart, splitter), "ChartSuivi");
    ChartSuivi->setRenderHint(QPainter::Antialiasing);
    ChartSuivi->setMinimumWidth(480);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    LabelSuiviTotaux = named(new QLabel(TabSheetSuivi), "LabelSuiviTotaux");
    LabelSuiviTotaux->setTextFormat(Qt::PlainText);
    layout->addWidget(LabelSuiviTotaux);

    for (QComboBox *list : { ComboBoxSuiviType, ComboBoxSuiviStatut })
        connect(list, &QComboBox::activated, this, [this] { guarded([this] { SuiviFilterChange(); }); });
    // The chart shows the year chosen, whatever the other filters.
    connect(ComboBoxSuiviAnnee, &QComboBox::activated, this, [this] {
        guarded([this] {
            SuiviFilterChange();
            showSuiviChart();
        });
    });
    connect(EditSuiviRecherche, &QLineEdit::textChanged, this,
        [this] { guarded([this] { SuiviFilterChange(); }); });
    connect(TableSuivi, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { guarded([this, index] { TableSuiviDoubleClick(index); }); });
    onClick(ButtonPaiement, this, [this] { ButtonPaiementClick(); });
    onClick(ButtonExportComptable, this, [this] { ButtonExportComptableClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheetSuivi)
            guarded([this] { rafraichitSuivi(); });
    });
}

void TForm2::rafraichitSuivi()
{
    suiviModel->setRows(readFollowUp(connection(), state.id_entreprise, QDate::currentDate()));
    // The years offered are those of the documents; the one chosen stays
    // when it still has documents.
    const int chosen = ComboBoxSuiviAnnee->currentData().toInt();
    ComboBoxSuiviAnnee->clear();
    ComboBoxSuiviAnnee->addItem(QStringLiteral("Toutes"), 0);
    for (const int year : suiviModel->years())
        ComboBoxSuiviAnnee->addItem(QString::number(year), year);
    ComboBoxSuiviAnnee->setCurrentIndex(std::max(0, ComboBoxSuiviAnnee->findData(chosen)));
    SuiviFilterChange();
    showSuiviChart();
}

void TForm2::SuiviFilterChange()
{
    suiviModel->setFilter(FollowUpModel::Filter { ComboBoxSuiviType->currentData().toInt(),
        ComboBoxSuiviStatut->currentData().toInt(), ComboBoxSuiviAnnee->currentData().toInt(),
        EditSuiviRecherche->text().trimmed() });
    showSuiviTotals();
}

void TForm2::showSuiviTotals()
{
    const FollowUpSums totals = followUpSums(suiviModel->shownRows());
    LabelSuiviTotaux->setText(
        QStringLiteral("%1 document(s) — Total HT : %2 — Total TTC : %3 — Payé : %4 — "
                       "Reste dû : %5")
            .arg(QString::number(totals.count), euroText(totals.net), euroText(totals.gross),
                euroText(totals.paid), euroText(totals.remaining)));
}

void TForm2::showSuiviChart()
{
    const int year = chosenYear(ComboBoxSuiviAnnee);
    const std::array<qint64, 12> invoiced = invoicedByMonth(suiviModel->rows(), year);
    const std::array<qint64, 12> cashed = cashedByMonth(connection(), state.id_entreprise, year);
    QChart *chart = ChartSuivi->chart();
    chart->setTitle(QStringLiteral("Facturé et encaissé en %1 (€)").arg(year));
    const auto *series = qobject_cast<QBarSeries *>(chart->series().constFirst());
    QBarSet *invoicedSet = series->barSets().at(0);
    QBarSet *cashedSet = series->barSets().at(1);
    for (int month = 0; month < 12; ++month) {
        invoicedSet->replace(month, invoiced[size_t(month)] / 100.0);
        cashedSet->replace(month, cashed[size_t(month)] / 100.0);
    }
    // From nothing up. The labels show whole euros: an axis shorter than ten
    // euros would label its ticks "0, 0, 1, 1", so a year with little or
    // nothing gets ten.
    const qint64 top = std::max(
        *std::max_element(invoiced.begin(), invoiced.end()), *std::max_element(cashed.begin(), cashed.end()));
    auto *amounts = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).constFirst());
    amounts->setRange(0, std::max<qint64>(top, 1000) / 100.0);
    amounts->applyNiceNumbers();
}

void TForm2::TableSuiviDoubleClick(const QModelIndex &index)
{
    if (!index.isValid() || !enregistreOuOublieLignes())
        return;
    rafraichitFactureDevis(false, suiviModel->row(index.row()).id);
    PageControl1->setCurrentWidget(TabSheet6);
}

void TForm2::ButtonPaiementClick()
{
    const QModelIndex selected = TableSuivi->currentIndex();
    if (!selected.isValid()) {
        platform().message(QStringLiteral("Choisissez une facture dans le tableau."));
        return;
    }
    const FollowUpRow invoice = suiviModel->row(selected.row());
    if (invoice.isQuote) {
        platform().message(QStringLiteral("Un paiement s'enregistre sur une facture, pas sur un devis."));
        return;
    }
    const std::optional<PaymentEntry> entry
        = platform().askPayment(QStringLiteral("Paiement de ") + invoice.nom,
            PaymentEntry { QDate::currentDate(),
                entryCentsText(std::max<qint64>(invoice.remainingCents(), 0)), paymentMeans.constFirst() },
            paymentMeans);
    if (!entry)
        return;
    const std::optional<qint64> cents = correctPrix(entry->amount);
    if (!cents) {
        platform().message(QStringLiteral("Montant incorrect"));
        return;
    }
    if (*cents <= 0) {
        platform().message(QStringLiteral("Le montant doit être positif."));
        return;
    }
    if (*cents > invoice.remainingCents()
        && !platform().confirm(
            QStringLiteral("Ce paiement dépasse le reste dû (%1). L'enregistrer quand même ?")
                .arg(euroText(invoice.remainingCents()))))
        return;
    recordPayment(connection(),
        Payment { 0, invoice.id, sqlite_date(entry->date), *cents,
            paymentMeans.contains(entry->means) ? entry->means : QString() });
    // The modify group shows the paid amount of its document.
    if (state.id_facture_devis == invoice.id)
        Edit19->setText(entryCentsText(invoice.paidCents + *cents));
    rafraichitSuivi();
    platform().message(QStringLiteral("Paiement enregistré !"));
}

void TForm2::ButtonExportComptableClick()
{
    const int year = chosenYear(ComboBoxSuiviAnnee);
    const std::optional<Period> period = platform().askPeriod(
        QStringLiteral("Exporter pour le comptable"), Period { QDate(year, 1, 1), QDate(year, 12, 31) });
    if (!period)
        return;
    if (period->from > period->to) {
        platform().message(QStringLiteral("La date de début doit précéder la date de fin."));
        return;
    }
    const QString zipFile
        = platform().saveFileName({ QStringLiteral("comptable-%1-%2.zip")
                                        .arg(period->from.toString(QStringLiteral("yyyyMMdd")),
                                            period->to.toString(QStringLiteral("yyyyMMdd"))),
            QStringLiteral("zip"), QStringLiteral("Archive ZIP|*.zip") });
    if (zipFile.isEmpty())
        return;
    // The journal goes beside the archive, under the same name.
    QString csvFile = zipFile;
    if (csvFile.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        csvFile.chop(4);
    csvFile += QStringLiteral(".csv");
    if (!mayWriteExport(session().dir(), { zipFile, csvFile }))
        return;
    const std::vector<InvoiceRecord> documents = readInvoiceRecords(connection(), state.id_entreprise);
    writeAccountantJournal(documents, period->from, period->to, csvFile);
    writeAccountantPdfs(documents, period->from, period->to, session().dir(), zipFile);
    platform().message(QStringLiteral("Export pour le comptable terminé !"));
}
