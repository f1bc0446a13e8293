#include "storage/PlatformTables.h"

#include "storage/Database.h"

void createPlatformTables(Database &db)
{
    db.exec(QStringLiteral(
        "CREATE TABLE plateforme (entreprise INTEGER PRIMARY KEY, adresse_api TEXT, "
        "adresse_jeton TEXT, identifiant_client TEXT, curseur_statuts TEXT, derniere_lecture TEXT)"));
    // The file sent is kept in the row itself: what was issued is what goes
    // out, even if the PDF on disk is rewritten while the row waits.
    db.exec(QStringLiteral(
        "CREATE TABLE transmission (id INTEGER PRIMARY KEY AUTOINCREMENT, entreprise INTEGER, facture_devis "
        "INTEGER, "
        "genre TEXT, suivi TEXT UNIQUE, nom_fichier TEXT, type_fichier TEXT, syntaxe TEXT, profil TEXT, "
        "contenu BLOB, sha256 TEXT, etat TEXT, essais INTEGER DEFAULT 0, prochain_essai TEXT, message TEXT, "
        "flux TEXT, accuse TEXT, cree_le TEXT, transmis_le TEXT)"));
    db.exec(
        QStringLiteral("CREATE INDEX transmission_etat ON transmission (entreprise, etat, prochain_essai)"));
    db.exec(QStringLiteral("CREATE INDEX transmission_document ON transmission (facture_devis, id)"));
    // flux is unique: a status read twice (a page seen again) is kept once.
    db.exec(QStringLiteral(
        "CREATE TABLE statut_document (id INTEGER PRIMARY KEY AUTOINCREMENT, facture_devis INTEGER, "
        "flux TEXT UNIQUE, code INTEGER, date_ TEXT, motif_code TEXT, motif TEXT, texte TEXT)"));
    db.exec(
        QStringLiteral("CREATE INDEX statut_document_document ON statut_document (facture_devis, date_)"));
}
