#include "workspace/TForm2.h"

#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <QTabWidget>

#include <exception>

namespace {
// What an invoice copies of each line of its quote.
struct LineCopy {
    QVariant reference, description, quantite, prix_unitaire, ordre;
};
} // namespace

void TForm2::Button14Click()
{
    Database &db = connection();
    const int id_devis = state.id_facture_devis;

    // The quote is read at once: no result set stays open over the dialog.
    QString mode_tva, date_, infos_complementaires;
    int numero = 0, tva = 0, client = 0, entreprise = 0;
    {
        ResultSet devis
            = db.select(QStringLiteral("SELECT * FROM facture_devis WHERE id = :I"), { id_devis });
        devis.next();
        mode_tva = devis.text(QStringLiteral("mode_tva"));
        date_ = devis.text(QStringLiteral("date_"));
        infos_complementaires = devis.text(QStringLiteral("infos_complementaires"));
        numero = devis.integer(QStringLiteral("numero"));
        tva = devis.integer(QStringLiteral("tva"));
        client = devis.integer(QStringLiteral("client"));
        entreprise = devis.integer(QStringLiteral("entreprise"));
    }

    QString nom;
    for (;;) {
        const std::optional<QString> answer = platform().askText(
            QStringLiteral("Nom de la facture"), QStringLiteral("Nom de la facture"), QString());
        // Cancelling the dialog gives up the conversion: nothing is written.
        if (!answer)
            return;
        nom = trimmed(*answer);
        const int count
            = db.scalarInt(QStringLiteral("select COUNT (*)  from facture_devis WHERE nom = :N"), { nom });
        if (count > 0) {
            platform().message(QStringLiteral("Une facture ou un devis de ce nom existe déjà !\r"
                                              "Veuillez choisir un autre nom !"));
        }
        if (nom.isEmpty())
            platform().message(QStringLiteral("Veuillez préciser un nom pour la facture !"));
        if (count == 0 && !nom.isEmpty())
            break;
    }

    // Lines are copied value for value, an empty column staying empty.
    QList<LineCopy> lignes;
    {
        ResultSet source = db.select(
            QStringLiteral("SELECT * FROM ligne_facture_devis WHERE facture_devis = :F"), { id_devis });
        while (source.next()) {
            lignes.append({ source.value(QStringLiteral("reference")),
                source.value(QStringLiteral("description")), source.value(QStringLiteral("quantite")),
                source.value(QStringLiteral("prix_unitaire")), source.value(QStringLiteral("ordre")) });
        }
    }

    // The invoice and its lines are written together, so that a failure never
    // leaves an invoice with only part of its lines.
    db.transaction();
    try {
        db.exec(QStringLiteral(
                    "INSERT INTO facture_devis (est_devis, mode_tva, date_, nom, infos_complementaires, "
                    "numero, tva, client, entreprise) VALUES (0, :B, :C, :D,:E, :F, :G, :H, :I)"),
            { mode_tva, date_, nom, infos_complementaires, numero, tva, client, entreprise });
        const int id_facture = db.scalarInt(QStringLiteral("SELECT last_insert_rowid() FROM facture_devis"));
        for (const LineCopy &ligne : std::as_const(lignes)) {
            db.exec(QStringLiteral("INSERT INTO ligne_facture_devis (facture_devis, reference, description, "
                                   "quantite, prix_unitaire, ordre) VALUES (:F, :R, :D, :Q, :P, :O)"),
                { id_facture, ligne.reference, ligne.description, ligne.quantite, ligne.prix_unitaire,
                    ligne.ordre });
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }

    rafraichitFactureDevis(true, ComboBox3->selectedText());
    PageControl1->setCurrentWidget(TabSheet6);
}
