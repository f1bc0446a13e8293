/*
 * Builds the Factur-X XMP packet by merging three sets of properties, in this order: those
 * regenerated from DocumentInfo and the fixed PDF/A and Factur-X values, the pdfaExtension
 * properties of the bundled schema, and whatever the page's packet states that is not replaced.
 * Each property travels as an XmpProperty holding its key for replacement, its serialized element
 * and the declarations it needs. xmpProperties reads both XML sources into that form, and every
 * property is written in its own rdf:Description, so none depends on how the page grouped them.
 */
#include "output/FacturXMetadata.h"

#include "output/FacturXml.h"
#include "storage/Errors.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QXmlStreamReader>

namespace {

const QString rdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString xmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString pdfaIdNs = QStringLiteral("http://www.aiim.org/pdfa/ns/id/");
const QString pdfaExtensionNs = QStringLiteral("http://www.aiim.org/pdfa/ns/extension/");
const QString facturXNs = QStringLiteral("urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#");
const QString dcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString pdfNs = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString xmpNs = QStringLiteral("http://ns.adobe.com/xap/1.0/");

// The Factur-X schema's own description, as its authors publish it.
const QString extensionSchemaFile = QStringLiteral(":/facturx/Factur-X_extension_schema.xmp");

// One property of a packet: the element that states it, and the namespace
// declarations (as xmlns attributes) it needs around it.
struct XmpProperty {
    // Together with name, this is the key on which a regenerated property replaces a page one;
    // prefixes play no part in the match.
    QString namespaceUri;
    QString name;
    QString element;
    // Attributes such as ' xmlns:dc="…"' to paste into the enclosing rdf:Description tag, so that
    // every prefix the element uses stays bound once it is moved.
    QString namespaces;
};

// Text for XML content or a quoted attribute. The characters that XML 1.0
// forbids, even as references, are dropped.
QString xmlEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Forbidden characters are removed first, so nothing escaped below can bring one back. Only
    // the double quote is escaped, so the result suits a double-quoted attribute.
    for (const QChar c : xmlAllowedText(text)) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString xmlnsAttribute(const QString &prefix, const QString &uri)
{
    return (prefix.isEmpty() ? QStringLiteral(" xmlns=\"")
                             : QStringLiteral(" xmlns:") + prefix + QStringLiteral("=\""))
        + xmlEscaped(uri) + u'"';
}

// The declarations in scope, the innermost one winning for each prefix.
QString inScope(const QList<QXmlStreamNamespaceDeclarations> &scopes)
{
    // QMap::insert overwrites, so a prefix redeclared in an inner scope keeps the inner URI; the
    // map writes the attributes sorted by prefix.
    QMap<QString, QString> uriOfPrefix;
    for (const QXmlStreamNamespaceDeclarations &scope : scopes)
        for (const QXmlStreamNamespaceDeclaration &declaration : scope)
            uriOfPrefix.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
    QString attributes;
    for (auto it = uriOfPrefix.cbegin(); it != uriOfPrefix.cend(); ++it)
        attributes += xmlnsAttribute(it.key(), it.value());
    return attributes;
}

// Every property of every rdf:Description of the packet, in order, whether
// stated as an attribute or as an element. An element is taken as written,
// nested structure included.
QList<XmpProperty> xmpProperties(const QByteArray &packet)
{
    QString xmp = QString::fromUtf8(packet);
    // A leading byte-order mark, decoded as U+FEFF, is removed; the offsets below index this same
    // string.
    if (xmp.startsWith(QChar(0xFEFF)))
        xmp.remove(0, 1);
    QList<XmpProperty> properties;
    QXmlStreamReader reader(xmp);
    // Open elements as (namespace, local name), with scopes holding each one's declarations; both
    // are pushed and popped together.
    QList<std::pair<QString, QString>> path;
    QList<QXmlStreamNamespaceDeclarations> scopes;
    // Whether the innermost open element is an rdf:Description right under rdf:RDF.
    const auto inDescription = [&path] {
        return path.size() >= 2 && path.last() == std::pair(rdfNs, QStringLiteral("Description"))
            && path[path.size() - 2] == std::pair(rdfNs, QStringLiteral("RDF"));
    };
    while (!reader.atEnd()) {
        // Property elements are consumed by skipCurrentElement and never pushed, and the next
        // readNext moves past their end tag, so this pop only meets elements that were pushed.
        if (reader.readNext() == QXmlStreamReader::EndElement) {
            path.removeLast();
            scopes.removeLast();
        }
        if (!reader.isStartElement())
            continue;
        const QString uri = reader.namespaceUri().toString();
        const QString name = reader.name().toString();
        // This is tested before the push, so true here means the parent is an rdf:Description
        // right under rdf:RDF and this element is a property.
        if (inDescription()) {
            // The reader's offset is only sure to lie past the tag just read.
            // A start tag holds no "<" but its first character, and nothing
            // comes between an end tag and its ">".
            const qsizetype start = xmp.lastIndexOf(u'<', reader.characterOffset() - 1);
            const QString namespaces = inScope(scopes);
            reader.skipCurrentElement();
            // After the skip, the offset lies past the property's end tag (or past '/>' for an
            // empty element); the last '>' before it closes the element.
            const qsizetype end = xmp.lastIndexOf(u'>', reader.characterOffset() - 1) + 1;
            properties.append({ uri, name, xmp.mid(start, end - start), namespaces });
            continue;
        }
        path.append({ uri, name });
        scopes.append(reader.namespaceDeclarations());
        if (!inDescription())
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            const QString attributeUri = attribute.namespaceUri().toString();
            if (attributeUri.isEmpty() || attributeUri == rdfNs || attributeUri == xmlNs)
                continue;
            const QString qualified = attribute.qualifiedName().toString();
            // The short form becomes an element, with the value re-escaped since the reader gave
            // it unescaped: dc:format="a&amp;b" gives <dc:format>a&amp;b</dc:format>.
            properties.append({ attributeUri, attribute.name().toString(),
                u'<' + qualified + u'>' + xmlEscaped(attribute.value().toString()) + QStringLiteral("</")
                    + qualified + u'>',
                inScope(scopes) });
        }
    }
    // The reader reports atEnd after an error, so the loop stops at the first fault; everything
    // gathered is dropped.
    if (reader.hasError())
        throw FileError(QStringLiteral("Les métadonnées XMP du PDF sont illisibles : %1 (ligne %2)")
                            .arg(reader.errorString())
                            .arg(reader.lineNumber()));
    return properties;
}

