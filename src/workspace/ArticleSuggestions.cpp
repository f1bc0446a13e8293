/*
 * Shows a floating list of catalogue articles that match a Memo's text and hands the chosen
 * article to a callback. offer finds the matching catalogue positions, installs this object as the
 * field's event filter, and fills and places the list. eventFilter then handles Down, Up, Enter
 * and Escape on the field and closes the list when the field loses focus; clicks arrive through
 * itemClicked. m_offered, m_field and m_take work as one set, and close resets all three together.
 */
#include "workspace/ArticleSuggestions.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "workspace/ArticleFields.h"

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace {
// The most articles offered at once; typing further narrows them.
constexpr int offeredAtMost = 50;
// The rows shown without scrolling.
constexpr int rowsInView = 8;
} // namespace

ArticleSuggestions::ArticleSuggestions(QWidget *host)
    : QObject(host)
    , m_host(host)
    , m_list(named(new QListWidget(host), "catalogueSuggestions"))
{
    // A click on the list leaves the keyboard in the field typed into.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->hide();
    // A clicked row has the same index in m_offered, which pick uses to find the article.
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { guarded([this, item] { pick(m_list->row(item)); }); });
}

void ArticleSuggestions::setCatalogue(const QList<Article> &articles)
{
    // Closing first drops offered positions that would otherwise point into the old catalogue.
    close();
    m_matcher = ArticleMatcher(articles);
}

void ArticleSuggestions::offer(Memo *field, std::function<void(const Article &)> take)
{
    m_offered = m_matcher.matches(field->text(), offeredAtMost);
    if (m_offered.isEmpty()) {
        close();
        return;
    }
    // Only one field is watched at a time, so moving to another field moves the filter with it.
    if (m_field != field) {
        if (m_field)
            m_field->removeEventFilter(this);
        field->installEventFilter(this);
        m_field = field;
    }
    m_take = std::move(take);
    m_list->clear();
    for (const int k : std::as_const(m_offered))
        m_list->addItem(articleCaption(m_matcher.articles().at(k)));
    place(field);
    m_list->show();
    m_list->raise();
}

void ArticleSuggestions::close()
{
    m_list->hide();
    m_offered.clear();
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = nullptr;
    m_take = nullptr;
}

void ArticleSuggestions::place(Memo *field)
{
    // A zero size hint is raised to 1 so the height below is never built from 0.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), 1);
    // With 3 matches, 20-pixel rows and a 1-pixel frame, the height is 3×20+2 = 62; with 50
    // matches it stops at 8 rows, giving 162.
    const int height
        = rowHeight * std::min<int>(int(m_offered.size()), rowsInView) + 2 * m_list->frameWidth();
    // The list is at least 480 pixels wide, or as wide as the field if that is more, but never
    // wider than the host.
    const int width = std::min(std::max(field->width(), 480), m_host->width());
    const QPoint below = field->mapTo(m_host, QPoint(0, field->height()));
    // Above the field when the tab has no room below it.
    const int top = below.y() + height <= m_host->height()
        ? below.y()
        : std::max(0, below.y() - field->height() - height);
    // Keeps the list inside the host horizontally; when the host is narrower than the list, left
    // is 0.
    const int left = std::clamp(below.x(), 0, std::max(0, m_host->width() - width));
    m_list->setGeometry(left, top, width, height);
}

void ArticleSuggestions::pick(int row)
{
    if (row < 0 || row >= m_offered.size() || !m_take)
        return;
    const Article article = m_matcher.articles().at(m_offered.at(row));
    // close clears m_take, so the callback is copied first. The list is already closed when take
    // runs.
    const std::function<void(const Article &)> take = m_take;
    close();
    take(article);
}

bool ArticleSuggestions::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects, or events that arrive while the list is hidden, pass through
    // untouched.
    if (watched != m_field || !m_list->isVisible())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        close();
    } else if (event->type() == QEvent::KeyPress) {
        const int rows = m_list->count();
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            // With no current row (-1), Down selects row 0; on the last row it stays there.
            m_list->setCurrentRow(std::min(m_list->currentRow() + 1, rows - 1));
            return true;
        case Qt::Key_Up:
            // On row 0, or with no current row, Up gives row 0.
            m_list->setCurrentRow(std::max(m_list->currentRow() - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without a row chosen, Enter is a line break of the field.
            if (m_list->currentRow() < 0)
                break;
            guarded([this] { pick(m_list->currentRow()); });
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    // Focus loss and every key not handled above still reach the field, so typing continues while
    // the list is open.
    return QObject::eventFilter(watched, event);
}
