#pragma once

#include <QString>

// What the workspace holds of the company opened, valid from one activation
// to the next.
struct WorkspaceState {
    qint64 id_entreprise = 0;
    QString nom_entreprise;
    QString adresse_entreprise;
    QString email_entreprise;
    QString telephone_entreprise;
    QString SIRET;
    QString SIREN;
    QString forme_entreprise;
    QString mode_tva_entreprise;
    bool tva_entreprise = false;
    QString logo;
    int dernier_numero_client = 0;
    int dernier_numero_facture = 0;
    int dernier_numero_devis = 0;
    qint64 id_facture_devis = 0;
    // Dots per inch of the screen the workspace is on, which the line rows
    // are laid out for.
    int resolution_ecran = 96;
    // Days from an invoice's date to its due date; 0: payment on receipt.
    int delai_paiement_entreprise = 30;
};