// How a property that repeats an entry of the information dictionary is
// written: a plain text, a one-author sequence, or a text in the default
// language.
enum class Form { Text, Sequence, LanguageAlternative };

struct Repeated {
    QString namespaceUri;
    QString prefix;
    QString name;
    Form form;
    QString value;
};

// An entry of dc:creator with "A&B" in Sequence form gives
// <dc:creator><rdf:Seq><rdf:li>A&amp;B</rdf:li></rdf:Seq></dc:creator> with ' xmlns:dc="…"'. The
// rdf prefix needs no declaration here because rdf:RDF declares it around every description, and
// xml is always bound.
XmpProperty repeatedProperty(const Repeated &entry)
{
    const QString qualified = entry.prefix + u':' + entry.name;
    const QString value = xmlEscaped(entry.value);
    QString content;
    switch (entry.form) {
    case Form::Text:
        content = value;
        break;
    case Form::Sequence:
        content = QStringLiteral("<rdf:Seq><rdf:li>") + value + QStringLiteral("</rdf:li></rdf:Seq>");
        break;
    case Form::LanguageAlternative:
        content = QStringLiteral("<rdf:Alt><rdf:li xml:lang=\"x-default\">") + value
            + QStringLiteral("</rdf:li></rdf:Alt>");
        break;
    }
    return { entry.namespaceUri, entry.name,
        u'<' + qualified + u'>' + content + QStringLiteral("</") + qualified + u'>',
        xmlnsAttribute(entry.prefix, entry.namespaceUri) };
}

} // namespace

