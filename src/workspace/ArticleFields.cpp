/*
 * Builds the form rows for one article and moves an Article into and out of them. The constructor
 * creates each widget, names it after the group and appends its row. show fills the widgets from
 * an article, and clear shows a default article and then empties the price. typed reads the
 * widgets back and refuses when the price text cannot be parsed.
 */
#include "workspace/ArticleFields.h"

#include "domain/Amounts.h"
#include "domain/ArticleActions.h"
#include "main/gui/Controls.h"
#include "storage/Lines.h"
#include "storage/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

QString articleCaption(const Article &article)
{
    // Keeps only the text before the first carriage return or line feed; a description with
    // neither is kept whole.
    const QString firstLine = article.description.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    return QStringLiteral("%1 — %2 — %3").arg(article.reference, firstLine, euroText(article.prix_unitaire));
}

ArticleFields::ArticleFields(QFormLayout *form, QWidget *parent, const QString &group)
{
    // The object name is the group followed by the field, for example "articleAdd" + "Price" gives
    // "articleAddPrice".
    const auto name = [&group](QWidget *widget, const char *field) {
        widget->setObjectName(group + QLatin1String(field));
    };
    m_reference = new QLineEdit(parent);
    name(m_reference, "Reference");
    form->addRow(QStringLiteral("Référence :"), m_reference);
    m_description = new Memo(parent);
    m_description->setMaximumHeight(80);
    name(m_description, "Description");
    form->addRow(QStringLiteral("Description :"), m_description);
    m_unit = new QComboBox(parent);
    // Each item holds the unit's code as its data, which show looks up and typed reads back.
    for (const LineUnit &unit : lineUnits)
        m_unit->addItem(QString::fromUtf8(unit.caption), QLatin1String(unit.code));
    name(m_unit, "Unit");
    form->addRow(QStringLiteral("Unité :"), m_unit);
    m_price = new QLineEdit(parent);
    name(m_price, "Price");
    form->addRow(QStringLiteral("Prix unitaire HT :"), m_price);
    m_rate = new QComboBox(parent);
    // Each item holds the rate itself as its data, so typed returns a value from vatRates.
    for (const int rate : vatRates)
        m_rate->addItem(vatRateText(rate), rate);
    name(m_rate, "Rate");
    form->addRow(QStringLiteral("Taux de TVA :"), m_rate);
    m_family = new QLineEdit(parent);
    name(m_family, "Family");
    form->addRow(QStringLiteral("Famille :"), m_family);
}

void ArticleFields::show(const Article &article)
{
    m_reference->setText(article.reference);
    m_description->setText(article.description);
    // findData returns -1 for a unit that is not listed, and max then falls back to the first
    // entry rather than leaving no selection; the rate below is handled the same way.
    m_unit->setCurrentIndex(std::max(0, m_unit->findData(article.unite)));
    m_price->setText(entryCentsText(article.prix_unitaire));
    m_rate->setCurrentIndex(std::max(0, m_rate->findData(article.taux_tva)));
    m_family->setText(article.famille);
}

void ArticleFields::clear()
{
    show(Article());
    // show has written the price of a default article, and this empties that text so a new article
    // starts with a blank price.
    m_price->clear();
}

std::optional<Article> ArticleFields::typed(QString *refusal) const
{
    const std::optional<qint64> price = articlePrice(m_price->text(), refusal);
    if (!price) {
        *refusal = refusal->at(0).toUpper() + refusal->mid(1) + QStringLiteral(" !");
        return std::nullopt;
    }
    Article article;
    article.reference = trimmed(m_reference->text());
    article.description = trimmed(m_description->text());
    article.unite = m_unit->currentData().toString();
    article.prix_unitaire = *price;
    article.taux_tva = m_rate->currentData().toInt();
    article.famille = trimmed(m_family->text());
    return article;
}
