#pragma once

#include "domain/ArticleMatching.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QListWidget;
class QWidget;
class Memo;

// The completer of a line's reference and description: the catalogue's
// articles that match the text typed, listed under the field; Down and Up
// move in the list, Enter or a click picks an article, Escape or leaving
// the field closes it. The field keeps the keyboard throughout.
class ArticleSuggestions : public QObject {
    Q_OBJECT
public:
    // The list is drawn over `host`, within its bounds.
    explicit ArticleSuggestions(QWidget *host);

    void setCatalogue(const QList<Article> &articles);
    const ArticleMatcher &matcher() const { return m_matcher; }

    // Offers, under the field, the articles its text matches; `take` is
    // given the one picked. Nothing matching closes the list.
    void offer(Memo *field, std::function<void(const Article &)> take);
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(int row);
    void place(Memo *field);

    QWidget *m_host;
    QListWidget *m_list;
    ArticleMatcher m_matcher;
    QList<int> m_offered; // the positions in the catalogue of the rows listed
    QPointer<Memo> m_field;
    std::function<void(const Article &)> m_take;
};
