#pragma once

#include "output/SecretStore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What a file dialog shows. The filter is written as "Description|*.ext".
struct FileDialogOptions {
    QString initialName;
    QString defaultSuffix;
    QString filter;
};

// A payment as the user enters it: the amount as typed, the means one of
// those offered.
struct PaymentEntry {
    QDate date;
    QString amount;
    QString means;
};

// A period of days, both ends included.
struct Period {
    QDate from;
    QDate to;
};

// A message to a client as the user reviews it before it goes: the
// address, subject and body are the user's to change; the attached file's
// name is only shown.
struct MailDraft {
    QString to;
    QString subject;
    QString body;
    QString attachmentName;
};

// Everything the program asks of the user or of the desktop goes through this
// interface: the application installs the Qt implementation, the tests a
// scripted one that answers in advance and records what was shown.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal box with a single OK button, centred on the screen.
    virtual void message(const QString &text) = 0;
    // The top-level error report: an error icon and the application's title.
    virtual void errorMessage(const QString &text) = 0;
    // A Yes/No question; true only for Yes.
    virtual bool confirm(const QString &question) = 0;
    enum class Answer { Yes, No, Cancel };
    // A question answered "Oui", "Non" or "Annuler"; closing the box cancels.
    virtual Answer askYesNoCancel(const QString &question) = 0;
    // A text-input box; no value when the user cancels.
    virtual std::optional<QString> askText(
        const QString &caption, const QString &prompt, const QString &defaultText)
        = 0;
    // File dialogs; the empty text when the user cancels.
    virtual QString openFileName(const FileDialogOptions &options) = 0;
    virtual QString saveFileName(const FileDialogOptions &options) = 0;
    virtual QString openPictureName(const QString &nameFilter) = 0;
    // The payment dialog, its fields filled from `proposal`, the means picked
    // among `means`; no value when the user cancels.
    virtual std::optional<PaymentEntry> askPayment(
        const QString &caption, const PaymentEntry &proposal, const QStringList &means)
        = 0;
    // Two dates; no value when the user cancels.
    virtual std::optional<Period> askPeriod(const QString &caption, const Period &proposal) = 0;
    // Opens a file with the desktop's program for its type.
    virtual bool openWithDesktop(const QString &path) = 0;
    // A modal busy indicator shown while a long task runs on the UI thread.
    virtual void beginBusy(const QString &text) = 0;
    virtual void endBusy() = 0;
    // Shows in the busy indicator how many of the task's files are done.
    virtual void busyProgress(int done, int total) = 0;
    // A list to pick one item from; the index picked, none when the user
    // cancels.
    virtual std::optional<int> chooseItem(
        const QString &caption, const QString &prompt, const QStringList &items)
        = 0;
    // The message about to be sent, to review; no value when the user
    // cancels.
    virtual std::optional<MailDraft> askMail(const QString &caption, const MailDraft &proposal) = 0;
    // A password typed hidden, for this use only; no value when the user
    // cancels.
    virtual std::optional<QString> askPassword(const QString &caption, const QString &prompt) = 0;
    // The desktop's store of secrets.
    virtual SecretStore &secretStore() = 0;
};

Platform &platform();
void setPlatform(std::unique_ptr<Platform> implementation);
