#pragma once

#include "domain/ArticleMatching.h"
#include "storage/Articles.h"
#include "workspace/WorkspaceTab.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ArticleFields;

// "Articles": the company's catalogue, which lines are filled from. Articles
// are added, found, changed, deleted, and imported or exported as a CSV
// file that a spreadsheet opens.
class ArticlesTab : public WorkspaceTab {
    Q_OBJECT
public:
    ArticlesTab(Session &session, WorkspaceState &state, QWidget *parent);
    ~ArticlesTab() override;

    // Reads the company's catalogue again and shows it, keeping the article
    // chosen when it is still there.
    void refresh();
    // Puts the cursor in the search field.
    void focusSearch();

signals:
    // The catalogue as it now is, read at every refresh, for the line editor.
    void catalogueListed(const QList<Article> &articles);

private:
    // Shows the articles that the search text matches (all for none).
    void showMatches();
    // Shows the article chosen in the list in the edit group.
    void showChosen();
    qint64 chosenId() const;
    void addClick();
    void saveClick();
    void deleteClick();
    void importClick();
    void exportClick();

    ArticleMatcher m_matcher;
    QGroupBox *m_addGroup, *m_catalogueGroup, *m_editGroup;
    std::unique_ptr<ArticleFields> m_addFields, m_editFields;
    QPushButton *m_addButton, *m_saveButton, *m_deleteButton, *m_importButton, *m_exportButton;
    QLineEdit *m_searchEdit;
    QListWidget *m_list;
};
