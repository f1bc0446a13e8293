/*
 * Follow-up tab: filters, a table of the company's documents through FollowUpModel, a monthly
 * invoiced and cashed chart, and a totals line. refresh() reads the rows and marks, rebuilds the
 * year list, then reapplies the filter and redraws the chart; each filter change resets the
 * model's filter and recomputes the totals from the rows shown. The sending bar and the payment
 * button act on the table's current row. The accountant export asks for a period and file names,
 * then writes a CSV journal and a ZIP archive side by side.
 */
#include "workspace/FollowUpTab.h"

#include "domain/PaymentActions.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/AccountantExport.h"
#include "output/AccountantJournal.h"
#include "storage/Conversions.h"
#include "storage/DocumentMarks.h"
#include "storage/Payments.h"
#include "workspace/DocumentSendingBar.h"
#include "workspace/ExportFiles.h"
#include "workspace/FollowUpModel.h"
#include "workspace/ShownOutcome.h"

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
    // The "Toutes" entry carries 0, which stands for the current year.
    const int chosen = years->currentData().toInt();
    return chosen != 0 ? chosen : QDate::currentDate().year();
}
} // namespace

FollowUpTab::FollowUpTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheetSuivi", parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *filters = new QHBoxLayout;
    auto addFilter = [&](const QString &caption, QWidget *control) {
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(control);
    };
    // Each combo's item data is the value the model's Filter expects: -1 for all, the type 0 or 1,
    // a PaymentStatus, or a year.
    m_typeFilter = named(new QComboBox(this), "ComboBoxSuiviType");
    m_typeFilter->addItem(QStringLiteral("Tous"), -1);
    m_typeFilter->addItem(QStringLiteral("Factures"), 0);
    m_typeFilter->addItem(QStringLiteral("Devis"), 1);
    addFilter(QStringLiteral("Type :"), m_typeFilter);
    m_statusFilter = named(new QComboBox(this), "ComboBoxSuiviStatut");
    m_statusFilter->addItem(QStringLiteral("Tous"), -1);
    for (const PaymentStatus status : { PaymentStatus::Overdue, PaymentStatus::NotDue, PaymentStatus::Paid,
             PaymentStatus::Quote, PaymentStatus::Cancelled })
        m_statusFilter->addItem(paymentStatusText(status), int(status));
    addFilter(QStringLiteral("Statut :"), m_statusFilter);
    m_yearFilter = named(new QComboBox(this), "ComboBoxSuiviAnnee");
    m_yearFilter->addItem(QStringLiteral("Toutes"), 0);
    addFilter(QStringLiteral("Année :"), m_yearFilter);
    m_searchEdit = named(new QLineEdit(this), "EditSuiviRecherche");
    m_searchEdit->setClearButtonEnabled(true);
    addFilter(QStringLiteral("Recherche :"), m_searchEdit);
    filters->addStretch(1);
    m_paymentButton
        = named(new QPushButton(QStringLiteral("Enregistrer un paiement"), this), "ButtonPaiement");
    filters->addWidget(m_paymentButton);
    m_accountantExportButton = named(
        new QPushButton(QStringLiteral("Exporter pour le comptable…"), this), "ButtonExportComptable");
    filters->addWidget(m_accountantExportButton);
    layout->addLayout(filters);
    m_sendingBar = new DocumentSendingBar(session, state, this);
    layout->addWidget(m_sendingBar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_table = named(new QTableView(splitter), "TableSuivi");
    m_model = new FollowUpModel(this);
    m_table->setModel(m_model);
    // Clicking a header calls the model's sort; sortByColumn sets the first order, by date with
    // the latest first.
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(FollowUpModel::Date, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view then never measures 20,000 of them.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Widths set once: measuring the contents would read every row.
    for (const auto &[column, width] :
        { std::pair { FollowUpModel::Type, 70 }, std::pair { FollowUpModel::Number, 70 },
            std::pair { FollowUpModel::Name, 180 }, std::pair { FollowUpModel::Client, 160 },
            std::pair { FollowUpModel::Date, 90 }, std::pair { FollowUpModel::DueDate, 90 } })
        m_table->horizontalHeader()->resizeSection(column, width);
    m_table->horizontalHeader()->resizeSection(FollowUpModel::Sent, 90);
    // One chart for every company and year: a change shows new values.
    auto *invoicedSet = new QBarSet(QStringLiteral("Facturé TTC"));
    auto *cashedSet = new QBarSet(QStringLiteral("Encaissé"));
    // Twelve zero bars are created up front so that showSuiviChart only replaces values at months
    // 0 to 11.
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
    m_chart = named(new QChartView(chart, splitter), "ChartSuivi");
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumWidth(480);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_totalsLabel = named(new QLabel(this), "LabelSuiviTotaux");
    m_totalsLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_totalsLabel);

    // activated fires on user choices only, so the programmatic changes in refresh() do not
    // trigger it; refresh() calls the filter itself.
    for (QComboBox *list : { m_typeFilter, m_statusFilter })
        connect(list, &QComboBox::activated, this, [this] { guarded([this] { SuiviFilterChange(); }); });
    // The chart shows the year chosen, whatever the other filters.
    connect(m_yearFilter, &QComboBox::activated, this, [this] {
        guarded([this] {
            SuiviFilterChange();
            showSuiviChart();
        });
    });
    // Filters again at every keystroke, on the trimmed text.
    connect(
        m_searchEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { SuiviFilterChange(); }); });
    connect(m_table, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { guarded([this, index] { TableSuiviDoubleClick(index); }); });
    // The sending bar asks for the current row's document id, or 0 when no row is current.
    m_sendingBar->chosenDocument = [this] {
        const QModelIndex selected = m_table->currentIndex();
        return selected.isValid() ? m_model->row(selected.row()).id : 0;
    };
    // After a sending, only the marks are read again, so the rows and the current row stay.
    connect(m_sendingBar, &DocumentSendingBar::documentsChanged, this,
        [this] { guarded([this] { showMarks(); }); });
    onClick(m_paymentButton, this, [this] { ButtonPaiementClick(); });
    onClick(m_accountantExportButton, this, [this] { ButtonExportComptableClick(); });
}

