#include "AppFixture.h"

#include "WidgetByName.h"
#include "main/gui/Application.h"
#include "main/gui/Controls.h"
#include "main/gui/QtPlatform.h"
#include "storage/Errors.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// Names, file names and messages that look like markup are shown as the text
// they are: rendered as rich text, they would be drawn as pictures and links,
// and the files they name read.
class PlainTextTest : public QObject {
    Q_OBJECT
private slots:
    void dataShownInTheWindows_data();
    void dataShownInTheWindows();
    void boxesShowTheirTextAsIs_data();
    void boxesShowTheirTextAsIs();
    void errorInAPaintIsShownAfterIt();
};

namespace {
// The labels of a dialog that show the text; every one of them must show it
// as plain text.
QList<QLabel *> labelsShowing(const QWidget *dialog, const QString &text)
{
    QList<QLabel *> showing;
    const auto labels = dialog->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text)
            showing.append(label);
    }
    return showing;
}

// Runs `show`, which opens a modal dialog; `look` sees the dialog as soon
// as it is up, then the dialog is dismissed.
void whileShown(const std::function<void()> &show, const std::function<void(QWidget *)> &look)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        seen = true;
        look(dialog);
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->reject();
    });
    show();
    QVERIFY(seen);
}

// A widget whose first paint fails.
class FailingPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_failed) {
            m_failed = true;
            throw FileError(QStringLiteral("Dessin impossible"));
        }
    }

private:
    bool m_failed = false;
};

// Records, with each error box, whether the watched widget was painting.
class PaintWatch : public ScriptedPlatform {
public:
    QPointer<QWidget> watched;
    QList<bool> duringPaint;

    void errorMessage(const QString &text) override
    {
        ScriptedPlatform::errorMessage(text);
        duringPaint.append(watched && watched->testAttribute(Qt::WA_WState_InPaintEvent));
    }
};
} // namespace

void PlainTextTest::dataShownInTheWindows_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("picture of a device") << QStringLiteral("<img src=\"/dev/zero\">");
    QTest::newRow("bold") << QStringLiteral("<b>Acme</b>");
    QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc/passwd\">Acme</a>");
    QTest::newRow("title mark") << QStringLiteral("Acme [*] [*][*] SARL");
}

// The text as a company name, a client identifiant and part of a file name.
void PlainTextTest::dataShownInTheWindows()
{
    QFETCH(QString, text);
    AppFixture app;
    // Checked before the text is shown: a label taking it for markup would
    // hang on the device it names.
    QCOMPARE(app.form1().Label2->textFormat(), Qt::PlainText);
    QCOMPARE(child<QLabel>(app.form2(), "Label1")->textFormat(), Qt::PlainText);
    const int company = app.addCompany(text);
    app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                                 "VALUES (:I, :N, '', 1, :E)"),
        { text, text, company });

    app.open(text);
    TForm2 &w = app.form2();
    QCOMPARE(app.form1().Label2->text(), app.dir());
    QCOMPARE(child<QLabel>(w, "Label1")->text(), text);
    QVERIFY(w.windowHandle());
    QCOMPARE(w.windowHandle()->title(), QStringLiteral("Korvane - ") + text);
    QCOMPARE(child<PickList>(w, "ComboBox1")->selectedText(), text);

    // The error box names the file as it is.
    const QString gone = app.dir() + QStringLiteral("pièces/") + text + QStringLiteral(".pdf");
    app.ui().fileAnswers.enqueue(gone);
    QTest::mouseClick(child<QPushButton>(w, "Button16"), Qt::LeftButton);
    QCOMPARE(app.ui().errors.size(), 1);
    QVERIFY2(app.ui().errors.constFirst().contains(gone), qPrintable(app.ui().errors.constFirst()));
}

void PlainTextTest::boxesShowTheirTextAsIs_data()
{
    QTest::addColumn<QString>("text");
    // Pictures of harmless files: a box that regresses must fail, not hang.
    QTest::newRow("picture") << QStringLiteral("Fichier <img src=\"/etc/hostname\"> illisible");
    QTest::newRow("bold") << QStringLiteral("<b>Acme</b>");
    QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc/passwd\">Acme</a>");
}

// The real dialogs, each given the text where the program puts data.
void PlainTextTest::boxesShowTheirTextAsIs()
{
    QFETCH(QString, text);
    QtPlatform ui;
    const auto shownAsText = [&text](QWidget *dialog) {
        const QList<QLabel *> labels = labelsShowing(dialog, text);
        QVERIFY2(!labels.isEmpty(), dialog->metaObject()->className());
        for (const QLabel *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    };

    whileShown([&] { ui.message(text); }, shownAsText);
    whileShown([&] { ui.errorMessage(text); }, shownAsText);
    whileShown([&] { QVERIFY(!ui.confirm(text)); }, shownAsText);
    whileShown([&] { QVERIFY(!ui.askText(QStringLiteral("Nom"), text, QString())); }, shownAsText);

    ui.beginBusy(text);
    const QWidget *busy = QApplication::activeModalWidget();
    QVERIFY(busy);
    const QList<QLabel *> labels = labelsShowing(busy, text);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.constFirst()->textFormat(), Qt::PlainText);
    ui.endBusy();
}

// A modal box opened inside a paint event never paints itself: the report of
// an error escaping a paint waits until the paint is over.
void PlainTextTest::errorInAPaintIsShownAfterIt()
{
    auto owned = std::make_unique<PaintWatch>();
    PaintWatch &ui = *owned;
    setPlatform(std::move(owned));
    FailingPaint widget;
    ui.watched = &widget;
    widget.resize(200, 100);

    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTRY_COMPARE(ui.errors, QStringList { QStringLiteral("Dessin impossible.") });
    QCOMPARE(ui.duringPaint, QList<bool> { false });
}

// The application's own event delivery, which the error report relies on.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PlainTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_plain_text.moc"
