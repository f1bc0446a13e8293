#pragma once

#include "main/Platform.h"
#include "output/KeychainSecretStore.h"

#include <QPointer>

class QProgressDialog;

// The real dialogs: Qt message boxes, input dialogs and file dialogs, and the
// desktop's program for opening files.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    void message(const QString &text) override;
    void errorMessage(const QString &text) override;
    bool confirm(const QString &question) override;
    Answer askYesNoCancel(const QString &question) override;
    std::optional<QString> askText(
        const QString &caption, const QString &prompt, const QString &defaultText) override;
    QString openFileName(const FileDialogOptions &options) override;
    QString saveFileName(const FileDialogOptions &options) override;
    QString openPictureName(const QString &nameFilter) override;
    std::optional<PaymentEntry> askPayment(
        const QString &caption, const PaymentEntry &proposal, const QStringList &means) override;
    std::optional<Period> askPeriod(const QString &caption, const Period &proposal) override;
    bool openWithDesktop(const QString &path) override;
    void beginBusy(const QString &text) override;
    void endBusy() override;
    void busyProgress(int done, int total) override;
    std::optional<int> chooseItem(
        const QString &caption, const QString &prompt, const QStringList &items) override;
    std::optional<MailDraft> askMail(const QString &caption, const MailDraft &proposal) override;
    std::optional<QString> askPassword(const QString &caption, const QString &prompt) override;
    SecretStore &secretStore() override { return m_secrets; }

private:
    KeychainSecretStore m_secrets;
    QPointer<QProgressDialog> m_busy;
    QString m_busyText; // the busy text without its count of files
};

// "Archive ZIP|*.zip" written as Qt writes a name filter: "Archive ZIP (*.zip)".
QString qtNameFilter(const QString &filter);
