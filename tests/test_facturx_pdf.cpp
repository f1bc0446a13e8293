/*
 * Tests the Factur-X finishing step, which takes a PDF/A page and an invoice XML and writes a PDF
 * that carries the XML as an attachment and declares it in its metadata. initTestCase renders an
 * HTML page to PDF/A-3b with weasyprint and finishes it once into facture.pdf. Most slots read
 * that shared file with command-line tools (qpdf, pdfdetach, pdftotext) or with the qpdf library.
 * The others finish their own copies, either to check dates and repeated finishing or to check
 * that a failure leaves the target file and folder unchanged. initTestCase must run first, because
 * every slot depends on m_page and m_finished.
 */
#include "TestFiles.h"
#include "ToolRun.h"

#include "output/FacturXPdf.h"
#include "storage/Errors.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <csignal>
#include <sys/resource.h>

namespace {

// An invoice XML as the product writes it: UTF-8, escaped texts.
const QByteArray invoiceXml
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rsm:CrossIndustryInvoice "
      "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
      "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\">\n"
      "  <rsm:ExchangedDocument><ram:ID>F-2024-031</ram:ID><ram:TypeCode>380</ram:TypeCode>"
      "</rsm:ExchangedDocument>\n"
      "  <ram:Name>Jérôme Dupont &amp; fils &lt;Lyon&gt;</ram:Name>\n"
      "</rsm:CrossIndustryInvoice>\n";

// The en dash and ampersand check that non-ASCII and markup characters survive into both /Title
// and dc:title unchanged.
const QString pageTitle = QStringLiteral("Facture F-2024-031 – Acme & Cie");

// Reads one key of an information dictionary as UTF-8, so PDF text strings in either PDF encoding
// compare equal to a QString.
QString pdfInfoText(QPDFObjectHandle info, const char *key)
{
    return QString::fromStdString(info.getKey(key).getUTF8Value());
}

// "D:20261215103000+01'00'" as "2026-12-15T10:30:00+01:00".
QString isoDate(const QString &pdfDate)
{
    // Static so the pattern is compiled once. Only the full form with seconds matches, and it must
    // end in Z or in an offset with apostrophes, the last apostrophe optional. For example,
    // D:20240315102030-05'30' gives 2024-03-15T10:20:30-05:30. Anything shorter, such as D:202403,
    // gives the unreadable marker, so a comparison fails and shows the raw value.
    static const QRegularExpression form(
        QStringLiteral(R"(^D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(?:(Z)|([+-]\d\d)'(\d\d)'?)$)"));
    const QRegularExpressionMatch m = form.match(pdfDate);
    if (!m.hasMatch())
        return QStringLiteral("<unreadable %1>").arg(pdfDate);
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
               .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6))
        + (m.captured(7).isEmpty() ? m.captured(8) + u':' + m.captured(9) : QStringLiteral("Z"));
}

// The text of every element of an XMP packet, its descendants' included and
// trimmed, under "{namespace}name"; attributes of rdf:Description too.
QMultiMap<QString, QString> xmpTexts(const QByteArray &xmp)
{
    // A multimap, because a key such as the property name of the extension schema occurs once per
    // declared property.
    QMultiMap<QString, QString> texts;
    QXmlStreamReader reader(xmp);
    // Stack of open elements, each with its key and the text collected so far.
    QList<std::pair<QString, QString>> open;
    const auto key
        = [](QStringView uri, QStringView name) { return QStringLiteral("{%1}%2").arg(uri, name); };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.append({ key(reader.namespaceUri(), reader.name()), QString() });
            // Attributes of every element are recorded, not only those of rdf:Description, so
            // properties written in attribute form are found too.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                texts.insert(key(attribute.namespaceUri(), attribute.name()), attribute.value().toString());
            break;
        case QXmlStreamReader::Characters:
            // Text goes to every open element, so an ancestor's value includes the text of all its
            // descendants.
            for (auto &element : open)
                element.second += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // An element is recorded at its end tag, so children are inserted before their
            // parents.
            texts.insert(open.last().first, open.last().second.trimmed());
            open.removeLast();
            break;
        default:
            break;
        }
    }
    // The plain key error cannot clash with the braced keys, so callers can test for it directly.
    if (reader.hasError())
        texts.insert(QStringLiteral("error"), reader.errorString());
    return texts;
}

QByteArray streamBytes(QPDFObjectHandle stream)
{
    // Copies the stream's data, as qpdf returns it, into a QByteArray for byte comparisons.
    const std::shared_ptr<Buffer> data = stream.getStreamData();
    return QByteArray(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
}

} // namespace

