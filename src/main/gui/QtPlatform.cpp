/*
 * Implements the platform's dialogs with Qt widgets over the active window, each returning what
 * the user chose, or nothing when cancelled. Texts that come from the data are shown as plain
 * text. The busy indicator is a single dialog held in a guarded pointer: beginBusy creates or
 * reuses it, busyProgress turns it into a count of files, and endBusy deletes it.
 */
#include "main/gui/QtPlatform.h"

#include "main/gui/Controls.h"
#include "main/gui/DesktopOpen.h"
#include "workspace/MailDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A busy indicator the user cannot dismiss: it stays until the task ends.
class BusyDialog : public QProgressDialog {
public:
    // Minimum and maximum both 0 show the busy indicator until busyProgress sets a range.
    BusyDialog(const QString &text, QWidget *parent)
        : QProgressDialog(text, QString(), 0, 0, parent)
    {
        setWindowModality(Qt::ApplicationModal);
        // Shown at once instead of after Qt's default delay.
        setMinimumDuration(0);
        setCancelButton(nullptr);
        // Reaching the maximum neither hides nor resets the dialog; only endBusy removes it.
        setAutoClose(false);
        setAutoReset(false);
        // A label of its own, so the text, which may hold file names, is never read as markup.
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        setLabel(label);
        setLabelText(text);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape would otherwise cancel and hide the dialog.
        if (event->key() != Qt::Key_Escape)
            QProgressDialog::keyPressEvent(event);
    }
    // Ignoring close requests keeps it up when all windows are closed.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

QWidget *activeParent()
{
    // Null when no window of the program is active; the dialogs then have no parent.
    return QApplication::activeWindow();
}

// Message boxes show their text as it is, never as rich text: a name that
// looks like markup would otherwise be rendered, and the files it names read.
// They are centred on the screen rather than on their parent.
int runBox(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // Sized first, so that the centring uses the box's final size.
    box.adjustSize();
    if (const QScreen *screen = box.screen()) {
        const QRect area = screen->availableGeometry();
        box.move(area.center() - box.rect().center());
    }
    return box.exec();
}
// An open dialog only picks an existing file; a save dialog takes any name
// and asks no question when the file exists.
QString runFileDialog(const FileDialogOptions &options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(activeParent());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(qtNameFilter(options.filter));
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.selectFile(options.initialName);
    // A cancelled dialog gives the empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only one file can be selected in either mode, and the first is taken.
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString qtNameFilter(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs of label and patterns, and an odd last part is dropped.
    // "Images|*.jpg;*.png|Tous|*.*" gives "Images (*.jpg *.png);;Tous (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(
            parts.at(i), QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filters.join(QStringLiteral(";;"));
}

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

void QtPlatform::message(const QString &text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, activeParent());
    runBox(box);
}

void QtPlatform::errorMessage(const QString &text)
{
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok, activeParent());
    runBox(box);
}

bool QtPlatform::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
        QMessageBox::Yes | QMessageBox::No, activeParent());
    // No is the default, so Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return runBox(box) == QMessageBox::Yes;
}

Platform::Answer QtPlatform::askYesNoCancel(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, activeParent());
    // The buttons are relabelled in French, to match the other texts.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Non"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape gives Cancel, and so does any answer other than Yes or No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (runBox(box)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

