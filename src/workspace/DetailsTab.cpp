/*
 * Shows and saves a company's details and invoice mentions, shows and replaces its logo, and hosts
 * the mail and platform settings groups. load fills the fields from a Company and has both
 * settings groups load again. Button1Click checks the fields, copies the details into the
 * workspace state, writes the company with updateCompanyDetails, then emits companiesChanged and
 * reloadRequested. Button19Click reads and checks a chosen picture, copies it into the logo folder
 * under the company id and records its name. showStoredLogo and affiche_logo display the stored
 * logo fitted into a 250-pixel square. m_state.logo names the stored file that showStoredLogo
 * reads, and it changes only after a chosen logo has been stored.
 */
#include "workspace/DetailsTab.h"

#include "domain/Identifiers.h"
#include "main/Platform.h"
#include "main/Session.h"
#include "main/gui/Controls.h"
#include "main/gui/Guard.h"
#include "output/DataSetLayout.h"
#include "output/DurableCopy.h"
#include "output/LogoFile.h"
#include "storage/Companies.h"
#include "storage/Errors.h"
#include "storage/Text.h"
#include "workspace/MailSettingsGroup.h"
#include "workspace/PlatformSettingsGroup.h"

#include <QByteArrayList>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The side of the square a logo is fitted into.
constexpr int logoBox = 250;

