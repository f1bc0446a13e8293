/*
 * Fills the mention structs by looking up each control under its base name followed by the group,
 * so "EditSirenClient" with "Ajout" finds "EditSirenClientAjout". Every lookup goes through child,
 * so a control missing from the window stops the run.
 */
#include "WidgetByName.h"

#include "main/gui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {
template <typename T> T *field(const QObject &window, const char *name, const QString &group)
{
    // The QByteArray built here lives until the end of the full expression, so the pointer from
    // constData stays valid through the call to child.
    return child<T>(window, (QLatin1String(name) + group).toUtf8().constData());
}
} // namespace

ClientMentionFields clientMentions(const QObject &window, const QString &group)
{
    return { field<QLineEdit>(window, "EditSirenClient", group),
        field<QLineEdit>(window, "EditTvaClient", group), field<Memo>(window, "MemoLivraison", group),
        field<QLineEdit>(window, "EditEmailClient", group),
        field<QCheckBox>(window, "CheckBoxProfessionnel", group) };
}

DocumentMentionFields documentMentions(const QObject &window, const QString &group)
{
    return { field<QCheckBox>(window, "CheckBoxEcheance", group),
        field<QDateEdit>(window, "DateEcheance", group), field<QCheckBox>(window, "CheckBoxLivraison", group),
        field<QDateEdit>(window, "DateLivraison", group), field<QComboBox>(window, "ComboBoxNature", group),
        field<QCheckBox>(window, "CheckBoxDebits", group) };
}
