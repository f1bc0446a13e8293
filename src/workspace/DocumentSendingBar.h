#pragma once

#include <QWidget>

#include <functional>

class DocumentMailer;
class PlatformLink;
class QPushButton;
class Session;
class WarmConverter;
struct WorkspaceState;

// The Suivi's buttons that take a document out of the program: "Envoyer
// par e-mail" to its client, "Transmettre à la plateforme", and "Mettre à
// jour les statuts" the platform reported.
class DocumentSendingBar : public QWidget {
    Q_OBJECT
public:
    DocumentSendingBar(Session &session, const WorkspaceState &state, QWidget *parent);

    // The id of the document chosen in the table; 0 for none.
    std::function<qint64()> chosenDocument;

    void setWarmConverter(WarmConverter *warm);
    // The Suivi is shown: the statuses are read again when the last reading
    // is more than an hour old, without holding the window.
    void shown();

signals:
    // A sending or a status changed what the Suivi shows.
    void documentsChanged();

private:
    // The chosen document's id; 0, the user told, when none is.
    qint64 chosen();

    DocumentMailer *m_mailer;
    PlatformLink *m_link;
    QPushButton *m_mailButton, *m_transmitButton, *m_statusButton;
};