namespace {
// One line of text asked in a box whose texts are shown as written, never
// read as markup; none when the user cancels.
std::optional<QString> askLine(QWidget *parent, const QString &caption, const QString &prompt,
    const QString &defaultText, QLineEdit::EchoMode echo)
{
    QInputDialog dialog(parent);
    setPlainWindowTitle(&dialog, caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setTextEchoMode(echo);
    // Done after the texts are set, on every label the dialog has made, so no label reads them as
    // markup.
    const auto labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
} // namespace

std::optional<QString> QtPlatform::askText(
    const QString &caption, const QString &prompt, const QString &defaultText)
{
    return askLine(activeParent(), caption, prompt, defaultText, QLineEdit::Normal);
}

std::optional<QString> QtPlatform::askPassword(const QString &caption, const QString &prompt)
{
    return askLine(activeParent(), caption, prompt, QString(), QLineEdit::Password);
}

std::optional<MailDraft> QtPlatform::askMail(const QString &caption, const MailDraft &proposal)
{
    // MailDialog builds the draft; a rejected dialog gives none.
    MailDialog dialog(caption, proposal, activeParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.draft();
}

QString QtPlatform::openFileName(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

QString QtPlatform::saveFileName(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptSave);
}

QString QtPlatform::openPictureName(const QString &nameFilter)
{
    // Qt's static open dialog, filtered by nameFilter; it gives the empty name on cancel.
    return QFileDialog::getOpenFileName(activeParent(), QString(), QString(), nameFilter);
}

namespace {
// A dialog of labelled fields with OK and Cancel below them.
class FormDialog : public QDialog {
public:
    FormDialog(const QString &caption, QWidget *parent)
        : QDialog(parent)
        , form(new QFormLayout)
    {
        setPlainWindowTitle(this, caption);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        // The vertical layout takes ownership of the form.
        layout->addLayout(form);
        layout->addWidget(buttons);
    }
    QDateEdit *addDate(const QString &label, const QDate &date)
    {
        auto *edit = new QDateEdit(date, this);
        edit->setCalendarPopup(true);
        // Day, month, then a four-digit year.
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        form->addRow(label, edit);
        return edit;
    }
    QFormLayout *form;
};
} // namespace

std::optional<PaymentEntry> QtPlatform::askPayment(
    const QString &caption, const PaymentEntry &proposal, const QStringList &means)
{
    FormDialog dialog(caption, activeParent());
    QDateEdit *date = dialog.addDate(QStringLiteral("Date :"), proposal.date);
    auto *amount = new QLineEdit(proposal.amount, &dialog);
    dialog.form->addRow(QStringLiteral("Montant :"), amount);
    auto *meansList = new QComboBox(&dialog);
    meansList->addItems(means);
    // A means not in the list selects the first one: indexOf gives -1, which is raised to 0.
    meansList->setCurrentIndex(std::max(0, int(means.indexOf(proposal.means))));
    dialog.form->addRow(QStringLiteral("Moyen de paiement :"), meansList);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The amount is returned as typed, without checks.
    return PaymentEntry { date->date(), amount->text(), meansList->currentText() };
}

std::optional<Period> QtPlatform::askPeriod(const QString &caption, const Period &proposal)
{
    FormDialog dialog(caption, activeParent());
    QDateEdit *from = dialog.addDate(QStringLiteral("Du :"), proposal.from);
    QDateEdit *to = dialog.addDate(QStringLiteral("Au :"), proposal.to);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The two dates are returned as chosen; nothing here puts them in order.
    return Period { from->date(), to->date() };
}

bool QtPlatform::openWithDesktop(const QString &path)
{
    // Long enough for xdg-open to try every way it knows and fail, short
    // enough not to hold the window long when it runs the viewer itself.
    using namespace std::chrono_literals;
    return openOnDesktop(path, 3s);
}

void QtPlatform::beginBusy(const QString &text)
{
    // A second beginBusy while one is shown reuses the dialog and only changes its text.
    if (!m_busy)
        m_busy = new BusyDialog(text, activeParent());
    m_busy->setLabelText(text);
    // Kept for busyProgress, which appends the count of files to it.
    m_busyText = text;
    m_busy->show();
}

void QtPlatform::endBusy()
{
    // The guarded pointer becomes null, so a later busyProgress does nothing and beginBusy makes a
    // new dialog. With no dialog, this deletes nothing.
    delete m_busy;
}

std::optional<int> QtPlatform::chooseItem(
    const QString &caption, const QString &prompt, const QStringList &items)
{
    QInputDialog dialog(activeParent());
    setPlainWindowTitle(&dialog, caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    const auto labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The choice is read back as text: with equal items, the first one's index is returned, and a
    // text not found gives none.
    const int index = int(items.indexOf(dialog.textValue()));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

void QtPlatform::busyProgress(int done, int total)
{
    if (!m_busy)
        return;
    if (m_busyText.isEmpty())
        m_busyText = m_busy->labelText();
    // A total of 0 keeps the busy indicator. With 3 done of 10, the label reads the busy text, a
    // new line, then "3 fichier(s) sur 10", and the bar stands at 3 of 10.
    m_busy->setRange(0, total);
    m_busy->setLabelText(QStringLiteral("%1\n%2 fichier(s) sur %3").arg(m_busyText).arg(done).arg(total));
    // A modal progress window handles the events that repaint it.
    m_busy->setValue(done);
}
