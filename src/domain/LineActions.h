#pragma once

#include "domain/Outcome.h"
#include "storage/Lines.h"

#include <QList>
#include <QStringList>

#include <optional>

class Database;

// The rules by which the lines of a document are added, saved and deleted.
// Each action writes in one transaction: a save the database refuses halfway
// leaves every line as it was, to be saved again.

// The most a line may count, in whole units.
inline constexpr int maxLineCount = 1000000;

// The quantity typed in thousandths, from a thousandth up to maxLineCount;
// none when the text holds no such quantity, and *refusal then says why.
std::optional<qint64> lineQuantity(const QString &text, QString *refusal);

// A line as its row shows it: the texts as typed, the quantity as the text
// the user meant it by.
struct TypedLine {
    qint64 id = 0;
    QString reference;
    QString description;
    QString quantity;
    QString price;
    int ordre = 0;
    int taux_tva = 0;
    QString unite;
};

// What a save of the lines made of them: the messages to show, in order, and
// whether every line was stored as typed.
struct SavedLines {
    QStringList messages;
    bool asTyped = true;
};

// Adds a line with nothing filled in to the document. Refused when the
// document is gone. Every line action is refused on an issued invoice
// (lockedRefusal): a save then stores nothing and says why.
Outcome addEmptyLine(Database &db, qint64 documentId);

// Stores each line of the document from its typed line, found by id. A line
// that has none, whose quantity cannot be read or whose price is out of
// range keeps what it holds; a price that is not a number is stored as 0.
// Each says why in a message, and the other lines are stored all the same.
SavedLines saveLines(Database &db, qint64 documentId, const QList<TypedLine> &typed);

// Deletes the line.
Outcome removeLine(Database &db, qint64 lineId);