void FollowUpTab::setWarmConverter(WarmConverter *warm)
{
    m_sendingBar->setWarmConverter(warm);
}

void FollowUpTab::showMarks()
{
    m_model->setMarks(readDocumentMarks(connection(), m_state.id_entreprise));
}

void FollowUpTab::refresh()
{
    // Rows are read with today's date, then marks, because setMarks only redraws rows that already
    // exist.
    m_model->setRows(readFollowUp(connection(), m_state.id_entreprise, QDate::currentDate()));
    showMarks();
    m_sendingBar->shown();
    // The years offered are those of the documents; the one chosen stays
    // when it still has documents.
    const int chosen = m_yearFilter->currentData().toInt();
    m_yearFilter->clear();
    m_yearFilter->addItem(QStringLiteral("Toutes"), 0);
    for (const int year : m_model->years())
        m_yearFilter->addItem(QString::number(year), year);
    // When the chosen year is no longer listed, findData gives -1, clamped to 0, which is
    // "Toutes"; for example a choice of 2021 whose documents are all gone.
    m_yearFilter->setCurrentIndex(std::max(0, m_yearFilter->findData(chosen)));
    SuiviFilterChange();
    showSuiviChart();
}

void FollowUpTab::SuiviFilterChange()
{
    // The fields follow Filter's order: type, status, year, then text.
    m_model->setFilter(
        FollowUpModel::Filter { m_typeFilter->currentData().toInt(), m_statusFilter->currentData().toInt(),
            m_yearFilter->currentData().toInt(), m_searchEdit->text().trimmed() });
    showSuiviTotals();
}

void FollowUpTab::showSuiviTotals()
{
    // The totals cover only the rows the filter shows.
    const FollowUpSums totals = followUpSums(m_model->shownRows());
    m_totalsLabel->setText(
        QStringLiteral("%1 document(s) — Total HT : %2 — Total TTC : %3 — Payé : %4 — "
                       "Reste dû : %5")
            .arg(QString::number(totals.count), euroText(totals.net), euroText(totals.gross),
                euroText(totals.paid), euroText(totals.remaining)));
}

