#include "Benchmarks.h"

#include "WidgetByName.h"
#include "domain/ArticleActions.h"
#include "main/gui/Controls.h"
#include "storage/Articles.h"
#include "storage/Database.h"
#include "storage/Transaction.h"
#include "workspace/TForm2.h"

#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

// The completer of a line's description on a catalogue of 20,000 articles:
// the time from a key typed in the field to the list of articles drawn
// under it. Its floor is Qt's own completer typed into the same way, over
// the same articles' captions, matching anywhere in them and ignoring case
// (but not accents, which it cannot).

namespace {
constexpr int articleCount = 20000;
// What the user types, one key at a time.
const QString typed = QStringLiteral("electricien");

const char *const nouns[] = { "Spot", "Câble", "Gaine", "Disjoncteur", "Prise", "Interrupteur", "Tableau",
    "Boîte", "Luminaire", "Détecteur", "Main d'œuvre", "Déplacement", "Vis", "Cheville", "Réglette" };
const char *const details[] = { "électricien", "encastrable", "étanche", "inox", "à vis", "différentiel",
    "apparent", "blanc", "noir", "3 × 2,5 mm²", "IP65", "de sécurité", "20 A", "LED", "à brancher" };

void fillCatalogue(Database &db, qint64 company)
{
    Transaction transaction(db);
    for (int k = 0; k < articleCount; ++k) {
        Article article;
        article.entreprise = company;
        article.reference = QStringLiteral("ART-%1").arg(k, 5, 10, QLatin1Char('0'));
        article.description = QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromUtf8(nouns[k % std::size(nouns)]),
                                      QString::fromUtf8(details[(k / 7) % std::size(details)]),
                                      QString::fromUtf8(details[(k / 3) % std::size(details)]));
        article.prix_unitaire = 100 + k;
        insertArticle(db, article);
    }
    transaction.commit();
}

// Types the word into the widget key by key, then empties it.
void typeWord(QWidget *field)
{
    for (const QChar c : typed) {
        QTest::keyClick(field, c.toLatin1());
        settle();
    }
}
} // namespace

void benchCompleter(Report &report, const QString &scratch)
{
    const QString dir = scratch + QStringLiteral("catalogue/");
    QDir().mkpath(dir);
    generateCompanies(dir, 1);
    BenchApp app(dir);
    Database &db = app.db();
    const qint64 company = db.scalarId(QStringLiteral("SELECT id FROM entreprise"));
    fillCatalogue(db, company);
    db.exec(QStringLiteral("INSERT INTO facture_devis (nom, est_devis, entreprise, date_, numero) VALUES "
                           "('F1', 0, :E, '2026-12-01', 1)"),
        { company });
    db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, ordre) VALUES ((SELECT id FROM "
                           "facture_devis), 1)"));
    const qint64 line = db.scalarId(QStringLiteral("SELECT id FROM ligne_facture_devis"));
    app.open(db.scalar(QStringLiteral("SELECT nom FROM entreprise")).toString());
    TForm2 &f = app.form2();
    child<QTabWidget>(f, "PageControl1")->setCurrentWidget(child<QWidget>(f, "TabSheet6"));
    settle();
    auto *description = child<Memo>(f, qPrintable(QStringLiteral("description_%1").arg(line)));
    auto *suggestions = child<QListWidget>(f, "catalogueSuggestions");

    // The bare tool, on a field of its own in the same window.
    QStringList captions;
    for (const Article &article : readArticles(db, company))
        captions << article.reference + QStringLiteral(" — ") + article.description;
    QLineEdit bare(&f);
    QCompleter completer(captions, &bare);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setFilterMode(Qt::MatchContains);
    completer.setMaxVisibleItems(8);
    bare.setCompleter(&completer);
    bare.show();

    const Medians word = interleavedMedians([&] { typeWord(description); }, [&] { typeWord(&bare); },
        [&] {
            description->setText(QString());
            bare.clear();
            settle();
        });
    if (!suggestions->isVisible() || suggestions->count() == 0)
        qFatal("the completer offered nothing for \"%s\"", qPrintable(typed));
    const double keys = double(typed.size());
    Figure figure { QStringLiteral("completer, per key typed (20,000 articles)"), word.figure / keys, -1,
        30.0 };
    figure.note = QStringLiteral("Qt's QCompleter on the same captions: %1 ms, %2x")
                      .arg(word.floor / keys, 0, 'f', 2)
                      .arg(word.figure / word.floor, 0, 'f', 2);
    report.add(figure);
}
