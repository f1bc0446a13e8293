#pragma once

#include "storage/NamedRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Gives a control its form name, by which the tests find it again.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Sets a window's title to show exactly as given: Qt would otherwise take a
// "[*]" in it for the mark of unsaved changes and hide it.
void setPlainWindowTitle(QWidget *window, const QString &title);

// Makes the Tab key go through the widgets in the order given.
void setTabChain(std::initializer_list<QWidget *> widgets);

// Lifts the 32767-character limit of every single-line edit below a window,
// so that no stored text is ever cut when it is shown and saved again.
void allowLongTexts(QWidget *window);

// A drop-down list that discards typed characters, so that its selection is
// always one of its entries. Reading the selection of a list without one
// gives the empty text.
class PickList : public QComboBox {
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);

    QString selectedText() const;
    // Selects the first entry equal to the text; false (and the selection
    // kept) when there is none.
    bool selectFirstEqual(const QString &text);
    // Replaces the entries in one go, then selects the first one.
    void setEntries(const QStringList &entries);
    QStringList entries() const;
    // The same with the rows the entries name; the id of the selected row,
    // 0 when none is selected or the entries name no rows.
    void setRows(const QList<NamedRow> &rows);
    qint64 selectedId() const;
    // Selects the entry of that row; false (and the selection kept) when
    // there is none.
    bool selectId(qint64 id);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<qint64> m_ids; // beside the entries, when they name rows
};

// A multi-line memo. Its text uses CR LF between lines, as texts are stored.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
};

// A group of radio buttons with an item index, as a radio group.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *item(int index) const;

signals:
    // The user changed the item index.
    void clicked();

private:
    QButtonGroup m_buttons;
};