// Qt Test runs the private slots in declaration order, and each _data slot supplies the rows for
// the slot of the same name.
class FacturXPdfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void passesQpdfCheck();
    void attachmentExtractedByteForByte();
    void attachmentIsTheDocumentsData();
    void metadataDeclaresFacturX_data();
    void metadataDeclaresFacturX();
    void metadataRepeatsTheInformationDictionary();
    void creationDateKept_data();
    void creationDateKept();
    void pageTextKept();
    void finishingAgainReplacesTheAttachment();
    void failureKeepsThePreviousPdf_data();
    void failureKeepsThePreviousPdf();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Lives for the whole run, so every file the slots create is removed at the end.
    QTemporaryDir m_dir;
    // Output of weasyprint, before finishing; some slots reuse it as their input.
    QString m_page;
    // Finished once in initTestCase and only read afterwards; slots that finish again work on
    // copies.
    QString m_finished;
};

void FacturXPdfTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The title is HTML-escaped so the ampersand reaches weasyprint as text. The author meta
    // becomes /Author, which a later slot compares with dc:creator.
    writeFile(path(QStringLiteral("page.html")),
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + pageTitle.toHtmlEscaped().toUtf8()
            + "</title><meta name=\"author\" content=\"Acme Plomberie\"></head>"
              "<body><h1>Facture F-2024-031</h1><p>Total à payer : 120,00 €</p></body></html>");
    m_page = path(QStringLiteral("page.pdf"));
    // The pdf/a-3b variant is needed, because the row "not PDF/A" shows that finishing rejects a
    // page without a PDF/A declaration.
    const ToolRun weasyprint = runTool(QStringLiteral("weasyprint"),
        { QStringLiteral("--quiet"), QStringLiteral("--pdf-variant"), QStringLiteral("pdf/a-3b"),
            path(QStringLiteral("page.html")), m_page });
    QVERIFY2(weasyprint.exitCode == 0, qPrintable(weasyprint.output));

    m_finished = path(QStringLiteral("facture.pdf"));
    finishFacturXPdf(m_page, invoiceXml, m_finished);
}

void FacturXPdfTest::passesQpdfCheck()
{
    const ToolRun check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), m_finished });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    // A zero exit code alone is not enough; the output must also contain qpdf's success line.
    QVERIFY2(check.output.contains(QStringLiteral("No syntax or stream encoding errors")),
        qPrintable(check.output));
}

void FacturXPdfTest::attachmentExtractedByteForByte()
{
    const ToolRun list = runTool(QStringLiteral("pdfdetach"), { QStringLiteral("-list"), m_finished });
    QCOMPARE(list.exitCode, 0);
    // The whole listing is compared, so a second or wrongly named attachment fails the test.
    QCOMPARE(list.output, QStringLiteral("1 embedded files\n1: factur-x.xml\n"));

    const QString extracted = path(QStringLiteral("extrait.xml"));
    const ToolRun save = runTool(QStringLiteral("pdfdetach"),
        { QStringLiteral("-savefile"), QStringLiteral("factur-x.xml"), QStringLiteral("-o"), extracted,
            m_finished });
    QVERIFY2(save.exitCode == 0, qPrintable(save.output));
    // Byte-for-byte equality shows that the XML's encoding and escaped entities are stored
    // untouched.
    QCOMPARE(readFile(extracted), invoiceXml);
}

