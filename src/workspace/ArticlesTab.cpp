/*
 * Builds the Articles tab: an add form on the left, and on the right a searchable list of the
 * company's articles with an edit form, a delete button, and CSV import and export. refresh reads
 * the catalogue into m_matcher, refills the list and sends it out. Each list item holds its
 * article id, and chosenId reads the selected item's id back for showChosen, saveClick and
 * deleteClick. Every action that changes the database is followed by refresh, so the list, the
 * edit form and catalogueListed all reflect what is stored.
 */
#include "workspace/ArticlesTab.h"

#include "domain/ArticleActions.h"
#include "domain/ArticleCsv.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "workspace/ArticleFields.h"
#include "workspace/ShownOutcome.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The most articles the list shows for a search: more say nothing the
// user would read, and cost the filling.
constexpr int shownAtMost = 5000;
} // namespace

ArticlesTab::ArticlesTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "articlesTab", parent)
{
    auto *layout = new QHBoxLayout(this);

    m_addGroup = named(new QGroupBox(QStringLiteral("Ajout d'un article"), this), "articleAddGroup");
    auto *addForm = new QFormLayout(m_addGroup);
    // The two ArticleFields give their widgets different object names through the "articleAdd" and
    // "articleEdit" prefixes.
    m_addFields = std::make_unique<ArticleFields>(addForm, m_addGroup, QStringLiteral("articleAdd"));
    m_addButton = named(new QPushButton(QStringLiteral("Ajouter"), m_addGroup), "articleAddButton");
    addForm->addRow(QString(), m_addButton);

    m_catalogueGroup = named(new QGroupBox(QStringLiteral("Catalogue"), this), "articleCatalogueGroup");
    auto *catalogue = new QVBoxLayout(m_catalogueGroup);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Rechercher :"), m_catalogueGroup));
    m_searchEdit = named(new QLineEdit(m_catalogueGroup), "articleSearch");
    m_searchEdit->setPlaceholderText(QStringLiteral("référence ou description"));
    m_searchEdit->setClearButtonEnabled(true);
    search->addWidget(m_searchEdit, 1);
    catalogue->addLayout(search);
    m_list = named(new QListWidget(m_catalogueGroup), "articleList");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMinimumHeight(160);
    catalogue->addWidget(m_list, 1);

    // The edit group sits inside the catalogue group, under the list it edits.
    m_editGroup = named(
        new QGroupBox(QStringLiteral("Modification de l'article"), m_catalogueGroup), "articleEditGroup");
    auto *editForm = new QFormLayout(m_editGroup);
    m_editFields = std::make_unique<ArticleFields>(editForm, m_editGroup, QStringLiteral("articleEdit"));
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_editGroup), "articleSaveButton");
    editForm->addRow(QString(), m_saveButton);
    catalogue->addWidget(m_editGroup);
    m_deleteButton = named(
        new QPushButton(QStringLiteral("Supprimer l'article"), m_catalogueGroup), "articleDeleteButton");
    catalogue->addWidget(m_deleteButton, 0, Qt::AlignRight);

    auto *files = new QHBoxLayout;
    m_importButton = named(
        new QPushButton(QStringLiteral("Importer un fichier CSV…"), m_catalogueGroup), "articleImportButton");
    m_exportButton
        = named(new QPushButton(QStringLiteral("Exporter en CSV…"), m_catalogueGroup), "articleExportButton");
    files->addWidget(m_importButton);
    files->addWidget(m_exportButton);
    files->addStretch(1);
    catalogue->addLayout(files);

    layout->addWidget(m_addGroup, 0, Qt::AlignTop);
    layout->addWidget(m_catalogueGroup, 1);

    onClick(m_addButton, this, [this] { addClick(); });
    onClick(m_saveButton, this, [this] { saveClick(); });
    onClick(m_deleteButton, this, [this] { deleteClick(); });
    onClick(m_importButton, this, [this] { importClick(); });
    onClick(m_exportButton, this, [this] { exportClick(); });
    // Each keystroke in the search field refills the list.
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { showMatches(); }); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { showChosen(); }); });
}

ArticlesTab::~ArticlesTab() = default;

void ArticlesTab::refresh()
{
    // Reads the whole catalogue of the workspace's company again; the matcher keeps the articles
    // in the order they were read.
    m_matcher = ArticleMatcher(readArticles(connection(), m_state.id_entreprise));
    showMatches();
    // Sends the full catalogue, not only the rows the search shows.
    emit catalogueListed(m_matcher.articles());
}

void ArticlesTab::focusSearch()
{
    m_searchEdit->setFocus(Qt::ShortcutFocusReason);
    m_searchEdit->selectAll();
}

