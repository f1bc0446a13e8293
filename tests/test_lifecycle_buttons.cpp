// The buttons of a document's life, clicked as a user would: each reaches
// its service and shows what it made or why not.
#include "AppFixture.h"

#include "WidgetByName.h"
#include "workspace/DocumentsTab.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Acme with a client, an invoice "Facture 1" numbered 1 of 100 € at 20 %,
// and a quote "Devis 7" of 1 000 €, on the editor tab.
struct Acme {
    AppFixture app;
    int company = 0;
    int invoice = 0;
    int quote = 0;

    // The flag installs the html2pdf converter in the fixture's folder before start; an empty
    // std::function means no setup and gives the conditional a common type with the lambda.
    explicit Acme(bool converter = false)
        : app(converter ? [](const QString &dir) { installConverter(dir); }
                        : std::function<void(const QString &)>())
    {
        company = app.addCompany(QStringLiteral("Acme"));
        // The documents below refer to client 1, this first client of the company.
        app.db().exec(QStringLiteral("INSERT INTO client (identifiant, nom, adresse, numero, entreprise) "
                                     "VALUES ('CL1', 'Client un', 'Rue', 1, :E)"),
            { company });
        // Prices are in cents: 10000 is 100,00 € and 100000 is 1 000,00 €; both documents start as
        // drafts.
        invoice = add(QStringLiteral("Facture 1"), false, 1, 10000);
        quote = add(QStringLiteral("Devis 7"), true, 7, 100000);
        // Last numbers in use: client 1, invoice 1, quote 7; the tests expect the next quote to be
        // 8 and the next invoice-series number to be 2.
        app.db().exec(QStringLiteral("INSERT INTO derniers_numeros (entreprise, dernier_client, "
                                     "derniere_facture, dernier_devis) VALUES (:E, 1, 1, 7)"),
            { company });
        app.open(QStringLiteral("Acme"));
        // Opens on the editor tab; the reset drops the messages recorded while opening, so each
        // test sees only its own.
        child<QTabWidget>(f(), "PageControl1")->setCurrentWidget(child<QWidget>(f(), "TabSheet6"));
        app.ui().reset();
    }

    TForm2 &f() { return app.form2(); }

    // Inserts a draft with one line of quantity 1 at the given price, and finds its id by name, so
    // names must differ within a test.
    int add(const QString &nom, bool quote, int numero, int price)
    {
        app.db().exec(
            QStringLiteral("INSERT INTO facture_devis (nom, est_devis, mode_tva, tva, numero, date_, "
                           "client, entreprise) VALUES (:N, :D, 'TVA', 1, :U, '2026-11-02', 1, :E)"),
            { nom, quote ? 1 : 0, numero, company });
        const int id = int(documentNamed(app.db(), nom));
        app.db().exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, description, quantite, "
                                     "prix_unitaire, ordre) VALUES (:F, 'Travaux', 1, :P, 1)"),
            { id, price });
        return id;
    }

    // Issues the document straight in the database, skipping the question and the PDF that the
    // issue button would bring.
    void issue(int id)
    {
        app.db().exec(QStringLiteral("UPDATE facture_devis SET emise = 1 WHERE id = :I"), { id });
    }

    // Every button acts on state.id_facture_devis, so it is set before the click.
    void click(int document, const char *button)
    {
        f().state.id_facture_devis = document;
        QTest::mouseClick(child<QPushButton>(f(), button), Qt::LeftButton);
    }

    // The column name is pasted into the SQL; only fixed names from these tests pass through here.
    int column(int id, const QString &name)
    {
        return app.db().scalarInt(
            QStringLiteral("SELECT %1 FROM facture_devis WHERE id = :I").arg(name), { id });
    }
};
} // namespace

class LifecycleButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void creditNoteButton();
    void depositInvoiceButton();
    void duplicateButton();
    void generatingADraftAsksToIssueIt();
    void anIssuedInvoiceKeepsItsPdf();
    void draftPreviewButton();
    void quoteStateChooser();
    void countersTabRefusesWhatNumbersForbid_data();
    void countersTabRefusesWhatNumbersForbid();
};

