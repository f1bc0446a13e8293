#pragma once

#include "storage/Articles.h"

#include <QList>
#include <QString>

#include <vector>

// Finds the articles of a catalogue from what the user types in a line's
// reference or description, as a French reader would: case and accents
// ignored ("eclairage" finds "Éclairage"), each typed word found in the
// reference or the description, in any order. The catalogue's texts are
// folded once, so that each keystroke only compares.
class ArticleMatcher {
public:
    ArticleMatcher() = default;
    explicit ArticleMatcher(const QList<Article> &articles);

    // The positions in the catalogue of the articles that match, at most
    // `limit`: those whose reference starts with the text typed first, then
    // the others, each in the catalogue's order. None for a text of blanks.
    QList<int> matches(const QString &typed, int limit) const;

    const QList<Article> &articles() const { return m_articles; }

private:
    QList<Article> m_articles;
    // The folded reference and description of each article, by position.
    std::vector<QString> m_references, m_descriptions;
};
