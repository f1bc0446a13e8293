// The child program of the crash and fault tests: runs the application on a
// folder prepared by the test, opens the company "Acme" and does one thing,
// as a user would, then prints what the user was shown.
//
//   korvane_fault_child <action> <application folder> [file]
//
// Actions: start (the start-up alone), recover (the start-up recovery alone,
// without windows), export, import, logo, attach, generate, company, client,
// document, lines, details. The file is the archive, picture or PDF the
// action's dialog answers with.
//
// Environment: KORVANE_FILE_LIMIT=n sets the file-size limit to n bytes just
// before the action (SIGXFSZ ignored, so that writes fail with EFBIG);
// KORVANE_KILL_AT, KORVANE_FAIL_AT and KORVANE_TRACE: see Interpose.cpp.
//
// Output, one line each: "message\t<text>", "erreur\t<text>", then
// "appels\t<n>" (the calls counted) and "fin". Line breaks in texts are
// written as "\n".

#include "Interpose.h"
#include "ScriptedPlatform.h"
#include "WidgetByName.h"
#include "main/gui/Controls.h"
#include "main/gui/Windows.h"
#include "output/ImportRecovery.h"
#include "registry/TForm1.h"
#include "storage/Errors.h"
#include "workspace/TForm2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

void say(const char *kind, const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    flat.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    flat.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    std::fprintf(stdout, "%s\t%s\n", kind, flat.toUtf8().constData());
    std::fflush(stdout);
}

void limitFileSize()
{
    const QByteArray limit = qgetenv("KORVANE_FILE_LIMIT");
    if (limit.isEmpty())
        return;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = limit.toULongLong();
    const rlimit value { bytes, bytes };
    if (::setrlimit(RLIMIT_FSIZE, &value) != 0) {
        std::perror("setrlimit");
        std::exit(3);
    }
}

int finish(ScriptedPlatform &ui, long calls)
{
    for (const QString &text : ui.messages)
        say("message", text);
    for (const QString &text : ui.errors)
        say("erreur", text);
    std::fprintf(stdout, "appels\t%ld\nfin\n", calls);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s action folder [file]\n", argv[0]);
        return 2;
    }
    const QString action = QString::fromLocal8Bit(argv[1]);
    QString dir = QString::fromLocal8Bit(argv[2]);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString file = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    if (action == QLatin1String("recover")) {
        QCoreApplication app(argc, argv);
        ScriptedPlatform &ui = installScriptedPlatform();
        crashpoints::arm();
        try {
            recoverInterruptedImport(dir);
        } catch (const FileError &error) {
            ui.errorMessage(error.message());
        }
        return finish(ui, crashpoints::disarm());
    }

    QApplication app(argc, argv);
    ScriptedPlatform &ui = installScriptedPlatform();
    auto windows = std::make_unique<Windows>(dir + QStringLiteral("korvane"));
    TForm1 *form1 = &windows->manager();
    if (action == QLatin1String("start")) {
        crashpoints::arm();
        form1->show();
        return finish(ui, crashpoints::disarm());
    }
    form1->show();
    if (!form1->ComboBox1->selectFirstEqual(QStringLiteral("Acme"))) {
        std::fprintf(stderr, "no company Acme\n");
        return 4;
    }
    form1->Button2->click();
    TForm2 &f = windows->workspace();
    ui.reset();

    limitFileSize();
    crashpoints::arm();
    if (action == QLatin1String("export")) {
        ui.fileAnswers.enqueue(file);
        // Over an earlier archive: the user agrees to replace it.
        ui.confirmAnswers.enqueue(true);
        child<QPushButton>(f, "Button10")->click();
    } else if (action == QLatin1String("import")) {
        ui.fileAnswers.enqueue(file);
        child<QPushButton>(f, "Button11")->click();
    } else if (action == QLatin1String("logo")) {
        ui.fileAnswers.enqueue(file);
        child<QPushButton>(f, "Button19")->click();
    } else if (action == QLatin1String("attach")) {
        ui.fileAnswers.enqueue(file);
        child<QPushButton>(f, "Button16")->click();
    } else if (action == QLatin1String("generate")) {
        // The data set's invoices lack mentions of a complete invoice and
        // make no valid electronic invoice: the PDF is asked for all the same,
        // and the invoice is issued.
        ui.confirmAnswers.enqueue(true);
        ui.confirmAnswers.enqueue(true);
        child<QPushButton>(f, "Button18")->click();
    } else if (action == QLatin1String("company")) {
        form1->Edit1->setText(QStringLiteral("Nouvelle entreprise"));
        form1->Button1->click();
    } else if (action == QLatin1String("client")) {
        child<QLineEdit>(f, "Edit8")->setText(QStringLiteral("NOUVEAU-1"));
        child<QLineEdit>(f, "Edit7")->setText(QStringLiteral("Nouveau client"));
        child<Memo>(f, "Memo2")->setText(QStringLiteral("1 rue Neuve"));
        child<QSpinBox>(f, "SpinEdit4")->setValue(90);
        child<QPushButton>(f, "Button3")->click();
    } else if (action == QLatin1String("document")) {
        child<QLineEdit>(f, "Edit11")->setText(QStringLiteral("Facture nouvelle"));
        child<QLineEdit>(f, "Edit12")->setText(QStringLiteral("TVA non applicable"));
        child<RadioGroup>(f, "RadioGroup1")->setItemIndex(1);
        child<QSpinBox>(f, "SpinEdit6")->setValue(90);
        child<QLineEdit>(f, "Edit18")->setText(QStringLiteral("0"));
        child<QPushButton>(f, "Button5")->click();
    } else if (action == QLatin1String("lines")) {
        const QList<Memo *> references = f.findChildren<Memo *>();
        bool changed = false;
        for (Memo *memo : references) {
            if (memo->objectName().startsWith(QLatin1String("reference_"))) {
                memo->setText(memo->text() + QStringLiteral(" modifiée"));
                changed = true;
            }
        }
        if (!changed) {
            std::fprintf(stderr, "no line to change\n");
            return 4;
        }
        child<QPushButton>(f, "Button13")->click();
    } else if (action == QLatin1String("details")) {
        child<QLineEdit>(f, "Edit2")->setText(QStringLiteral("01 02 03 04 05"));
        // The SIREN and SIRET of the data set are kept as they are.
        ui.confirmAnswers.enqueue(true);
        ui.confirmAnswers.enqueue(true);
        child<QPushButton>(f, "Button1")->click();
    } else {
        std::fprintf(stderr, "unknown action %s\n", argv[1]);
        return 2;
    }
    const long calls = crashpoints::disarm();
    // The windows go before the report, as when the program ends.
    windows.reset();
    return finish(ui, calls);
}
