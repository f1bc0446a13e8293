#pragma once

#include "storage/Articles.h"

#include <QString>

#include <optional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class Memo;

// An article as the lists show it: "reference — description — price",
// the description's first line only.
QString articleCaption(const Article &article);

// The fields of one article in a form: reference, description, unit, price
// excluding VAT, VAT rate and family, named after `group` ("articleAdd",
// "articleEdit") followed by the field ("Reference", "Price"...).
class ArticleFields {
public:
    ArticleFields(QFormLayout *form, QWidget *parent, const QString &group);

    void show(const Article &article);
    void clear();
    // The article typed, its texts trimmed; none when the price cannot be
    // read, and *refusal then says why.
    std::optional<Article> typed(QString *refusal) const;

    QLineEdit *reference() const { return m_reference; }

private:
    QLineEdit *m_reference;
    Memo *m_description;
    QComboBox *m_unit;
    QLineEdit *m_price;
    QComboBox *m_rate;
    QLineEdit *m_family;
};
