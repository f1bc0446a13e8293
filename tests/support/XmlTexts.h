#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Every text of an XML document by the path of its element's local names
// below the root, "SupplyChainTradeTransaction/.../GrandTotalAmount", in
// document order. When the XML is not well-formed, error (if given) gets the
// reader's message. Header-only: the fuzz targets use it without the Qt Test
// library that the tests' support library brings.
inline QMultiHash<QString, QString> xmlTextsByPath(const QByteArray &bytes, QString *error = nullptr)
{
    QMultiHash<QString, QString> texts;
    QXmlStreamReader xml(bytes);
    QStringList path;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            text.clear();
        } else if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            texts.insert(path.mid(1).join(QLatin1Char('/')), text);
            text.clear();
            path.removeLast();
        }
    }
    if (error)
        *error = xml.hasError() ? xml.errorString() : QString();
    return texts;
}
