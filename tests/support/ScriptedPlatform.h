#pragma once

#include "main/Platform.h"

#include <QHash>
#include <QQueue>
#include <QStringList>

#include <type_traits>

// A secret store held in memory; one that does not answer when told so.
class MemorySecretStore : public SecretStore {
public:
    SecretAnswer read(const QString &key) override;
    QString write(const QString &key, const QString &secret) override;
    QString remove(const QString &key) override;

    QHash<QString, QString> secrets;
    // Why no store answers; empty while one does.
    QString unavailable;
};

// Answers the program's questions from answers given in advance, and records
// every box shown and every file opened. A question without a scripted answer
// is recorded in `unanswered` and answered No / Cancel.
class ScriptedPlatform : public Platform {
public:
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
    SecretStore &secretStore() override { return secrets; }

    // Answers, used in order.
    QQueue<bool> confirmAnswers;
    QQueue<Answer> yesNoCancelAnswers;
    QQueue<std::optional<QString>> textAnswers;
    // File names for the file dialogs; the empty text cancels.
    QQueue<QString> fileAnswers;
    // Indexes for the lists to pick from; none cancels.
    QQueue<std::optional<int>> choiceAnswers;
    // Answers of the payment and period dialogs; no value cancels.
    QQueue<std::optional<PaymentEntry>> paymentAnswers;
    QQueue<std::optional<Period>> periodAnswers;
    // The messages as the user sends them; no value cancels.
    QQueue<std::optional<MailDraft>> mailAnswers;
    QQueue<std::optional<QString>> passwordAnswers;
    MemorySecretStore secrets;
    // Whether the desktop has a program to open files with.
    bool desktopOpens = true;

    // What was shown.
    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList textPrompts;
    // The text each text-input box started with.
    QStringList textDefaults;
    // What the payment and period dialogs proposed.
    QList<PaymentEntry> paymentProposals;
    QList<Period> periodProposals;
    // What the mail dialog proposed, and what each password box said.
    QList<MailDraft> mailProposals;
    QStringList passwordPrompts;
    QList<FileDialogOptions> fileDialogs;
    QStringList opened;
    QStringList busyTexts;
    // Every count of files shown, as "done/total".
    QStringList busyCounts;
    // The items of every list offered.
    QList<QStringList> choices;
    QStringList unanswered;
    int busyDepth = 0;

    // Forgets everything shown and every answer left.
    void reset();

private:
    // The next of `answers`; with none left the dialog is taken as cancelled
    // and `asked` is noted in `unanswered`.
    template <typename T>
    T nextAnswer(QQueue<T> &answers, const QString &asked, const std::type_identity_t<T> &cancelled);
};

// Installs a fresh scripted platform and returns it.
ScriptedPlatform &installScriptedPlatform();