// numerator / denominator rounded to the nearest whole number, halves going to
// the even neighbour; computed exactly so that 62.5 is a true half.
int roundHalfEven(qint64 numerator, qint64 denominator)
{
    // Example: a logo 100 wide and 400 high gives 25000 / 400, quotient 62 and twice the rest 400.
    // That equals the divisor and 62 is even, so it stays 62. A logo 300 wide and 200 high gives
    // 50000 / 300, quotient 166 and twice the rest 400. That is above 300, so the result is 167.
    qint64 quotient = numerator / denominator;
    const qint64 twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

// The dialog offers every format the picture reader knows.
QString pictureFilter()
{
    QStringList patterns;
    // Each format name is lower-cased, so names differing only in case collapse into one pattern
    // at removeDuplicates.
    const QByteArrayList formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The extension of a file's own name, from its last dot, dot and letter case
// kept; a dot in a folder name does not count.
QString extensionOf(const QString &path)
{
    // Taking the file name first keeps folder dots out. "/a.b/logo" gives an empty extension,
    // "/a/logo.PNG" gives ".PNG", and a name whose only dot is its first character is all
    // extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

DetailsTab::DetailsTab(Session &session, WorkspaceState &state, QWidget *parent)
    : WorkspaceTab(session, state, "TabSheet1", parent)
{
    auto *layout = new QHBoxLayout(this);

    m_detailsGroup = named(new QGroupBox(QStringLiteral("Infos de l'entreprise"), this), "GroupBox1");
    auto *form = new QFormLayout(m_detailsGroup);
    // The lambda is generic, so each field comes back with its own type; its caption label is made
    // its buddy.
    auto row
        = [this, form](auto *field, const char *fieldName, const char *labelName, const QString &caption) {
              named(field, fieldName);
              auto *label = named(new QLabel(caption, m_detailsGroup), labelName);
              label->setBuddy(field);
              form->addRow(label, field);
              return field;
          };
    m_nameEdit = row(new QLineEdit(m_detailsGroup), "Edit1", "Label2", QStringLiteral("Nom de l'entreprise"));
    m_addressMemo
        = row(new Memo(m_detailsGroup), "Memo1", "Label3", QStringLiteral("Adresse de l'entreprise"));
    m_phoneEdit
        = row(new QLineEdit(m_detailsGroup), "Edit2", "Label4", QStringLiteral("Téléphone de l'entreprise"));
    m_emailEdit
        = row(new QLineEdit(m_detailsGroup), "Edit3", "Label5", QStringLiteral("E-mail de l'entreprise"));
    m_siretEdit = row(new QLineEdit(m_detailsGroup), "Edit4", "Label6", QStringLiteral("SIRET"));
    m_sirenEdit = row(new QLineEdit(m_detailsGroup), "Edit5", "Label7", QStringLiteral("SIREN"));
    m_legalFormEdit
        = row(new QLineEdit(m_detailsGroup), "Edit6", "Label8", QStringLiteral("Forme de l'entreprise"));
    m_vatModeEdit = row(new QLineEdit(m_detailsGroup), "Edit17", "Label36", QStringLiteral("Mode TVA"));
    m_vatCheck = named(new QCheckBox(QStringLiteral("TVA"), m_detailsGroup), "CheckBox3");
    form->addRow(QString(), m_vatCheck);
    m_saveButton = named(new QPushButton(QStringLiteral("Enregistrer"), m_detailsGroup), "Button1");
    form->addRow(QString(), m_saveButton);
    m_addressMemo->setMaximumHeight(100);

    m_logoGroup = named(new QGroupBox(QStringLiteral("Logo"), this), "GroupBox11");
    m_logoGroup->setMinimumSize(290, 330);
    // The logo label starts hidden and scales its pixmap; affiche_logo later sizes it and shows
    // it.
    m_logoImage = named(new QLabel(m_logoGroup), "Image1");
    m_logoImage->setGeometry(16, 24, 105, 105);
    m_logoImage->setScaledContents(true);
    m_logoImage->hide();
    m_browseLogoButton = named(new QPushButton(QStringLiteral("Parcourir ..."), m_logoGroup), "Button19");
    m_browseLogoButton->setGeometry(184, 290, 90, 25);
    // The refusal label takes plain text only, so a refusal reason is never read as markup.
    m_logoRefusalLabel = named(new QLabel(m_logoGroup), "LabelLogoRefuse");
    m_logoRefusalLabel->setTextFormat(Qt::PlainText);
    m_logoRefusalLabel->setWordWrap(true);
    m_logoRefusalLabel->setGeometry(16, 236, 258, 48);
    m_logoRefusalLabel->hide();

    m_mentionsGroup = named(new QGroupBox(QStringLiteral("Mentions des factures"), this), "GroupBoxMentions");
    auto *mentions = new QFormLayout(m_mentionsGroup);
    auto mention = [this, mentions](auto *field, const char *fieldName, const QString &caption) {
        named(field, fieldName);
        auto *label = new QLabel(caption, m_mentionsGroup);
        label->setBuddy(field);
        mentions->addRow(label, field);
        return field;
    };
    m_vatNumberEdit = mention(
        new QLineEdit(m_mentionsGroup), "EditTvaIntra", QStringLiteral("N° de TVA intracommunautaire"));
    m_registrationEdit = mention(
        new QLineEdit(m_mentionsGroup), "EditImmatriculation", QStringLiteral("Immatriculation (RCS ou RM)"));
    m_registrationEdit->setPlaceholderText(QStringLiteral("RCS Strasbourg 123 456 789"));
    m_ibanEdit = mention(new QLineEdit(m_mentionsGroup), "EditIban", QStringLiteral("IBAN"));
    m_bicEdit = mention(new QLineEdit(m_mentionsGroup), "EditBic", QStringLiteral("BIC"));
    m_paymentDelaySpin = mention(new QSpinBox(m_mentionsGroup), "SpinDelaiPaiement",
        QStringLiteral("Délai de paiement (jours, 0 = à réception)"));
    // The delay runs from 0 to 365 days, with 0 captioned as payment on receipt.
    m_paymentDelaySpin->setRange(0, 365);
    m_penaltiesEdit
        = mention(new QLineEdit(m_mentionsGroup), "EditPenalites", QStringLiteral("Pénalités de retard"));
    m_discountEdit = mention(new QLineEdit(m_mentionsGroup), "EditEscompte", QStringLiteral("Escompte"));
    m_penaltiesEdit->setMinimumWidth(320);
    // Tab order runs down the details group, reaching the save button after the legal form and
    // before the VAT mode and VAT check, then runs through the mentions.
    setTabChain({ m_nameEdit, m_addressMemo, m_phoneEdit, m_emailEdit, m_siretEdit, m_sirenEdit,
        m_legalFormEdit, m_saveButton, m_vatModeEdit, m_vatCheck, m_vatNumberEdit, m_registrationEdit,
        m_ibanEdit, m_bicEdit, m_paymentDelaySpin, m_penaltiesEdit, m_discountEdit });

    layout->addWidget(m_detailsGroup, 0, Qt::AlignTop);
    layout->addWidget(m_logoGroup, 0, Qt::AlignTop);
    layout->addWidget(m_mentionsGroup, 0, Qt::AlignTop);
    // What leaves the program, one group under the other.
    m_mailGroup = new MailSettingsGroup(session, state, this);
    m_platformGroup = new PlatformSettingsGroup(session, state, this);
    auto *sending = new QVBoxLayout;
    sending->addWidget(m_mailGroup);
    sending->addWidget(m_platformGroup);
    sending->addStretch(1);
    layout->addLayout(sending);
    layout->addStretch(1);

    onClick(m_saveButton, this, [this] { Button1Click(); });
    onClick(m_browseLogoButton, this, [this] { Button19Click(); });
}

void DetailsTab::Button1Click()
{
    const QString nom = trimmed(m_nameEdit->text());
    const QString email = trimmed(m_emailEdit->text());
    const QString adresse = trimmed(m_addressMemo->text());
    const QString telephone = trimmed(m_phoneEdit->text());
    const QString siret = trimmed(m_siretEdit->text());
    const QString siren = trimmed(m_sirenEdit->text());
    const QString forme = trimmed(m_legalFormEdit->text());
    const QString modeTva = trimmed(m_vatModeEdit->text());
    const int tva = m_vatCheck->isChecked() ? 1 : 0;
    const QString tvaIntra = trimmed(m_vatNumberEdit->text());
    const QString iban = trimmed(m_ibanEdit->text());
    const QString bic = trimmed(m_bicEdit->text());

    // Only these eight details are required; the mentions may stay empty. This refusal and the one
    // for a taken name emit reloadRequested, while the identifier refusals below do not.
    if (nom.isEmpty() || email.isEmpty() || adresse.isEmpty() || telephone.isEmpty() || siret.isEmpty()
        || siren.isEmpty() || forme.isEmpty() || modeTva.isEmpty()) {
        platform().message(QStringLiteral("Tous les champs sont obligatoires !"));
        emit reloadRequested();
        return;
    }
    // The workspace and the manager find a company by its name: a second row
    // with the same name would be taken for this one.
    if (companyNameTakenByOther(connection(), nom, m_state.id_entreprise)) {
        platform().message(QStringLiteral("Une entreprise du même nom éxiste déjà !"));
        emit reloadRequested();
        return;
    }
    // A wrong identifier is refused, what was typed staying in the fields to
    // be corrected; an exempt registration may have no SIREN or SIRET of the
    // usual form, which the user may confirm.
    for (const QString &problem : { vatNumberProblem(tvaIntra), ibanProblem(iban), bicProblem(bic) }) {
        if (!problem.isEmpty()) {
            platform().message(problem);
            return;
        }
    }
    // SIREN is checked before SIRET; declining either confirmation saves nothing.
    for (const QString &problem : { sirenProblem(siren), siretProblem(siret) }) {
        if (!problem.isEmpty()
            && !platform().confirm(problem + QStringLiteral("\r\nEnregistrer quand même ?")))
            return;
    }

    // The state takes the details before the row is written; the mentions are written to the row
    // only.
    m_state.nom_entreprise = nom;
    m_state.email_entreprise = email;
    m_state.adresse_entreprise = adresse;
    m_state.telephone_entreprise = telephone;
    m_state.SIRET = siret;
    m_state.SIREN = siren;
    m_state.forme_entreprise = forme;
    m_state.mode_tva_entreprise = modeTva;
    m_state.tva_entreprise = tva == 1;

    Company company;
    company.id = m_state.id_entreprise;
    company.nom = nom;
    company.mode_tva = modeTva;
    company.tva = tva;
    company.email = email;
    company.adresse = adresse;
    company.telephone = telephone;
    company.siret = siret;
    company.siren = siren;
    company.forme = forme;
    company.tva_intracommunautaire = tvaIntra;
    company.immatriculation = trimmed(m_registrationEdit->text());
    company.iban = iban;
    company.bic = bic;
    company.delai_paiement = m_paymentDelaySpin->value();
    company.penalites_retard = trimmed(m_penaltiesEdit->text());
    company.escompte = trimmed(m_discountEdit->text());
    updateCompanyDetails(connection(), company);
    // companiesChanged is emitted only after updateCompanyDetails has returned.
    emit session().companiesChanged();
    platform().message(QStringLiteral("Les informations de l'entreprise a été enregistrées !"));
    emit reloadRequested();
}

void DetailsTab::load(const Company &company)
{
    m_emailEdit->setText(company.email);
    m_nameEdit->setText(company.nom);
    m_addressMemo->setText(company.adresse);
    m_phoneEdit->setText(company.telephone);
    m_siretEdit->setText(company.siret);
    m_sirenEdit->setText(company.siren);
    m_legalFormEdit->setText(company.forme);
    m_vatModeEdit->setText(company.mode_tva);
    m_vatCheck->setChecked(company.tva == 1);
    // The logo is not touched here; it is shown through showStoredLogo and affiche_logo.
    afficheMentionsEntreprise(company);
    m_mailGroup->load();
    m_platformGroup->load();
}

void DetailsTab::clearLogo()
{
    m_logoImage->clear();
    m_logoImage->hide();
}

void DetailsTab::afficheMentionsEntreprise(const Company &company)
{
    m_vatNumberEdit->setText(company.tva_intracommunautaire);
    m_registrationEdit->setText(company.immatriculation);
    m_ibanEdit->setText(company.iban);
    m_bicEdit->setText(company.bic);
    m_paymentDelaySpin->setValue(company.delai_paiement);
    // A company from before these texts existed has none: the usual ones are
    // offered, and kept once the details are saved.
    m_penaltiesEdit->setText(
        company.penalites_retard.isEmpty() ? defaultPenaltyText() : company.penalites_retard);
    m_discountEdit->setText(company.escompte.isEmpty() ? defaultDiscountText() : company.escompte);
}

void DetailsTab::Button19Click()
{
    // The dialog's filter lists every extension the image reader supports, so anything chosen
    // through it has a readable format name.
    const QString chosen = platform().openPictureName(pictureFilter());
    if (chosen.isEmpty())
        return;

    QString readError;
    // affiche_logo already shows the chosen picture when it reads it; if it cannot, the image
    // stays hidden and the reader's message is thrown.
    if (!affiche_logo(chosen, &readError))
        throw KorvaneError(readError);
    // Read, but not a picture that the logo rule lets the workspace show
    // and the page print.
    if (const QString refusal = pictureRefusal(chosen); !refusal.isEmpty()) {
        // The refused picture was already shown by affiche_logo, so the stored logo is shown again
        // before the refusal is thrown.
        showStoredLogo();
        throw KorvaneError(QStringLiteral("Ce logo ne peut pas être utilisé : %1.").arg(refusal));
    }

    const QString logosFolder = session().dir() + logoFolder;
    // The file is named after the company id with the chosen extension: company 7 choosing
    // logo.PNG stores 7.PNG.
    const QString name = QString::number(m_state.id_entreprise) + extensionOf(chosen);
    const QString target = logosFolder + QLatin1Char('/') + name;
    // Checked before copying, so the catch below removes only a file that this call created, never
    // one that was already there.
    const bool newFile = !QFileInfo::exists(target);
    try {
        // Re-choosing the stored file itself: copying it onto itself would
        // only risk destroying it.
        if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
            copyReplacing(chosen, target, [&target](const QString &why) {
                return FileError(QStringLiteral("Impossible de copier le logo vers %1 : %2")
                                     .arg(QDir::toNativeSeparators(target), why));
            });
        }
        // The database names the file only after the copy has succeeded or was skipped as the same
        // file.
        setCompanyLogo(connection(), m_state.id_entreprise, name);
    } catch (const KorvaneError &) {
        // A picture that the database does not name is not kept.
        if (newFile)
            QFile::remove(target);
        // Keep showing the logo that stays stored.
        showStoredLogo();
        // Rethrown after cleanup; m_state.logo still holds the old name.
        throw;
    }
    // Only now does the state take the new name; the picture shown is the one affiche_logo read
    // above.
    m_state.logo = name;
    m_logoRefusalLabel->hide();
}

void DetailsTab::showStoredLogo()
{
    // An earlier refusal is hidden first; with no stored logo there is nothing to refuse.
    m_logoRefusalLabel->hide();
    const QString refusal
        = m_state.logo.isEmpty() ? QString() : logoRefusal(session().dir() + logoFolder, m_state.logo);
    // A refused stored logo is not shown at all: the image is hidden and the reason takes its
    // place.
    if (!refusal.isEmpty()) {
        m_logoImage->hide();
        m_logoRefusalLabel->setText(QStringLiteral("Logo non affiché ni imprimé : %1.").arg(refusal));
        m_logoRefusalLabel->show();
        return;
    }
    try {
        // No stored logo, or one that cannot be read, leaves the image hidden.
        if (m_state.logo.isEmpty()
            || !affiche_logo(session().dir() + logoFolder + QLatin1Char('/') + m_state.logo))
            m_logoImage->hide();
    } catch (...) {
        // A logo that cannot be read leaves the logo area empty, unreported.
        m_logoImage->hide();
    }
}

bool DetailsTab::affiche_logo(const QString &path, QString *error)
{
    // Hidden first, so a failed read leaves no earlier logo visible.
    m_logoImage->hide();
    m_logoImage->setScaledContents(false);

    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }

    const qint64 largeur = picture.width();
    const qint64 hauteur = picture.height();
    QSize box;
    // The longer side becomes 250 and the other keeps the ratio. 100 by 400 gives 62 by 250, 300
    // by 200 gives 250 by 167, and a square gives 250 by 250.
    if (largeur < hauteur)
        box = QSize(roundHalfEven(largeur * logoBox, hauteur), logoBox);
    else
        box = QSize(logoBox, roundHalfEven(hauteur * logoBox, largeur));

    m_logoImage->setPixmap(QPixmap::fromImage(picture));
    m_logoImage->setScaledContents(true);
    m_logoImage->resize(box); // the top left corner stays where it is
    m_logoImage->show();
    return true;
}
