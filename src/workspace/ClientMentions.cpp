/*
 * Creates a client's mention fields, appends them as rows to a given form, and copies them between
 * the widgets and a Client. show and readInto work on the same six fields in opposite directions.
 * The country combo stores each country's code as item data, and both methods use that code. clear
 * sets the defaults, which the constructor also applies before adding the rows.
 */
#include "workspace/ClientMentions.h"

#include "domain/Countries.h"
#include "domain/Identifiers.h"
#include "main/Platform.h"
#include "main/gui/Controls.h"
#include "storage/Clients.h"
#include "storage/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Sets the object name to the base name followed by the suffix and returns the widget, so the
// constructor's initialiser list can use it.
template <typename W> W *withName(W *widget, const char *name, const QString &suffix)
{
    widget->setObjectName(QLatin1String(name) + suffix);
    return widget;
}
} // namespace

ClientMentions::ClientMentions(QFormLayout *form, QWidget *parent, const QString &suffix)
    : pays(withName(new QComboBox(parent), "ComboPaysClient", suffix))
    , siren(withName(new QLineEdit(parent), "EditSirenClient", suffix))
    , tva(withName(new QLineEdit(parent), "EditTvaClient", suffix))
    , livraison(withName(new Memo(parent), "MemoLivraison", suffix))
    , email(withName(new QLineEdit(parent), "EditEmailClient", suffix))
    , professionnel(withName(
          new QCheckBox(QStringLiteral("Client professionnel"), parent), "CheckBoxProfessionnel", suffix))
{
    // The caption is the country's name and the item data is its code, which show and readInto
    // use.
    for (const Country &country : countries)
        pays->addItem(QString::fromUtf8(country.name), QLatin1String(country.code));
    livraison->setMaximumHeight(70);
    livraison->setPlaceholderText(QStringLiteral("Si elle diffère de l'adresse du client"));
    // Sets the starting state: first country, empty texts, business box ticked.
    clear();
    form->addRow(QStringLiteral("Pays du client :"), pays);
    form->addRow(QStringLiteral("SIREN du client :"), siren);
    form->addRow(QStringLiteral("N° de TVA du client :"), tva);
    form->addRow(QStringLiteral("Adresse de livraison :"), livraison);
    form->addRow(QStringLiteral("E-mail du client :"), email);
    form->addRow(QString(), professionnel);
}

void ClientMentions::show(const Client &client)
{
    // No code is France; a code not listed (written by another program) is
    // shown as it is.
    const QString code = trimmed(client.pays).isEmpty() ? QStringLiteral("FR") : client.pays;
    // An unknown code is added with the code as both caption and data, so saving the client again
    // keeps it; the item then stays in the combo for later clients.
    if (pays->findData(code) < 0)
        pays->addItem(code, code);
    pays->setCurrentIndex(pays->findData(code));
    siren->setText(client.siren);
    tva->setText(client.tva_intracommunautaire);
    livraison->setText(client.adresse_livraison);
    email->setText(client.email);
    // Only the value 1 ticks the box; any other value shows the client as not a business.
    professionnel->setChecked(client.professionnel == 1);
}

void ClientMentions::clear()
{
    // Index 0 is the first entry of countries, whatever that entry is.
    pays->setCurrentIndex(0);
    siren->clear();
    tva->clear();
    livraison->setText(QString());
    email->clear();
    professionnel->setChecked(true);
}

void ClientMentions::readInto(Client &client) const
{
    // Stores the item data, the country code, never the caption.
    client.pays = pays->currentData().toString();
    client.siren = trimmed(siren->text());
    client.tva_intracommunautaire = trimmed(tva->text());
    client.adresse_livraison = trimmed(livraison->text());
    client.email = trimmed(email->text());
    client.professionnel = professionnel->isChecked() ? 1 : 0;
}
