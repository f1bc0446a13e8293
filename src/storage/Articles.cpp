/*
 * Maps the Article struct onto the article table through one TableColumns description, built on
 * first use, and runs each read, lookup and write as statements on the given Database. The
 * company's list is filtered on entreprise and sorted by reference under the francais collation.
 * The reference lookup first turns the text into its stored form, so it compares against what the
 * table holds. An insert reads its id back with last_insert_rowid, so no other insert may run on
 * that Database between the two statements.
 */
#include "storage/Articles.h"

#include "storage/Database.h"
#include "storage/StoredText.h"
#include "storage/TableColumns.h"

namespace {
const QString articleTable = QStringLiteral("article");

const TableColumns<Article> &articles()
{
    // The id is given as the key, apart from the written columns; only prix_unitaire carries
    // Within32Bits, in line with the 32-bit bound the header gives for prices.
    static const TableColumns<Article> table("article", &Article::id,
        { { "entreprise", &Article::entreprise }, { "reference", &Article::reference },
            { "description", &Article::description }, { "unite", &Article::unite },
            { "prix_unitaire", &Article::prix_unitaire, Within32Bits {} }, { "taux_tva", &Article::taux_tva },
            { "famille", &Article::famille } });
    return table;
}
} // namespace

void createArticleTable(Database &db)
{
    // The column defaults match the struct's initialisers: unit C62, 0 cents, and 2000 hundredths
    // of a percent, which is 20 %.
    db.exec(
        QStringLiteral("CREATE TABLE article (id INTEGER PRIMARY KEY AUTOINCREMENT, entreprise INTEGER, "
                       "reference TEXT, description TEXT, unite TEXT DEFAULT 'C62', prix_unitaire INTEGER "
                       "DEFAULT 0, taux_tva INTEGER DEFAULT 2000, famille TEXT DEFAULT '')"));
    // One index on (entreprise, reference) serves both the filter and order of readArticles and
    // the two-column lookup of articleIdOfReference.
    db.exec(QStringLiteral("CREATE INDEX article_entreprise ON article (entreprise, reference)"));
}

QList<Article> readArticles(Database &db, qint64 entreprise)
{
    return articles().all(
        db, QStringLiteral("WHERE entreprise = :E ORDER BY reference COLLATE francais"), { entreprise });
}

Article readArticle(Database &db, qint64 id)
{
    return articles().first(db, QStringLiteral("WHERE id = :I"), { id });
}

qint64 articleIdOfReference(Database &db, qint64 entreprise, const QString &reference)
{
    // When no article matches, scalar returns an empty value and idValue reads it as 0, which is
    // the "none" answer.
    return db.scalarId(QStringLiteral("SELECT id FROM article WHERE entreprise = :E AND reference = :R"),
        { entreprise, storedText(articleTable, QStringLiteral("reference"), reference) });
}

qint64 insertArticle(Database &db, const Article &article)
{
    articles().insert(db, article);
    return db.scalarId(QStringLiteral("SELECT last_insert_rowid()"));
}

void updateArticle(Database &db, const Article &article)
{
    // entreprise is left out of the written columns, so an update never moves an article to
    // another company.
    articles().update(
        db, article, { QStringLiteral("entreprise") }, QStringLiteral("WHERE id = :cle"), { article.id });
}

void deleteArticle(Database &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM article WHERE id = :I"), { id });
}