void FacturXPdfTest::attachmentIsTheDocumentsData()
{
    QPDF pdf;
    pdf.processFile(m_finished.toStdString().c_str());
    // The catalog's /AF array must hold exactly one file specification, related to the document as
    // /Data.
    QPDFObjectHandle associated = pdf.getRoot().getKey("/AF");
    QVERIFY(associated.isArray());
    QCOMPARE(associated.getArrayNItems(), 1);
    QPDFObjectHandle fileSpec = associated.getArrayItem(0);
    // It must be indirect so that the embedded-file name tree can point to the same object, which
    // the last check confirms.
    QVERIFY(fileSpec.isIndirect());
    QCOMPARE(QString::fromStdString(fileSpec.getKey("/AFRelationship").getName()), QStringLiteral("/Data"));
    QCOMPARE(QString::fromStdString(fileSpec.getKey("/F").getUTF8Value()), QStringLiteral("factur-x.xml"));
    QCOMPARE(QString::fromStdString(fileSpec.getKey("/UF").getUTF8Value()), QStringLiteral("factur-x.xml"));

    QPDFObjectHandle stream = fileSpec.getKey("/EF").getKey("/F");
    QVERIFY(stream.isStream());
    QPDFObjectHandle dict = stream.getDict();
    QCOMPARE(QString::fromStdString(dict.getKey("/Type").getName()), QStringLiteral("/EmbeddedFile"));
    // The MIME type is stored as a PDF name, with its slash encoded as #2F.
    QCOMPARE(QString::fromStdString(dict.getKey("/Subtype").getName()), QStringLiteral("/text/xml"));
    QCOMPARE(dict.getKey("/Params").getKey("/Size").getIntValue(), qlonglong(invoiceXml.size()));
    // pdf_time_to_qpdf_time returns false when the string is not a valid PDF date.
    QVERIFY(QUtil::pdf_time_to_qpdf_time(dict.getKey("/Params").getKey("/ModDate").getStringValue()));

    // The attachment listed under /AF is the one the embedded-file list names.
    const auto listed = QPDFEmbeddedFileDocumentHelper(pdf).getEmbeddedFile("factur-x.xml");
    QVERIFY(listed);
    // Objects are identified by their object and generation numbers.
    QVERIFY(listed->getObjectHandle().getObjGen() == fileSpec.getObjGen());
}

void FacturXPdfTest::metadataDeclaresFacturX_data()
{
    // Each row gives a key in the form {namespace}name and the texts expected under it; both lists
    // are sorted, so their order does not matter.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("values");
    const QString pdfaId = QStringLiteral("{http://www.aiim.org/pdfa/ns/id/}");
    const QString fx = QStringLiteral("{urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#}");
    const QString schema = QStringLiteral("{http://www.aiim.org/pdfa/ns/schema#}");
    const QString property = QStringLiteral("{http://www.aiim.org/pdfa/ns/property#}");
    QTest::newRow("PDF/A part") << pdfaId + "part" << QStringList { QStringLiteral("3") };
    QTest::newRow("PDF/A conformance") << pdfaId + "conformance" << QStringList { QStringLiteral("B") };
    QTest::newRow("document type") << fx + "DocumentType" << QStringList { QStringLiteral("INVOICE") };
    QTest::newRow("file name") << fx + "DocumentFileName" << QStringList { QStringLiteral("factur-x.xml") };
    QTest::newRow("version") << fx + "Version" << QStringList { QStringLiteral("1.0") };
    QTest::newRow("conformance level")
        << fx + "ConformanceLevel" << QStringList { QStringLiteral("EN 16931") };
    QTest::newRow("extension schema namespace")
        << schema + "namespaceURI"
        << QStringList { QStringLiteral("urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#") };
    QTest::newRow("extension schema prefix") << schema + "prefix" << QStringList { QStringLiteral("fx") };
    // One property name for each fx property that the extension schema declares, four in all.
    QTest::newRow("extension schema properties")
        << property + "name"
        << QStringList { QStringLiteral("ConformanceLevel"), QStringLiteral("Version"),
               QStringLiteral("DocumentType"), QStringLiteral("DocumentFileName") };
}

void FacturXPdfTest::metadataDeclaresFacturX()
{
    QFETCH(QString, property);
    QFETCH(QStringList, values);
    QPDF pdf;
    pdf.processFile(m_finished.toStdString().c_str());
    const QMultiMap<QString, QString> texts = xmpTexts(streamBytes(pdf.getRoot().getKey("/Metadata")));
    // A parse error would leave the maps empty, so it is reported before the values are compared.
    QVERIFY2(!texts.contains(QStringLiteral("error")), qPrintable(texts.value(QStringLiteral("error"))));
    QStringList found = texts.values(property);
    found.sort();
    values.sort();
    QCOMPARE(found, values);
}

