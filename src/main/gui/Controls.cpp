/*
 * Small helpers and controls that the windows share. PickList keeps its entries in a string model
 * it owns, so they are read and replaced in one call. When the entries name rows, it also keeps a
 * list of ids in the same order, so an entry's index also finds its row. Memo converts line ends
 * in both directions, and RadioGroup numbers its buttons by item index.
 */
#include "main/gui/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The entries of a pick list, held as one string list: a list of twenty
// thousand names is replaced in one go instead of item by item.
QStringListModel *entryModel(const QComboBox *list)
{
    // Only a string model that this list created counts; any other model set on it makes the
    // callers fall back to the item-by-item calls.
    auto *model = qobject_cast<QStringListModel *>(list->model());
    return model && model->parent() == list ? model : nullptr;
}
} // namespace

void setPlainWindowTitle(QWidget *window, const QString &title)
{
    // Qt shows "[*][*]" as "[*]".
    window->setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void setTabChain(std::initializer_list<QWidget *> widgets)
{
    // Links each widget to the next one: {a, b, c} gives a→b, then b→c. One widget or none sets
    // nothing.
    for (auto next = widgets.begin(); next != widgets.end() && next + 1 != widgets.end(); ++next)
        QWidget::setTabOrder(*next, *(next + 1));
}

void allowLongTexts(QWidget *window)
{
    const auto edits = window->findChildren<QLineEdit *>();
    // 1 << 24 is 16,777,216 characters.
    for (QLineEdit *edit : edits)
        edit->setMaxLength(1 << 24);
}

PickList::PickList(QWidget *parent)
    : QComboBox(parent)
{
    setModel(new QStringListModel(this));
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
}

QString PickList::selectedText() const
{
    return currentIndex() < 0 ? QString() : itemText(currentIndex());
}

bool PickList::selectFirstEqual(const QString &text)
{
    const QStringListModel *entries = entryModel(this);
    // With the list's own model, one search over its string list; otherwise Qt's exact,
    // case-sensitive search. Either way the lowest matching index wins.
    const int index = entries ? int(entries->stringList().indexOf(text))
                              : findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void PickList::setRows(const QList<NamedRow> &rows)
{
    QStringList names;
    QList<qint64> ids;
    names.reserve(rows.size());
    ids.reserve(rows.size());
    for (const NamedRow &row : rows) {
        names.append(row.name);
        ids.append(row.id);
    }
    // setEntries clears the ids, so they must be stored after it.
    setEntries(names);
    m_ids = std::move(ids);
}

qint64 PickList::selectedId() const
{
    const int index = currentIndex();
    // Also checked against the ids, since plain setEntries leaves none; in that case the id is 0.
    return index >= 0 && index < m_ids.size() ? m_ids.at(index) : 0;
}

bool PickList::selectId(qint64 id)
{
    const qsizetype index = m_ids.indexOf(id);
    if (index < 0)
        return false;
    setCurrentIndex(int(index));
    return true;
}

void PickList::setEntries(const QStringList &entries)
{
    m_ids.clear();
    // No selection-change signal fires while the entries are swapped and the first one is
    // selected.
    const QSignalBlocker blocker(this);
    QStringListModel *model = entryModel(this);
    if (!model) {
        clear();
        addItems(entries);
    } else if (model->stringList() != entries) {
        model->setStringList(entries);
    }
    // The first entry is selected even when the list was unchanged.
    setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

QStringList PickList::entries() const
{
    if (const QStringListModel *model = entryModel(this))
        return model->stringList();
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all.append(itemText(i));
    return all;
}

void PickList::keyPressEvent(QKeyEvent *event)
{
    // Typed characters choose nothing: the arrows and the list still do.
    const QString typed = event->text();
    // A space counts as printable and is dropped too. Keys without text, such as the arrows, still
    // reach the combo box.
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

Memo::Memo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

QString Memo::text() const
{
    QString plain = toPlainText();
    // Each LF becomes CR LF, so lines "a" and "b" come back as "a", CR LF, "b".
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

void Memo::setText(const QString &text)
{
    QString plain = text;
    // CR LF pairs go first, then lone CRs: "a CR LF b CR c" becomes "a LF b LF c". The other order
    // would turn each CR LF into two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A memo that already holds the text, without edits to undo, is put
    // back as setting the text would leave it, without laying it out again.
    const QTextDocument *doc = document();
    // setPlainText clears the undo history, so the shortcut is taken only when there is none;
    // otherwise the two paths would leave different states.
    if (!doc->isUndoAvailable() && !doc->isRedoAvailable() && toPlainText() == plain) {
        QTextCursor cursor = textCursor();
        if (cursor.position() != 0 || cursor.hasSelection()) {
            cursor.setPosition(0);
            setTextCursor(cursor);
        }
        for (QScrollBar *bar : { horizontalScrollBar(), verticalScrollBar() }) {
            if (bar->value() != 0)
                bar->setValue(0);
        }
        return;
    }
    setPlainText(plain);
}

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // Each button's id is its item index, so checkedId gives -1 when no button is checked.
        m_buttons.addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked comes only from the user's clicks, not from setItemIndex.
    connect(&m_buttons, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
}

int RadioGroup::itemIndex() const
{
    return m_buttons.checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with no button is ignored.
    if (QAbstractButton *button = m_buttons.button(index))
        button->setChecked(true);
}

QRadioButton *RadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton *>(m_buttons.button(index));
}
