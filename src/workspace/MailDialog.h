#pragma once

#include "main/Platform.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "Envoyer par e-mail": the message to a client before it goes, its
// address, subject and body open to change, the attached file named.
class MailDialog : public QDialog {
    Q_OBJECT
public:
    MailDialog(const QString &caption, const MailDraft &proposal, QWidget *parent);

    // The message as the user left it.
    MailDraft draft() const;

private:
    QLineEdit *m_toEdit, *m_subjectEdit;
    QPlainTextEdit *m_bodyEdit;
    QString m_attachmentName;
};