void FacturXPdfTest::metadataRepeatsTheInformationDictionary()
{
    QPDF pdf;
    pdf.processFile(m_finished.toStdString().c_str());
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    // PDF/A readers look for the packet in the file's bytes.
    QVERIFY(!metadata.getDict().hasKey("/Filter"));
    const QByteArray xmp = streamBytes(metadata);
    // The header must start with a UTF-8 byte-order mark, and the trailer must mark the packet as
    // writable.
    QVERIFY(xmp.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"));
    QVERIFY(xmp.endsWith("<?xpacket end=\"w\"?>"));
    const QMultiMap<QString, QString> texts = xmpTexts(xmp);

    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    QCOMPARE(pdfInfoText(info, "/Title"), pageTitle);
    const QString dc = QStringLiteral("{http://purl.org/dc/elements/1.1/}");
    const QString xmpNs = QStringLiteral("{http://ns.adobe.com/xap/1.0/}");
    // Each property must appear exactly once and match the information dictionary, with dates
    // converted by isoDate.
    QCOMPARE(texts.values(dc + "title"), QStringList { pageTitle });
    QCOMPARE(texts.values(dc + "creator"), QStringList { pdfInfoText(info, "/Author") });
    QCOMPARE(texts.values(QStringLiteral("{http://ns.adobe.com/pdf/1.3/}Producer")),
        QStringList { pdfInfoText(info, "/Producer") });
    QCOMPARE(texts.values(xmpNs + "CreateDate"), QStringList { isoDate(pdfInfoText(info, "/CreationDate")) });
    QCOMPARE(texts.values(xmpNs + "ModifyDate"), QStringList { isoDate(pdfInfoText(info, "/ModDate")) });
}

void FacturXPdfTest::creationDateKept_data()
{
    QTest::addColumn<QByteArray>("pageDate");
    // The first row has no D: prefix and no closing apostrophe; the expected result adds both. A
    // date of year and month only is completed to the first of the month, midnight, Z. An
    // impossible day or plain text is replaced by /ModDate.
    QTest::addColumn<QString>("kept"); // empty: replaced by the modification date
    QTest::newRow("as WeasyPrint writes it")
        << QByteArray("20240315102030+01'00") << "D:20240315102030+01'00'";
    QTest::newRow("well formed, west") << QByteArray("D:20240315102030-05'30'") << "D:20240315102030-05'30'";
    QTest::newRow("universal time") << QByteArray("D:20240315102030Z") << "D:20240315102030Z";
    QTest::newRow("year and month") << QByteArray("D:202403") << "D:20240301000000Z";
    QTest::newRow("no such day") << QByteArray("D:20240230102030Z") << "";
    QTest::newRow("not a date") << QByteArray("hier") << "";
}

void FacturXPdfTest::creationDateKept()
{
    QFETCH(QByteArray, pageDate);
    QFETCH(QString, kept);
    // All rows share one file name, and each row overwrites it.
    const QString dated = path(QStringLiteral("datee.pdf"));
    {
        // The scope destroys the writer, so the file is complete and closed before finishing reads
        // it.
        QPDF page;
        page.processFile(m_page.toStdString().c_str());
        page.getTrailer().getKey("/Info").replaceKey(
            "/CreationDate", QPDFObjectHandle::newString(pageDate.toStdString()));
        // The writer keeps the name until it writes.
        const std::string datedName = dated.toStdString();
        QPDFWriter writer(page, datedName.c_str());
        writer.write();
    }
    // The input and output are the same path, so this also checks finishing in place.
    finishFacturXPdf(dated, invoiceXml, dated);

    QPDF pdf;
    pdf.processFile(dated.toStdString().c_str());
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    const QString created = pdfInfoText(info, "/CreationDate");
    QCOMPARE(created, kept.isEmpty() ? pdfInfoText(info, "/ModDate") : kept);
    // The XMP CreateDate must follow whatever creation date ended up in /Info, including a
    // replaced one.
    QCOMPARE(xmpTexts(streamBytes(pdf.getRoot().getKey("/Metadata")))
                 .values(QStringLiteral("{http://ns.adobe.com/xap/1.0/}CreateDate")),
        QStringList { isoDate(created) });
}

void FacturXPdfTest::pageTextKept()
{
    // A dash as the output file makes pdftotext write the text to standard output.
    const ToolRun text = runTool(QStringLiteral("pdftotext"), { m_finished, QStringLiteral("-") });
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.output.contains(QStringLiteral("Facture F-2024-031")), qPrintable(text.output));
    QVERIFY2(text.output.contains(QStringLiteral("Total à payer : 120,00 €")), qPrintable(text.output));
}

