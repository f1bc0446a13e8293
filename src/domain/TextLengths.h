#pragma once

#include <QList>
#include <QString>

// A text typed in a field, with the column it is saved in and the field's
// name as the refusal says it ("le nom").
struct TypedText {
    QString column;
    QString caption;
    QString text;
};

// The French refusal of the first text longer than its column of `table`
// takes (StoredText.h: maxTextLength); empty when none is.
QString textLengthRefusal(const QString &table, const QList<TypedText> &texts);
