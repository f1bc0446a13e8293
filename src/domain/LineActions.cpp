#include "domain/LineActions.h"

#include "domain/Amounts.h"
#include "domain/DocumentActions.h"
#include "domain/DocumentLifecycle.h"
#include "storage/Conversions.h"
#include "storage/Documents.h"
#include "storage/Errors.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <cstdlib>

namespace {
const QString badFields = QStringLiteral("Les champs ne sont pas bien remplis !");
}

std::optional<qint64> lineQuantity(const QString &text, QString *refusal)
{
    const std::optional<qint64> typed = parseQuantity(text);
    if (!typed) {
        *refusal
            = QStringLiteral("La quantité « %1 » n'est pas un nombre d'au plus trois décimales !").arg(text);
        return std::nullopt;
    }
    if (*typed <= 0 || *typed > maxLineCount * qint64(1000)) {
        *refusal = QStringLiteral("La quantité « %1 » doit être comprise entre 0,001 et %2 !")
                       .arg(text, QString::number(maxLineCount));
        return std::nullopt;
    }
    return typed;
}

Outcome addEmptyLine(Database &db, qint64 documentId)
{
    Transaction transaction(db);
    const Document document = readDocument(db, documentId);
    if (document.id == 0)
        return Outcome::refused(goneDocument);
    if (const QString refusal = lockedRefusal(document, LockedAction::EditLines); !refusal.isEmpty())
        return Outcome::refused(refusal);
    insertEmptyLine(db, documentId);
    transaction.commit();
    return Outcome::done();
}

SavedLines saveLines(Database &db, qint64 documentId, const QList<TypedLine> &typed)
{
    SavedLines saved;
    const auto refuse = [&saved](const QString &message) {
        saved.messages << message;
        saved.asTyped = false;
    };
    Transaction transaction(db);
    if (const QString refusal = lockedRefusal(readDocument(db, documentId), LockedAction::EditLines);
        !refusal.isEmpty()) {
        refuse(refusal);
        return saved;
    }
    for (const Line &stored : readLines(db, documentId)) {
        const auto entry = std::find_if(
            typed.cbegin(), typed.cend(), [&stored](const TypedLine &line) { return line.id == stored.id; });
        // A line added since the rows were shown has no row to be saved from.
        if (entry == typed.cend()) {
            refuse(badFields);
            continue;
        }
        QString refusal;
        const std::optional<qint64> quantity = lineQuantity(entry->quantity, &refusal);
        if (!quantity) {
            // Never read as some other number: the line keeps what it holds.
            refuse(refusal);
            continue;
        }
        try {
            const std::optional<int> cents = correctPrix(entry->price);
            // A price that is not a number is stored as 0, which is not what
            // the row shows.
            if (!cents)
                refuse(priceNotANumber);
            // A line beyond what any amount may hold would make the data set
            // one that its own import refuses: the line keeps what it holds.
            if (std::abs(lineAmount(*quantity, cents.value_or(0))) > maxAmountCents) {
                refuse(QStringLiteral("Le montant de la ligne (quantité × prix) dépasse %1 !")
                           .arg(euroText(maxAmountCents)));
                continue;
            }
            Line line;
            line.id = stored.id;
            line.reference = entry->reference;
            line.description = entry->description;
            line.prix_unitaire = cents.value_or(0);
            line.ordre = entry->ordre;
            line.quantite_milliemes = *quantity;
            line.quantite = wholeQuantity(*quantity);
            line.taux_tva = entry->taux_tva;
            line.unite = entry->unite;
            updateLine(db, line);
        } catch (const DatabaseError &) {
            // The database refuses the write (full disk, read-only file): no
            // field is to blame, and the next lines would fail alike.
            throw;
        } catch (const std::exception &) {
            // One bad line must not keep the others from being saved.
            refuse(badFields);
        }
    }
    transaction.commit();
    return saved;
}

Outcome removeLine(Database &db, qint64 lineId)
{
    Transaction transaction(db);
    const Document document = readDocument(db, lineDocument(db, lineId));
    if (const QString refusal = lockedRefusal(document, LockedAction::EditLines); !refusal.isEmpty())
        return Outcome::refused(refusal);
    deleteLine(db, lineId);
    transaction.commit();
    return Outcome::done();
}