void FacturXPdfTest::finishingAgainReplacesTheAttachment()
{
    const QString again = path(QStringLiteral("encore.pdf"));
    // QFile::copy fails if the destination exists; the name is used only here in this run's
    // directory.
    QVERIFY(QFile::copy(m_finished, again));
    // The appended comment makes the second XML differ, so the test can tell which attachment
    // survived.
    const QByteArray otherXml = invoiceXml + "<!-- corrigée -->\n";
    finishFacturXPdf(again, otherXml, again);

    const ToolRun check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), again });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    const ToolRun list = runTool(QStringLiteral("pdfdetach"), { QStringLiteral("-list"), again });
    QCOMPARE(list.output, QStringLiteral("1 embedded files\n1: factur-x.xml\n"));
    QPDF pdf;
    pdf.processFile(again.toStdString().c_str());
    // Still one /AF entry, so finishing twice replaces the attachment instead of adding one.
    QCOMPARE(pdf.getRoot().getKey("/AF").getArrayNItems(), 1);
    QCOMPARE(streamBytes(pdf.getRoot().getKey("/AF").getArrayItem(0).getKey("/EF").getKey("/F")), otherXml);
    // Exactly one fx prefix shows that the extension schema is not declared twice in the XMP.
    QCOMPARE(xmpTexts(streamBytes(pdf.getRoot().getKey("/Metadata")))
                 .values(QStringLiteral("{http://www.aiim.org/pdfa/ns/schema#}prefix")),
        QStringList { QStringLiteral("fx") });
}

void FacturXPdfTest::failureKeepsThePreviousPdf_data()
{
    QTest::addColumn<QByteArray>("page"); // empty: no page file at all
    QTest::addColumn<qint64>("fileSizeLimit"); // 0: none
    QTest::addColumn<QString>("message"); // what the error starts with

    // A valid PDF/A page, whole for the disk-full row and cut in half for the truncated row.
    const QByteArray sound = readFile(m_page);
    // A valid PDF built in memory with no PDF/A metadata, to reach the PDF/A check rather than the
    // parse error.
    QPDF empty;
    empty.emptyPDF();
    QPDFWriter writer(empty);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> emptyBytes = writer.getBufferSharedPointer();
    const QByteArray notPdfA(
        reinterpret_cast<const char *>(emptyBytes->getBuffer()), qsizetype(emptyBytes->getSize()));

    QTest::newRow("no page") << QByteArray() << qint64(0) << QStringLiteral("Impossible de lire le fichier");
    QTest::newRow("not a PDF") << QByteArray("<html>pas un PDF</html>") << qint64(0)
                               << QStringLiteral("Le fichier .* n'est pas un PDF valide");
    QTest::newRow("truncated page") << sound.left(sound.size() / 2) << qint64(0)
                                    << QStringLiteral("Le fichier .* n'est pas un PDF valide");
    QTest::newRow("not PDF/A") << notPdfA << qint64(0)
                               << QStringLiteral("Le PDF .* n'est pas au format PDF/A");
    // A 4096-byte file-size limit makes writing the finished PDF fail. In the patterns, .* covers
    // the file name in the message.
    QTest::newRow("disk full") << sound << qint64(4096) << QStringLiteral("Impossible d'enregistrer le PDF");
}

void FacturXPdfTest::failureKeepsThePreviousPdf()
{
    QFETCH(QByteArray, page);
    QFETCH(qint64, fileSizeLimit);
    QFETCH(QString, message);

    // Each row gets its own folder, so the listing before and after sees only this row's files.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pagePdf = folder.filePath(QStringLiteral("page.pdf"));
    if (!page.isEmpty())
        writeFile(pagePdf, page);
    const QString target = folder.filePath(QStringLiteral("17.pdf"));
    // The target already exists; its bytes must survive any failure.
    const QByteArray previous = "%PDF-1.7 précédent";
    writeFile(target, previous);
    // Compared at the end, so a leftover temporary file or a deleted file makes the row fail.
    const QStringList before = filesUnder(folder.path());

    QString error;
    {
        // Going past RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default. Ignoring it
        // makes the write fail instead.
        rlimit limit {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit unlimited = limit;
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        // The guard restores the limit and handler read above, even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &unlimited);
            std::signal(SIGXFSZ, handler);
        });
        // Zero leaves the current limit in place.
        if (fileSizeLimit > 0) {
            limit.rlim_cur = rlim_t(fileSizeLimit);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        // Only FileError is caught. If nothing is thrown, error stays empty and the anchored
        // pattern cannot match it, because every row's message is non-empty.
        try {
            finishFacturXPdf(pagePdf, invoiceXml, target);
        } catch (const FileError &e) {
            error = e.message();
        }
    }
    // The leading caret requires the error to start with the pattern.
    QVERIFY2(QRegularExpression(u'^' + message).match(error).hasMatch(), qPrintable(error));
    QCOMPARE(readFile(target), previous);
    QCOMPARE(filesUnder(folder.path()), before);
}

// Runs the tests under a QCoreApplication, with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(FacturXPdfTest)
#include "test_facturx_pdf.moc"