void LifecycleButtonsTest::creditNoteButton()
{
    Acme acme;
    // A draft is refused with one message, and documentNamed finds no credit note, giving 0.
    acme.click(acme.invoice, "creditNoteButton");
    QCOMPARE(acme.app.ui().messages,
        QStringList {
            QStringLiteral("Cette facture est un brouillon : elle se corrige ou se supprime, sans avoir.") });
    QCOMPARE(documentNamed(acme.app.db(), QStringLiteral("Avoir Facture 1")), 0);

    acme.issue(acme.invoice);
    acme.app.ui().reset();
    acme.click(acme.invoice, "creditNoteButton");
    // Once the invoice is issued, the same click makes "Avoir Facture 1" of type 1, pointing back
    // to the invoice through origine.
    const int note = int(documentNamed(acme.app.db(), QStringLiteral("Avoir Facture 1")));
    QVERIFY(note != 0);
    QCOMPARE(acme.column(note, QStringLiteral("type_document")), 1);
    QCOMPARE(acme.column(note, QStringLiteral("origine")), acme.invoice);
    QCOMPARE(acme.app.ui().messages.size(), 1);
    QVERIFY(acme.app.ui().messages.first().startsWith(QStringLiteral("Avoir créé !")));
    // The credit note is the document now edited.
    QCOMPARE(acme.f().state.id_facture_devis, qint64(note));
}

void LifecycleButtonsTest::depositInvoiceButton()
{
    Acme acme;
    // Answers are taken in order: "trente" is refused and the question is asked again, then "30 %"
    // is accepted.
    acme.app.ui().textAnswers.enqueue(QStringLiteral("trente"));
    acme.app.ui().textAnswers.enqueue(QStringLiteral("30 %"));
    acme.click(acme.quote, "depositInvoiceButton");
    QCOMPARE(acme.app.ui().messages,
        QStringList({ QStringLiteral("« trente » n'est ni un pourcentage (30 %) ni un montant (500,00)."),
            QStringLiteral("Facture d'acompte créée !") }));
    const int deposit = int(documentNamed(acme.app.db(), QStringLiteral("Acompte Devis 7")));
    QCOMPARE(acme.column(deposit, QStringLiteral("type_document")), 2);
    // 30 % of 1 000,00 € is 300,00 €, stored as 30000 cents on the deposit's single line.
    QCOMPARE(acme.app.db().scalarInt(
                 QStringLiteral("SELECT prix_unitaire FROM ligne_facture_devis WHERE facture_devis = :F"),
                 { deposit }),
        30000);
    // Deposits follow the invoices: after invoice 1 comes 2.
    QCOMPARE(acme.column(deposit, QStringLiteral("numero")), 2);
}

void LifecycleButtonsTest::duplicateButton()
{
    Acme acme;
    acme.click(acme.quote, "duplicateButton");
    const int copy = int(documentNamed(acme.app.db(), QStringLiteral("Devis 7 (copie)")));
    QVERIFY(copy != 0);
    QCOMPARE(acme.column(copy, QStringLiteral("est_devis")), 1);
    // The copy takes the quote counter's next number, 7 + 1 = 8, and stays a quote.
    QCOMPARE(acme.column(copy, QStringLiteral("numero")), 8);
    QCOMPARE(acme.app.ui().messages, QStringList { QStringLiteral("Document dupliqué !") });
}

void LifecycleButtonsTest::generatingADraftAsksToIssueIt()
{
    Acme acme;
    // The first confirmation asked is about missing mentions, the second is the issue question;
    // refusing the second must leave everything as before.
    acme.app.ui().confirmAnswers.enqueue(true); // the mentions missing
    acme.app.ui().confirmAnswers.enqueue(false); // not issued
    acme.click(acme.invoice, "Button18");
    QCOMPARE(acme.app.ui().questions.last(),
        QStringLiteral(
            "Émettre la facture n° 1 ? Une facture émise ne peut plus être modifiée ni supprimée ; une "
            "erreur se corrige par un avoir."));
    // Not issued, nothing opened, and no PDF written under the document's id.
    QCOMPARE(acme.column(acme.invoice, QStringLiteral("emise")), 0);
    QCOMPARE(acme.app.ui().opened, QStringList());
    QVERIFY(!QFile::exists(acme.app.dir() + QStringLiteral("PDF/%1.pdf").arg(acme.invoice)));
}

// "Définir le PDF" would put another file in the place of the issued one.
void LifecycleButtonsTest::anIssuedInvoiceKeepsItsPdf()
{
    Acme acme;
    acme.issue(acme.invoice);
    acme.click(acme.invoice, "Button16");
    // The issued invoice's PDF cannot be replaced: no file dialog opens, and the one message
    // points to a credit note.
    QCOMPARE(acme.app.ui().fileDialogs.size(), 0);
    QCOMPARE(acme.app.ui().messages.size(), 1);
    QVERIFY2(acme.app.ui().messages.first().contains(QStringLiteral("avoir")),
        qPrintable(acme.app.ui().messages.first()));
    QVERIFY(!QFile::exists(acme.app.dir() + QStringLiteral("PDF/%1.pdf").arg(acme.invoice)));
}

