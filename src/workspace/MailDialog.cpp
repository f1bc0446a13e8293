/*
 * Shows a proposed e-mail in editable fields and hands back what the user left there. The
 * constructor fills the recipient, subject and body from the proposal and shows the attachment
 * name as a read-only label. draft() reads the three fields back and takes the attachment name
 * from the proposal, since the user cannot change it.
 */
#include "workspace/MailDialog.h"

#include "main/gui/Controls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

MailDialog::MailDialog(const QString &caption, const MailDraft &proposal, QWidget *parent)
    : QDialog(parent)
    , m_attachmentName(proposal.attachmentName)
{
    setObjectName(QStringLiteral("MailDialog"));
    setPlainWindowTitle(this, caption);
    auto *form = new QFormLayout;
    m_toEdit = named(new QLineEdit(proposal.to, this), "EditMailA");
    form->addRow(QStringLiteral("À :"), m_toEdit);
    m_subjectEdit = named(new QLineEdit(proposal.subject, this), "EditMailObjet");
    m_subjectEdit->setMinimumWidth(420);
    form->addRow(QStringLiteral("Objet :"), m_subjectEdit);
    m_bodyEdit = named(new QPlainTextEdit(proposal.body, this), "MemoMailCorps");
    m_bodyEdit->setMinimumHeight(200);
    form->addRow(QStringLiteral("Message :"), m_bodyEdit);
    auto *attachment = named(new QLabel(proposal.attachmentName, this), "LabelMailPieceJointe");
    // Plain text, so a file name holding markup characters is shown exactly as it is.
    attachment->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Pièce jointe :"), attachment);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Envoyer accepts the dialog and Annuler rejects it; the result tells whether the message
    // should go.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Envoyer"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

MailDraft MailDialog::draft() const
{
    // Only the address is trimmed; the subject and body come back exactly as typed, blank lines
    // and spaces included.
    return { m_toEdit->text().trimmed(), m_subjectEdit->text(), m_bodyEdit->toPlainText(), m_attachmentName };
}
