#pragma once

#include "domain/ArticleMatching.h"

#include <QDialog>
#include <QSet>

class QLineEdit;
class QListWidget;
class QPushButton;

// "Ajouter depuis le catalogue…": the catalogue in a list the user
// narrows by typing and ticks several articles of, which become as many
// lines. What is ticked stays ticked while the search changes.
class CatalogueChooser : public QDialog {
    Q_OBJECT
public:
    CatalogueChooser(const ArticleMatcher &matcher, QWidget *parent);

    // The articles ticked, in the catalogue's order.
    QList<Article> chosen() const;

private:
    void showMatches();

    const ArticleMatcher &m_matcher;
    QSet<qint64> m_ticked;
    QLineEdit *m_search;
    QListWidget *m_list;
    QPushButton *m_addButton;
};
