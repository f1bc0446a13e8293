#include "workspace/TForm2.h"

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

namespace {

// The side of the square a logo is fitted into.
constexpr int logoBox = 250;

// numerator / denominator rounded to the nearest whole number, halves going to
// the even neighbour; computed exactly so that 62.5 is a true half.
int roundHalfEven(qint64 numerator, qint64 denominator)
{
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
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

void TForm2::buildDetailsTab()
{
    auto *layout = new QHBoxLayout(TabSheet1);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Infos de l'entreprise"), TabSheet1), "GroupBox1");
    auto *form = new QFormLayout(GroupBox1);
    auto row = [this, form](auto *field, const char *fieldName, QLabel *&label, const char *labelName,
                   const QString &caption) {
        named(field, fieldName);
        label = named(new QLabel(caption, GroupBox1), labelName);
        label->setBuddy(field);
        form->addRow(label, field);
        return field;
    };
    Edit1 = row(new QLineEdit(GroupBox1), "Edit1", Label2, "Label2", QStringLiteral("Nom de l'entreprise"));
    Memo1 = row(new Memo(GroupBox1), "Memo1", Label3, "Label3", QStringLiteral("Adresse de l'entreprise"));
    Edit2 = row(
        new QLineEdit(GroupBox1), "Edit2", Label4, "Label4", QStringLiteral("Téléphone de l'entreprise"));
    Edit3
        = row(new QLineEdit(GroupBox1), "Edit3", Label5, "Label5", QStringLiteral("E-mail de l'entreprise"));
    Edit4 = row(new QLineEdit(GroupBox1), "Edit4", Label6, "Label6", QStringLiteral("SIRET"));
    Edit5 = row(new QLineEdit(GroupBox1), "Edit5", Label7, "Label7", QStringLiteral("SIREN"));
    Edit6 = row(new QLineEdit(GroupBox1), "Edit6", Label8, "Label8", QStringLiteral("Forme de l'entreprise"));
    Edit17 = row(new QLineEdit(GroupBox1), "Edit17", Label36, "Label36", QStringLiteral("Mode TVA"));
    CheckBox3 = named(new QCheckBox(QStringLiteral("TVA"), GroupBox1), "CheckBox3");
    form->addRow(QString(), CheckBox3);
    Button1 = named(new QPushButton(QStringLiteral("Enregistrer"), GroupBox1), "Button1");
    form->addRow(QString(), Button1);
    Memo1->setMaximumHeight(100);

    GroupBox11 = named(new QGroupBox(QStringLiteral("Logo"), TabSheet1), "GroupBox11");
    GroupBox11->setMinimumSize(290, 330);
    Image1 = named(new QLabel(GroupBox11), "Image1");
    Image1->setGeometry(16, 24, 105, 105);
    Image1->setScaledContents(true);
    Image1->hide();
    Button19 = named(new QPushButton(QStringLiteral("Parcourir ..."), GroupBox11), "Button19");
    Button19->setGeometry(184, 290, 90, 25);
    LabelLogoRefuse = named(new QLabel(GroupBox11), "LabelLogoRefuse");
    LabelLogoRefuse->setTextFormat(Qt::PlainText);
    LabelLogoRefuse->setWordWrap(true);
    LabelLogoRefuse->setGeometry(16, 236, 258, 48);
    LabelLogoRefuse->hide();

    GroupBoxMentions
        = named(new QGroupBox(QStringLiteral("Mentions des factures"), TabSheet1), "GroupBoxMentions");
    auto *mentions = new QFormLayout(GroupBoxMentions);
    auto mention = [this, mentions](auto *field, const char *fieldName, const QString &caption) {
        named(field, fieldName);
        auto *label = new QLabel(caption, GroupBoxMentions);
        label->setBuddy(field);
        mentions->addRow(label, field);
        return field;
    };
    EditTvaIntra = mention(
        new QLineEdit(GroupBoxMentions), "EditTvaIntra", QStringLiteral("N° de TVA intracommunautaire"));
    EditImmatriculation = mention(new QLineEdit(GroupBoxMentions), "EditImmatriculation",
        QStringLiteral("Immatriculation (RCS ou RM)"));
    EditImmatriculation->setPlaceholderText(QStringLiteral("RCS Strasbourg 123 456 789"));
    EditIban = mention(new QLineEdit(GroupBoxMentions), "EditIban", QStringLiteral("IBAN"));
    EditBic = mention(new QLineEdit(GroupBoxMentions), "EditBic", QStringLiteral("BIC"));
    SpinDelaiPaiement = mention(new QSpinBox(GroupBoxMentions), "SpinDelaiPaiement",
        QStringLiteral("Délai de paiement (jours, 0 = à réception)"));
    SpinDelaiPaiement->setRange(0, 365);
    EditPenalites
        = mention(new QLineEdit(GroupBoxMentions), "EditPenalites", QStringLiteral("Pénalités de retard"));
    EditEscompte = mention(new QLineEdit(GroupBoxMentions), "EditEscompte", QStringLiteral("Escompte"));
    EditPenalites->setMinimumWidth(320);
    setTabChain({ Edit1, Memo1, Edit2, Edit3, Edit4, Edit5, Edit6, Button1, Edit17, CheckBox3, EditTvaIntra,
        EditImmatriculation, EditIban, EditBic, SpinDelaiPaiement, EditPenalites, EditEscompte });

    layout->addWidget(GroupBox1, 0, Qt::AlignTop);
    layout->addWidget(GroupBox11, 0, Qt::AlignTop);
    layout->addWidget(GroupBoxMentions, 0, Qt::AlignTop);
    layout->addStretch(1);

    onClick(Button1, this, [this] { Button1Click(); });
    onClick(Button19, this, [this] { Button19Click(); });
}

void TForm2::Button1Click()
{
    const QString nom = trimmed(Edit1->text());
    const QString email = trimmed(Edit3->text());
    const QString adresse = trimmed(Memo1->text());
    const QString telephone = trimmed(Edit2->text());
    const QString siret = trimmed(Edit4->text());
    const QString siren = trimmed(Edit5->text());
    const QString forme = trimmed(Edit6->text());
    const QString modeTva = trimmed(Edit17->text());
    const int tva = CheckBox3->isChecked() ? 1 : 0;
    const QString tvaIntra = trimmed(EditTvaIntra->text());
    const QString iban = trimmed(EditIban->text());
    const QString bic = trimmed(EditBic->text());

    if (nom.isEmpty() || email.isEmpty() || adresse.isEmpty() || telephone.isEmpty() || siret.isEmpty()
        || siren.isEmpty() || forme.isEmpty() || modeTva.isEmpty()) {
        platform().message(QStringLiteral("Tous les champs sont obligatoires !"));
        FormActivate();
        return;
    }
    // The workspace and the manager find a company by its name: a second row
    // with the same name would be taken for this one.
    if (companyNameTakenByOther(connection(), nom, state.id_entreprise)) {
        platform().message(QStringLiteral("Une entreprise du même nom éxiste déjà !"));
        FormActivate();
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
    for (const QString &problem : { sirenProblem(siren), siretProblem(siret) }) {
        if (!problem.isEmpty()
            && !platform().confirm(problem + QStringLiteral("\r\nEnregistrer quand même ?")))
            return;
    }

    state.nom_entreprise = nom;
    state.email_entreprise = email;
    state.adresse_entreprise = adresse;
    state.telephone_entreprise = telephone;
    state.SIRET = siret;
    state.SIREN = siren;
    state.forme_entreprise = forme;
    state.mode_tva_entreprise = modeTva;
    state.tva_entreprise = tva == 1;

    Company company;
    company.id = state.id_entreprise;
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
    company.immatriculation = trimmed(EditImmatriculation->text());
    company.iban = iban;
    company.bic = bic;
    company.delai_paiement = SpinDelaiPaiement->value();
    company.penalites_retard = trimmed(EditPenalites->text());
    company.escompte = trimmed(EditEscompte->text());
    updateCompanyDetails(connection(), company);
    emit session().companiesChanged();
    platform().message(QStringLiteral("Les informations de l'entreprise a été enregistrées !"));
    FormActivate();
}

void TForm2::afficheMentionsEntreprise(const Company &company)
{
    EditTvaIntra->setText(company.tva_intracommunautaire);
    EditImmatriculation->setText(company.immatriculation);
    EditIban->setText(company.iban);
    EditBic->setText(company.bic);
    SpinDelaiPaiement->setValue(company.delai_paiement);
    // A company from before these texts existed has none: the usual ones are
    // offered, and kept once the details are saved.
    EditPenalites->setText(
        company.penalites_retard.isEmpty() ? defaultPenaltyText() : company.penalites_retard);
    EditEscompte->setText(company.escompte.isEmpty() ? defaultDiscountText() : company.escompte);
}

void TForm2::Button19Click()
{
    const QString chosen = platform().openPictureName(pictureFilter());
    if (chosen.isEmpty())
        return;

    QString readError;
    if (!affiche_logo(chosen, &readError))
        throw KorvaneError(readError);
    // Read, but not a picture that the logo rule lets the workspace show
    // and the page print.
    if (const QString refusal = pictureRefusal(chosen); !refusal.isEmpty()) {
        showStoredLogo();
        throw KorvaneError(QStringLiteral("Ce logo ne peut pas être utilisé : %1.").arg(refusal));
    }

    const QString logosFolder = session().dir() + logoFolder;
    const QString name = QString::number(state.id_entreprise) + extensionOf(chosen);
    const QString target = logosFolder + QLatin1Char('/') + name;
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
        setCompanyLogo(connection(), state.id_entreprise, name);
    } catch (const KorvaneError &) {
        // A picture that the database does not name is not kept.
        if (newFile)
            QFile::remove(target);
        // Keep showing the logo that stays stored.
        showStoredLogo();
        throw;
    }
    state.logo = name;
    LabelLogoRefuse->hide();
}

void TForm2::showStoredLogo()
{
    LabelLogoRefuse->hide();
    const QString refusal
        = state.logo.isEmpty() ? QString() : logoRefusal(session().dir() + logoFolder, state.logo);
    if (!refusal.isEmpty()) {
        Image1->hide();
        LabelLogoRefuse->setText(QStringLiteral("Logo non affiché ni imprimé : %1.").arg(refusal));
        LabelLogoRefuse->show();
        return;
    }
    try {
        if (state.logo.isEmpty()
            || !affiche_logo(session().dir() + logoFolder + QLatin1Char('/') + state.logo))
            Image1->hide();
    } catch (...) {
        // A logo that cannot be read leaves the logo area empty, unreported.
        Image1->hide();
    }
}

bool TForm2::affiche_logo(const QString &path, QString *error)
{
    Image1->hide();
    Image1->setScaledContents(false);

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
    if (largeur < hauteur)
        box = QSize(roundHalfEven(largeur * logoBox, hauteur), logoBox);
    else
        box = QSize(logoBox, roundHalfEven(hauteur * logoBox, largeur));

    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setScaledContents(true);
    Image1->resize(box); // the top left corner stays where it is
    Image1->show();
    return true;
}
