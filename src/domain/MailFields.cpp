/*
 * Fills a mail template for one document by replacing each known brace field with a value taken
 * from its record.
 */
#include "domain/MailFields.h"

#include <QDate>

#include <utility>

QString fillMailTemplate(const QString &text, const InvoiceRecord &record)
{
    const Document &document = record.document;
    // A due date that does not parse as ISO gives "à réception".
    const QDate due = QDate::fromString(document.date_echeance, Qt::ISODate);
    const std::pair<QString, QString> fields[] = {
        { QStringLiteral("{type}"),
            document.est_devis == 1 ? QStringLiteral("devis") : QStringLiteral("facture") },
        { QStringLiteral("{numero}"), QString::number(document.numero) },
        { QStringLiteral("{montant}"), euroText(record.totals.grossCents) },
        { QStringLiteral("{echeance}"),
            due.isValid() ? due.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("à réception") },
        { QStringLiteral("{entreprise}"), record.company.nom },
        { QStringLiteral("{client}"), record.client.nom },
    };
    // One pass from left to right: a value that holds a field's name (a
    // client called "{numero}") is not filled in turn.
    QString filled;
    qsizetype at = 0;
    while (at < text.size()) {
        bool matched = false;
        // Only a '{' may start a field. The fields are tried in the array's order and the first
        // whose name starts here is used; otherwise the character is copied, so "{x}" stays as
        // typed.
        if (text.at(at) == QLatin1Char('{')) {
            for (const auto &[name, value] : fields) {
                if (QStringView(text).mid(at).startsWith(name)) {
                    filled += value;
                    at += name.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            filled += text.at(at++);
    }
    return filled;
}
