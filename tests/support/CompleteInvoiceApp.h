#pragma once

#include "AppFixture.h"
#include "output/PdfStore.h"

// A company, a professional client and documents, every mention filled: its
// invoices make valid electronic invoices. The PDFs come from the warm
// converter, as the program makes them.
class CompleteInvoiceApp {
public:
    CompleteInvoiceApp();

    // A document of that name, type and number, with one line.
    qint64 addDocument(const QString &nom, int est_devis, int numero);
    // Issues the invoice, as the user's yes to the question does.
    void issue(qint64 id);
    // Opens the company with that document chosen, forgetting what was shown.
    void openOn(const QString &nom);

    // Shows the Suivi with the document of that name chosen.
    void selectInFollowUp(const QString &nom);

    TForm2 &w() { return app.form2(); }
    QString pdf(qint64 id) const { return pdfPath(app.dir(), id); }

    AppFixture app;
    qint64 company = 0;
    qint64 client = 0;
};