void ArticlesTab::showMatches()
{
    // Read before the list is cleared, so the same article can be selected again after the refill.
    const qint64 chosen = chosenId();
    QList<int> shown;
    if (m_searchEdit->text().trimmed().isEmpty()) {
        // With an empty search the list shows the catalogue in order, up to the first 5000
        // articles.
        for (int k = 0; k < std::min<int>(int(m_matcher.articles().size()), shownAtMost); ++k)
            shown << k;
    } else {
        shown = m_matcher.matches(m_searchEdit->text(), shownAtMost);
    }
    {
        // Refilling the list is not a choice of the user.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const int k : shown) {
            const Article &article = m_matcher.articles().at(k);
            auto *item = new QListWidgetItem(articleCaption(article), m_list);
            item->setData(Qt::UserRole, article.id);
            // An article that is no longer listed, because it was deleted or filtered out, leaves
            // nothing selected, and showChosen then empties the edit group.
            if (article.id == chosen)
                item->setSelected(true);
        }
    }
    // Called directly because the blocker stopped itemSelectionChanged from firing during the
    // refill.
    showChosen();
}

qint64 ArticlesTab::chosenId() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // 0 stands for no selection; ids are stored under Qt::UserRole on each item.
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toLongLong();
}

void ArticlesTab::showChosen()
{
    const qint64 id = chosenId();
    // The edit group, and so its save button, can only be used while an article is chosen.
    m_editGroup->setEnabled(id != 0);
    m_deleteButton->setEnabled(id != 0);
    if (id == 0) {
        m_editFields->clear();
        return;
    }
    // The edit fields are filled from a fresh database read by id, not from m_matcher.
    m_editFields->show(readArticle(connection(), id));
}

void ArticlesTab::addClick()
{
    QString refusal;
    std::optional<Article> article = m_addFields->typed(&refusal);
    if (!article) {
        platform().message(refusal);
        return;
    }
    // The form has no company field, so the company comes from the workspace state.
    article->entreprise = m_state.id_entreprise;
    const Outcome added = addArticle(connection(), *article);
    // On a refusal the typed values stay in the add form so they can be corrected.
    if (!carriedOut(added))
        return;
    m_addFields->clear();
    // The new article is shown chosen, whatever the search.
    m_searchEdit->clear();
    refresh();
    // Finds the new article by the id the outcome returns and makes its row current. The search is
    // empty, so the article is listed only if it falls within the first 5000.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toLongLong() == added.id())
            m_list->setCurrentRow(row);
    }
    platform().message(QStringLiteral("Article ajouté !"));
}

void ArticlesTab::saveClick()
{
    QString refusal;
    std::optional<Article> article = m_editFields->typed(&refusal);
    if (!article) {
        platform().message(refusal);
        return;
    }
    // The save button is disabled when nothing is chosen, so this id is that of the article shown
    // in the edit group.
    article->id = chosenId();
    if (!carriedOut(modifyArticle(connection(), *article)))
        return;
    // refresh selects the saved article again by id and fills the edit group with its stored
    // values.
    refresh();
    platform().message(QStringLiteral("Enregistré !"));
}

void ArticlesTab::deleteClick()
{
    const qint64 id = chosenId();
    // With no article chosen nothing happens, and the user is not asked.
    if (id == 0
        || !platform().confirm(QStringLiteral("Voulez-vous vraiment supprimer cet article du catalogue ? Les "
                                              "documents qui le reprennent gardent leurs lignes.")))
        return;
    if (!carriedOut(removeArticle(connection(), id)))
        return;
    refresh();
    platform().message(QStringLiteral("Supprimé !"));
}

void ArticlesTab::importClick()
{
    const QString path
        = platform().openFileName({ QString(), QStringLiteral("csv"), QStringLiteral("Fichier CSV|*.csv") });
    // An empty path ends here without touching the catalogue.
    if (path.isEmpty())
        return;
    const Outcome imported = importArticleFile(connection(), m_state.id_entreprise, path);
    if (!carriedOut(imported))
        return;
    refresh();
    // Shows the import outcome's report as it is.
    platform().message(imported.report());
}

void ArticlesTab::exportClick()
{
    const QString path = platform().saveFileName(
        { QStringLiteral("articles.csv"), QStringLiteral("csv"), QStringLiteral("Fichier CSV|*.csv") });
    if (path.isEmpty())
        return;
    // The export is also given the session's directory.
    if (!carriedOut(exportArticleFile(connection(), session().dir(), m_state.id_entreprise, path)))
        return;
    platform().message(QStringLiteral("Catalogue exporté !"));
}