void LifecycleButtonsTest::draftPreviewButton()
{
    // The converter is installed so that the preview can really be rendered.
    Acme acme(true);
    acme.click(acme.invoice, "draftPreviewButton");
    QCOMPARE(acme.app.ui().errors, QStringList());
    const QString preview = acme.app.dir() + QStringLiteral("html2pdf/brouillon.pdf");
    QCOMPARE(acme.app.ui().opened, QStringList { preview });
    QFile pdf(preview);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The preview lands in html2pdf/brouillon.pdf, and its first five bytes are the PDF signature.
    QVERIFY(pdf.read(5) == "%PDF-");
    QFile page(acme.app.dir() + QStringLiteral("html2pdf/facture_devis.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The rendered page carries the draft marker.
    QVERIFY(page.readAll().contains("BROUILLON</div>"));
    // Never the document's PDF, and the invoice stays a draft.
    QVERIFY(!QFile::exists(acme.app.dir() + QStringLiteral("PDF/%1.pdf").arg(acme.invoice)));
    QCOMPARE(acme.column(acme.invoice, QStringLiteral("emise")), 0);

    acme.issue(acme.invoice);
    acme.app.ui().reset();
    // Once issued, the preview is refused with one message and opens nothing.
    acme.click(acme.invoice, "draftPreviewButton");
    QCOMPARE(acme.app.ui().opened, QStringList());
    QCOMPARE(acme.app.ui().messages.size(), 1);
}

void LifecycleButtonsTest::quoteStateChooser()
{
    Acme acme;
    child<QTabWidget>(acme.f(), "PageControl1")->setCurrentWidget(child<QWidget>(acme.f(), "TabSheet3"));
    auto *chooser = child<QComboBox>(acme.f(), "quoteStateChooser");
    auto *documents = child<DocumentsTab>(acme.f(), "TabSheet3");
    // The chooser is hidden for an invoice and shown for a quote; refresh takes the document id
    // directly.
    documents->refresh(false, acme.invoice);
    QVERIFY(!chooser->isVisibleTo(documents));
    documents->refresh(false, acme.quote);
    QVERIFY(chooser->isVisibleTo(documents));
    QCOMPARE(chooser->currentText(), QStringLiteral("En cours"));
    chooser->setFocus();
    // One step down from "En cours" is saved at once as etat_devis 1, with no message and no save
    // button.
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(acme.column(acme.quote, QStringLiteral("etat_devis")), 1);
    QCOMPARE(acme.app.ui().messages, QStringList());
}

void LifecycleButtonsTest::countersTabRefusesWhatNumbersForbid_data()
{
    QTest::addColumn<int>("lastInvoice");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");
    // A counter of 0 would fall below the issued invoice numbered 1.
    QTest::newRow("below the issued invoice")
        << 0 << QString()
        << QStringLiteral("Le compteur ne peut pas descendre sous la dernière facture émise (n° 1).");
    // A format without {N} or {NNNN} is refused even with a valid counter.
    QTest::newRow("a format without the number")
        << 1 << QStringLiteral("F-{AAAA}")
        << QStringLiteral(
               "Le format « F-{AAAA} » doit contenir le numéro : {N}, ou {NNNN} pour quatre chiffres au "
               "moins (0042).");
    QTest::newRow("accepted") << 1 << QStringLiteral("F-{AAAA}-{NNNN}")
                              << QStringLiteral("Les derniers numéros ont été enregistrés !");
}

void LifecycleButtonsTest::countersTabRefusesWhatNumbersForbid()
{
    QFETCH(int, lastInvoice);
    QFETCH(QString, format);
    QFETCH(QString, message);
    Acme acme;
    // Issued first, so the counter has an issued invoice to stay above.
    acme.issue(acme.invoice);
    child<QTabWidget>(acme.f(), "PageControl1")->setCurrentWidget(child<QWidget>(acme.f(), "TabSheet8"));
    child<QSpinBox>(acme.f(), "SpinEdit2")->setValue(lastInvoice);
    child<QLineEdit>(acme.f(), "invoiceFormatEdit")->setText(format);
    // Reset after filling the fields, so the first message is the one from Button2.
    acme.app.ui().reset();
    QTest::mouseClick(child<QPushButton>(acme.f(), "Button2"), Qt::LeftButton);
    QCOMPARE(acme.app.ui().messages.first(), message);
    // Only the accepted row saves the format; the refused rows leave format_facture empty.
    const bool saved = message.startsWith(QStringLiteral("Les derniers"));
    QCOMPARE(acme.app.db()
                 .scalar(QStringLiteral("SELECT format_facture FROM derniers_numeros WHERE entreprise = :E"),
                     { acme.company })
                 .toString(),
        saved ? format : QString());
}

QTEST_MAIN(LifecycleButtonsTest)
#include "test_lifecycle_buttons.moc"
