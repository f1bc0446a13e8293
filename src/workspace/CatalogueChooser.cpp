#include "workspace/CatalogueChooser.h"

#include "main/gui/Controls.h"
#include "workspace/ArticleFields.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// A dialog that lists the articles of an ArticleMatcher with check boxes and a search field.
// showMatches rebuilds the list for the search text and sets each box from m_ticked. The
// itemChanged handler keeps m_ticked in step with the boxes the user changes and enables Add only
// while something is ticked. chosen then returns the ticked articles from the whole catalogue. The
// matcher is held by reference, so it must outlive the dialog.
CatalogueChooser::CatalogueChooser(const ArticleMatcher &matcher, QWidget *parent)
    : QDialog(parent)
    , m_matcher(matcher)
{
    setObjectName(QStringLiteral("catalogueChooser"));
    setWindowTitle(QStringLiteral("Ajouter depuis le catalogue"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Cochez les articles à ajouter au document :"), this));
    m_search = named(new QLineEdit(this), "catalogueChooserSearch");
    m_search->setPlaceholderText(QStringLiteral("Rechercher une référence ou une description"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list = named(new QListWidget(this), "catalogueChooserList");
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox(this);
    m_addButton = named(
        buttons->addButton(QStringLiteral("Ajouter"), QDialogButtonBox::AcceptRole), "catalogueChooserAdd");
    named(buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole),
        "catalogueChooserCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typing refills the list; ticks survive because they are kept in m_ticked by article id.
    connect(m_search, &QLineEdit::textChanged, this, &CatalogueChooser::showMatches);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        if (item->checkState() == Qt::Checked)
            m_ticked.insert(id);
        else
            m_ticked.remove(id);
        // Add stays disabled while no article is ticked, including after the last box is unticked.
        m_addButton->setEnabled(!m_ticked.isEmpty());
    });
    // Space ticks the article under the cursor, as in any list of boxes.
    connect(m_list, &QListWidget::itemActivated, this, [](QListWidgetItem *item) {
        // Changing the check state emits itemChanged, which updates m_ticked and the Add button.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    showMatches();
    // Disabled after the first fill because nothing is ticked yet, and the fill's itemChanged
    // signals were blocked.
    m_addButton->setEnabled(false);
    m_search->setFocus();
}

void CatalogueChooser::showMatches()
{
    QList<int> shown;
    if (m_search->text().trimmed().isEmpty()) {
        for (int k = 0; k < int(m_matcher.articles().size()); ++k)
            shown << k;
    } else {
        // The limit is the catalogue's size, so every match is listed.
        shown = m_matcher.matches(m_search->text(), int(m_matcher.articles().size()));
    }
    // Blocks itemChanged while items are created with their check state, so the refill does not
    // rewrite m_ticked.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const int k : shown) {
        const Article &article = m_matcher.articles().at(k);
        auto *item = new QListWidgetItem(articleCaption(article), m_list);
        item->setData(Qt::UserRole, article.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(m_ticked.contains(article.id) ? Qt::Checked : Qt::Unchecked);
    }
    // The first row becomes current so the keyboard has a row to act on without a click.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QList<Article> CatalogueChooser::chosen() const
{
    QList<Article> articles;
    // Walks the whole catalogue rather than the rows shown, so ticked articles hidden by the
    // current search are still returned.
    for (const Article &article : m_matcher.articles()) {
        if (m_ticked.contains(article.id))
            articles << article;
    }
    return articles;
}