QByteArray facturXMetadata(const QByteArray &pageXmp, const DocumentInfo &info)
{
    // Entries are listed in output order. The PDF/A identification and the four fx values are
    // constant, so they are always written; each dictionary value is empty when the dictionary
    // lacks the entry.
    const QList<Repeated> repeated = {
        { pdfaIdNs, QStringLiteral("pdfaid"), QStringLiteral("part"), Form::Text, QStringLiteral("3") },
        { pdfaIdNs, QStringLiteral("pdfaid"), QStringLiteral("conformance"), Form::Text,
            QStringLiteral("B") },
        { dcNs, QStringLiteral("dc"), QStringLiteral("title"), Form::LanguageAlternative, info.title },
        { dcNs, QStringLiteral("dc"), QStringLiteral("creator"), Form::Sequence, info.author },
        { dcNs, QStringLiteral("dc"), QStringLiteral("description"), Form::LanguageAlternative,
            info.subject },
        { pdfNs, QStringLiteral("pdf"), QStringLiteral("Keywords"), Form::Text, info.keywords },
        { pdfNs, QStringLiteral("pdf"), QStringLiteral("Producer"), Form::Text, info.producer },
        { xmpNs, QStringLiteral("xmp"), QStringLiteral("CreatorTool"), Form::Text, info.creator },
        { xmpNs, QStringLiteral("xmp"), QStringLiteral("CreateDate"), Form::Text, info.creationDate },
        { xmpNs, QStringLiteral("xmp"), QStringLiteral("ModifyDate"), Form::Text, info.modificationDate },
        { xmpNs, QStringLiteral("xmp"), QStringLiteral("MetadataDate"), Form::Text, info.modificationDate },
        { facturXNs, QStringLiteral("fx"), QStringLiteral("DocumentType"), Form::Text,
            QStringLiteral("INVOICE") },
        { facturXNs, QStringLiteral("fx"), QStringLiteral("DocumentFileName"), Form::Text, facturXFileName },
        { facturXNs, QStringLiteral("fx"), QStringLiteral("Version"), Form::Text, QStringLiteral("1.0") },
        { facturXNs, QStringLiteral("fx"), QStringLiteral("ConformanceLevel"), Form::Text,
            QStringLiteral("EN 16931") },
    };

    QList<XmpProperty> properties;
    // An empty value writes nothing, so the page's own property of that name is kept, since
    // replaced only matches what was written.
    for (const Repeated &entry : repeated)
        if (!entry.value.isEmpty())
            properties.append(repeatedProperty(entry));

    QFile schemaFile(extensionSchemaFile);
    if (!schemaFile.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible de lire le schéma d'extension Factur-X : %1")
                            .arg(schemaFile.errorString()));
    // Only the resource's pdfaExtension properties are taken; a fault in its XML raises FileError
    // just as a page's would.
    for (const XmpProperty &property : xmpProperties(schemaFile.readAll()))
        if (property.namespaceUri == pdfaExtensionNs)
            properties.append(property);

    // The page's own properties stay unless they are written above: the
    // dictionary's entries win where it has them.
    const auto replaced = [&properties](const XmpProperty &property) {
        // Every page property in the pdfaid, fx or pdfaExtension namespace is dropped, even one
        // not regenerated, so the page's own extension schemas give way to the resource's.
        if (property.namespaceUri == pdfaIdNs || property.namespaceUri == facturXNs
            || property.namespaceUri == pdfaExtensionNs)
            return true;
        // The list grows as page properties are appended, so a page property repeating an earlier
        // one of the same namespace and name is dropped too; the first one wins.
        for (const XmpProperty &written : properties)
            if (written.namespaceUri == property.namespaceUri && written.name == property.name)
                return true;
        return false;
    };
    for (const XmpProperty &property : xmpProperties(pageXmp))
        if (!replaced(property))
            properties.append(property);

    QString xmp = QStringLiteral("<?xpacket begin=\"") + QChar(0xFEFF)
        + QStringLiteral("\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF")
        + xmlnsAttribute(QStringLiteral("rdf"), rdfNs) + QStringLiteral(">\n");
    for (const XmpProperty &property : properties)
        xmp += QStringLiteral("<rdf:Description rdf:about=\"\"") + property.namespaces + u'>'
            + property.element + QStringLiteral("</rdf:Description>\n");
    xmp += QStringLiteral("</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return xmp.toUtf8();
}
