/*
 * Installs the workspace's keyboard shortcuts on the window and finds every button, field and tab
 * by its object name when the shortcut fires. Each shortcut acts only through a button click,
 * which clickIfOffered allows only when the button is enabled and visible relative to the given
 * tab. Ctrl+S walks up from the focused widget to the first known group box and clicks that
 * group's button. Tooltips are set once at install time to show each key.
 */
#include "workspace/WorkspaceShortcuts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>

#include <functional>

namespace {
// The button that saves each group: the fields it saves lie in that group.
struct GroupAction {
    const char *group;
    const char *button;
};
// For each group box, the button that saves it; Ctrl+S takes the innermost group box listed here
// that holds the focus.
constexpr GroupAction savingButtons[]
    = { { "GroupBox1", "Button1" }, { "GroupBoxMentions", "Button1" }, { "GroupBox2", "Button3" },
          { "GroupBox5", "Button4" }, { "GroupBox6", "Button5" }, { "GroupBox10", "Button8" },
          { "articleAddGroup", "articleAddButton" }, { "articleEditGroup", "articleSaveButton" } };

// The search field of each tab that has one.
struct TabField {
    const char *tab;
    const char *field;
};
constexpr TabField searchFields[] = { { "TabSheet2", "Edit13" }, { "TabSheet3", "Edit14" },
    { "articlesTab", "articleSearch" }, { "TabSheetSuivi", "EditSuiviRecherche" } };

template <typename T> T *found(QWidget *window, const char *name)
{
    // findChild searches the whole widget tree and returns null when no child has that name, so
    // every caller checks the result.
    return window->findChild<T *>(QLatin1String(name));
}

// Clicks the button when the user could: shown on its tab and enabled.
void clickIfOffered(QWidget *window, QWidget *tab, const char *name)
{
    auto *button = found<QAbstractButton>(window, name);
    // isVisibleTo ignores whether `tab` itself is hidden, so a button on a page that is not the
    // current one can still be clicked.
    if (button && tab && button->isEnabled() && button->isVisibleTo(tab))
        button->click();
}

void showShortcut(QWidget *window, const char *button, const QString &keys)
{
    // A button reading "Ajouter" would get the tooltip "Ajouter (Ctrl+S)".
    if (auto *b = found<QAbstractButton>(window, button))
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text(), keys));
}

void bind(QWidget *window, const QKeySequence &keys, const std::function<void()> &action)
{
    auto *shortcut = new QShortcut(keys, window);
    // WindowShortcut makes the key act whenever this window is active, whichever child has the
    // focus, and the window as context ends the connection together with the window.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, action);
}
} // namespace

void installWorkspaceShortcuts(QWidget *window, QTabWidget *tabs)
{
    QWidget *documents = found<QWidget>(window, "TabSheet3");
    QWidget *lineEditor = found<QWidget>(window, "TabSheet6");

    bind(window, QKeySequence(Qt::CTRL | Qt::Key_N), [=] {
        tabs->setCurrentWidget(documents);
        auto *name = found<QLineEdit>(window, "Edit11");
        if (name && name->isVisibleTo(documents))
            name->setFocus(Qt::ShortcutFocusReason);
    });
    // Button5 gets one tooltip naming both keys and is left out of the Ctrl+S list below, so this
    // tooltip is not overwritten.
    showShortcut(window, "Button5", QStringLiteral("nouveau document : Ctrl+N, enregistrer : Ctrl+S"));

    bind(window, QKeySequence(Qt::CTRL | Qt::Key_S), [=] {
        QWidget *tab = tabs->currentWidget();
        if (tab == lineEditor) {
            clickIfOffered(window, tab, "Button13");
            return;
        }
        // The walk stops at the window, and when the focus lies in no listed group, nothing is
        // clicked.
        for (QWidget *w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
            for (const GroupAction &saving : savingButtons) {
                if (qobject_cast<QGroupBox *>(w) && w->objectName() == QLatin1String(saving.group)) {
                    clickIfOffered(window, tab, saving.button);
                    return;
                }
            }
        }
    });
    for (const char *button :
        { "Button1", "Button3", "Button4", "Button8", "Button13", "articleAddButton", "articleSaveButton" })
        showShortcut(window, button, QStringLiteral("Ctrl+S"));

    bind(window, QKeySequence(Qt::CTRL | Qt::Key_P), [=] {
        QWidget *tab = tabs->currentWidget();
        // Button18 is checked against the line editor even from the documents tab, so the PDF can
        // be generated from either tab.
        if (tab == lineEditor || tab == documents)
            clickIfOffered(window, lineEditor, "Button18");
    });
    showShortcut(window, "Button18", QStringLiteral("Ctrl+P"));

    bind(window, QKeySequence(Qt::CTRL | Qt::Key_F), [=] {
        for (const TabField &search : searchFields) {
            // The loop goes on after a match, so if two entries named the same tab, the last field
            // would keep the focus.
            if (tabs->currentWidget()->objectName() == QLatin1String(search.tab)) {
                if (auto *field = found<QLineEdit>(window, search.field)) {
                    field->setFocus(Qt::ShortcutFocusReason);
                    field->selectAll();
                }
            }
        }
    });
    for (const TabField &search : searchFields) {
        if (auto *field = found<QLineEdit>(window, search.field))
            field->setToolTip(QStringLiteral("Rechercher (Ctrl+F)"));
    }

    bind(window, QKeySequence(Qt::CTRL | Qt::Key_L), [=] {
        tabs->setCurrentWidget(lineEditor);
        clickIfOffered(window, lineEditor, "Button12");
    });
    showShortcut(window, "Button12", QStringLiteral("Ctrl+L"));

    const auto step = [tabs](int by) {
        // Adding count keeps the left operand non-negative before %. For example, with 8 tabs and
        // index 0, a step of -1 gives (0 - 1 + 8) % 8 = 7, the last tab.
        tabs->setCurrentIndex((tabs->currentIndex() + by + tabs->count()) % tabs->count());
    };
    bind(window, QKeySequence(Qt::CTRL | Qt::Key_Tab), [=] { step(1); });
    // Shift+Tab usually reaches Qt as Key_Backtab, so both forms are bound to step back.
    bind(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [=] { step(-1); });
    bind(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [=] { step(-1); });
    for (int k = 0; k < tabs->count(); ++k)
        tabs->setTabToolTip(k, QStringLiteral("Onglet suivant : Ctrl+Tab, précédent : Ctrl+Maj+Tab"));
}
