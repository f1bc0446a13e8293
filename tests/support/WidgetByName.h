#pragma once

#include <QByteArray>
#include <QObject>

// A control of a window found by its objectName, as a scenario driven by a
// user finds it: the tests know the window's controls by name only, never by
// the classes that build them. A name the window lacks stops the run, since
// every later step would act on nothing.
template <typename T> T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("No control named %s of the expected kind in %s", name, qPrintable(window.objectName()));
    return found;
}

class Memo;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// The mention fields of a group of clients ("Ajout" or "Modif"), found by
// their names.
struct ClientMentionFields {
    QLineEdit *siren, *tva;
    Memo *livraison;
    QLineEdit *email;
    QCheckBox *professionnel;
};
ClientMentionFields clientMentions(const QObject &window, const QString &group);

// The mention fields of a group of documents ("Ajout" or "Modif").
struct DocumentMentionFields {
    QCheckBox *echeance;
    QDateEdit *dateEcheance;
    QCheckBox *livraison;
    QDateEdit *dateLivraison;
    QComboBox *nature;
    QCheckBox *debits;
};
DocumentMentionFields documentMentions(const QObject &window, const QString &group);