void FollowUpTab::showSuiviChart()
{
    const int year = chosenYear(m_yearFilter);
    // The invoiced bars use every row, whatever the type, status or search filters; only the year
    // counts.
    const std::array<qint64, 12> invoiced = invoicedByMonth(m_model->rows(), year);
    const std::array<qint64, 12> cashed = cashedByMonth(connection(), m_state.id_entreprise, year);
    QChart *chart = m_chart->chart();
    chart->setTitle(QStringLiteral("Facturé et encaissé en %1 (€)").arg(year));
    // The series and its two sets are the ones built in the constructor, so their order there,
    // invoiced then cashed, matters here.
    const auto *series = qobject_cast<QBarSeries *>(chart->series().constFirst());
    QBarSet *invoicedSet = series->barSets().at(0);
    QBarSet *cashedSet = series->barSets().at(1);
    for (int month = 0; month < 12; ++month) {
        // Amounts are in cents and the bars in euros: 12345 becomes 123.45.
        invoicedSet->replace(month, invoiced[size_t(month)] / 100.0);
        cashedSet->replace(month, cashed[size_t(month)] / 100.0);
    }
    // From nothing up. The labels show whole euros: an axis shorter than ten
    // euros would label its ticks "0, 0, 1, 1", so a year with little or
    // nothing gets ten.
    const qint64 top = std::max(
        *std::max_element(invoiced.begin(), invoiced.end()), *std::max_element(cashed.begin(), cashed.end()));
    auto *amounts = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).constFirst());
    // The top is at least 1000 cents: a year whose largest month is 450 cents gets an axis of 0 to
    // 10 euros, while 250000 gets 0 to 2500 before nice numbers round it.
    amounts->setRange(0, std::max<qint64>(top, 1000) / 100.0);
    amounts->applyNiceNumbers();
}

void FollowUpTab::TableSuiviDoubleClick(const QModelIndex &index)
{
    // Nothing opens when the check on the line editor's unsaved edits refuses.
    if (!index.isValid() || !mayLeaveLines())
        return;
    emit documentOpened(m_model->row(index.row()).id);
}

void FollowUpTab::ButtonPaiementClick()
{
    const QModelIndex selected = m_table->currentIndex();
    if (!selected.isValid()) {
        platform().message(QStringLiteral("Choisissez une facture dans le tableau."));
        return;
    }
    // Copied because refresh() below replaces the model's rows, which a reference into them would
    // outlive.
    const FollowUpRow invoice = m_model->row(selected.row());
    if (invoice.isQuote) {
        platform().message(quotePaymentRefusal);
        return;
    }
    const std::optional<PaymentEntry> entry
        = platform().askPayment(QStringLiteral("Paiement de ") + invoice.nom,
            PaymentEntry { QDate::currentDate(),
                entryCentsText(std::max<qint64>(invoice.remainingCents(), 0)), paymentMeans.constFirst() },
            paymentMeans);
    if (!entry)
        return;
    // When the payment is not carried out, there is no signal, refresh or message.
    if (!carriedOut(payInvoice(
            connection(), TypedPayment { invoice.id, entry->date, entry->amount, entry->means }, askUser())))
        return;
    // The signal goes out before refresh() rereads the rows and the year list.
    emit paymentRecorded(invoice.id);
    refresh();
    platform().message(QStringLiteral("Paiement enregistré !"));
}

void FollowUpTab::ButtonExportComptableClick()
{
    const int year = chosenYear(m_yearFilter);
    // The proposed period is the chosen year: 2023 gives 01/01/2023 to 31/12/2023.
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
    // "export.ZIP" gives "export.csv"; a name without the extension only gets ".csv" appended.
    if (csvFile.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        csvFile.chop(4);
    csvFile += QStringLiteral(".csv");
    // Both files are checked and confirmed before either is written.
    if (!mayWriteExport(session().dir(), { zipFile, csvFile }))
        return;
    // Every record of the company is read; the period goes to both writers.
    const std::vector<InvoiceRecord> documents = readInvoiceRecords(connection(), m_state.id_entreprise);
    writeAccountantJournal(documents, period->from, period->to, csvFile);
    writeAccountantPdfs(documents, period->from, period->to, session().dir(), zipFile);
    platform().message(QStringLiteral("Export pour le comptable terminé !"));
}
