#pragma once

#include <QString>

class Memo;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
struct Client;

// The fields of a client that invoices must state, as a group of rows that
// the add and the modify groups of the clients tab each append to their form:
// country, SIREN, VAT number, delivery address and whether the client is a
// business.
// Control names end with `suffix` ("EditSirenClientAjout").
class ClientMentions {
public:
    ClientMentions(QFormLayout *form, QWidget *parent, const QString &suffix);

    void show(const Client &client);
    // Back to what a new client starts with: no texts, a business.
    void clear();
    // Copies the fields, trimmed, into the client's row.
    void readInto(Client &client) const;

    QComboBox *pays;
    QLineEdit *siren;
    QLineEdit *tva;
    Memo *livraison;
    QLineEdit *email;
    QCheckBox *professionnel;
};
