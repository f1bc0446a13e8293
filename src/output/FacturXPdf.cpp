#include "output/FacturXPdf.h"

#include "output/DurableCopy.h"
#include "output/FacturXMetadata.h"
#include "output/FolderUtils.h"
#include "storage/Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <optional>

namespace {

QString infoText(QPDFObjectHandle info, const char *key)
{
    QPDFObjectHandle value = info.getKey(key);
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

// A date of the dictionary, read leniently: WeasyPrint 57 writes its
// creation date without the "D:" prefix and the closing apostrophe
// ("20240315102030+01'00"). Fields left out take their first value; a date
// without time zone is taken as universal time.
std::optional<QUtil::QPDFTime> infoTime(QPDFObjectHandle info, const char *key)
{
    QPDFObjectHandle value = info.getKey(key);
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:D:)?(\d{4})(\d\d)?(\d\d)?(\d\d)?(\d\d)?(\d\d)?(?:([Z+-])(?:(\d\d)(?:'(\d\d))?'?)?)?$)"));
    const QRegularExpressionMatch date = form.match(QString::fromStdString(value.getStringValue()));
    if (!date.hasMatch())
        return std::nullopt;
    const auto field = [&date](int index, int absent) {
        return date.captured(index).isEmpty() ? absent : date.captured(index).toInt();
    };
    const QUtil::QPDFTime time(field(1, 0), field(2, 1), field(3, 1), field(4, 0), field(5, 0), field(6, 0),
        (date.captured(7) == u"-" ? 1 : -1) * (field(8, 0) * 60 + field(9, 0)));
    if (!QDate(time.year, time.month, time.day).isValid()
        || !QTime(time.hour, time.minute, time.second).isValid() || field(8, 0) > 23 || field(9, 0) > 59)
        return std::nullopt;
    return time;
}

// The information dictionary, made when the file has none.
QPDFObjectHandle informationDictionary(QPDF &pdf)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    return info;
}

// Dates the dictionary: modified `now`, created when it says, or `now` too.
// Gives what XMP must repeat of it.
DocumentInfo stampInformation(QPDF &pdf, const QUtil::QPDFTime &now)
{
    QPDFObjectHandle info = informationDictionary(pdf);
    const QUtil::QPDFTime created = infoTime(info, "/CreationDate").value_or(now);
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(QUtil::qpdf_time_to_pdf_time(created)));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(QUtil::qpdf_time_to_pdf_time(now)));
    return { infoText(info, "/Title"), infoText(info, "/Author"), infoText(info, "/Subject"),
        infoText(info, "/Keywords"), infoText(info, "/Creator"), infoText(info, "/Producer"),
        QString::fromStdString(QUtil::qpdf_time_to_iso8601(created)),
        QString::fromStdString(QUtil::qpdf_time_to_iso8601(now)) };
}

// Attaches the XML as the document's Factur-X data. An attachment of the same
// name from an earlier run is replaced, in the name tree and in /AF.
void attachInvoice(QPDF &pdf, const QByteArray &invoiceXml, const std::string &now)
{
    const std::string name = facturXFileName.toStdString();
    QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(pdf, invoiceXml.toStdString());
    stream.setSubtype("text/xml").setModDate(now);
    QPDFFileSpecObjectHelper fileSpec = QPDFFileSpecObjectHelper::createFileSpec(pdf, name, stream);
    fileSpec.setDescription("Factur-X");
    fileSpec.getObjectHandle().replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Data"));
    QPDFEmbeddedFileDocumentHelper(pdf).replaceEmbeddedFile(name, fileSpec);

    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle associated = QPDFObjectHandle::newArray();
    QPDFObjectHandle earlier = root.getKey("/AF");
    if (earlier.isArray())
        for (QPDFObjectHandle item : earlier.aitems())
            if (!item.isDictionary() || QPDFFileSpecObjectHelper(item).getFilename() != name)
                associated.appendItem(item);
    associated.appendItem(fileSpec.getObjectHandle());
    root.replaceKey("/AF", associated);
}

// Replaces the document's XMP metadata, which stays unfiltered as PDF/A
// asks.
void writeMetadata(QPDF &pdf, const DocumentInfo &info)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    const std::shared_ptr<Buffer> data = metadata.getStreamData();
    const QByteArray pageXmp(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
    metadata.replaceStreamData(facturXMetadata(pageXmp, info).toStdString(), QPDFObjectHandle::newNull(),
        QPDFObjectHandle::newNull());
}

// The finished file's bytes, from the page's.
QByteArray finished(const QString &pagePdf, const QByteArray &page, const QByteArray &invoiceXml)
{
    const QString shownPage = QDir::toNativeSeparators(pagePdf);
    const auto unsound = [&shownPage](const QString &why) {
        return FileError(QStringLiteral("Le fichier %1 n'est pas un PDF valide : %2").arg(shownPage, why));
    };
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The page comes straight from the converter: a file that needs
        // mending is a failed conversion, not something to repair.
        pdf.setAttemptRecovery(false);
        pdf.processMemoryFile(shownPage.toStdString().c_str(), page.constData(), size_t(page.size()));
        // Every PDF/A file has an output intent and XMP metadata: a page
        // without them was not made as PDF/A and must not be declared so.
        QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
        if (!intents.isArray() || intents.getArrayNItems() == 0
            || !pdf.getRoot().getKey("/Metadata").isStream())
            throw FileError(QStringLiteral("Le PDF %1 n'est pas au format PDF/A, la facture électronique ne "
                                           "peut pas y être jointe.")
                                .arg(shownPage));

        const QUtil::QPDFTime now = QUtil::get_current_qpdf_time();
        const DocumentInfo info = stampInformation(pdf, now);
        attachInvoice(pdf, invoiceXml, QUtil::qpdf_time_to_pdf_time(now));
        writeMetadata(pdf, info);

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        if (pdf.anyWarnings())
            throw unsound(QString::fromStdString(pdf.getWarnings().front().what()));
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        return QByteArray(
            reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
    } catch (const KorvaneError &) {
        throw;
    } catch (const std::exception &error) {
        throw unsound(QString::fromStdString(error.what()));
    }
}

} // namespace

void finishFacturXPdf(const QString &pagePdf, const QByteArray &invoiceXml, const QString &target)
{
    QFile pageFile(pagePdf);
    QByteArray page;
    if (pageFile.open(QIODevice::ReadOnly))
        page = pageFile.readAll();
    if (pageFile.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Impossible de lire le fichier %1 : %2")
                            .arg(QDir::toNativeSeparators(pagePdf), pageFile.errorString()));

    const QByteArray bytes = finished(pagePdf, page, invoiceXml);

    QSaveFile to(target);
    const auto failed = [&](const QString &why) {
        return FileError(QStringLiteral("Impossible d'enregistrer le PDF %1 : %2")
                             .arg(QDir::toNativeSeparators(target), why));
    };
    if (!to.open(QIODevice::WriteOnly))
        throw failed(to.errorString());
    if (!writeFully(to, bytes))
        throw failed(to.errorString());
    commitReplacing(to, failed);
}
