/*
 * Finds catalogue articles from typed text. The constructor folds every reference and description
 * once with frenchSortKey; matches folds the typed text the same way and keeps each article where
 * every typed word occurs in its reference or its description, putting those whose reference
 * starts with the whole text first.
 */
#include "domain/ArticleMatching.h"

#include "storage/FrenchOrder.h"

#include <algorithm>

ArticleMatcher::ArticleMatcher(const QList<Article> &articles)
    : m_articles(articles)
{
    m_references.reserve(articles.size());
    m_descriptions.reserve(articles.size());
    for (const Article &article : articles) {
        m_references.push_back(frenchSortKey(article.reference));
        m_descriptions.push_back(frenchSortKey(article.description));
    }
}

QList<int> ArticleMatcher::matches(const QString &typed, int limit) const
{
    // simplified collapses the blanks, so the split below gives no empty word.
    const QString key = frenchSortKey(typed).simplified();
    if (key.isEmpty() || limit <= 0)
        return {};
    const QStringList words = key.split(QLatin1Char(' '));
    QList<int> first, others;
    // The scan stops once `first` alone fills the limit; `others` is capped as well, since at most
    // `limit` entries are returned.
    for (int k = 0; k < int(m_references.size()) && first.size() < limit; ++k) {
        const QString &reference = m_references[k];
        const QString &description = m_descriptions[k];
        bool all = true;
        for (const QString &word : words) {
            if (!reference.contains(word) && !description.contains(word)) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        // The prefix test uses the whole folded text, spaces included, against the reference
        // alone.
        if (reference.startsWith(key))
            first << k;
        else if (others.size() < limit)
            others << k;
    }
    first += others;
    first.resize(std::min<qsizetype>(first.size(), limit));
    return first;
}
