/*
 * Answers each Platform dialog from its own queue of scripted answers and records what the program
 * showed or proposed in list fields, so a test can check both. nextAnswer is the shared path for
 * dialogs: it takes the front of a queue or, when the queue is empty, notes the question in
 * unanswered and returns that dialog's cancel value. MemorySecretStore keeps secrets in a hash
 * unless its unavailable text is set. reset replaces the whole object with a default one, and
 * installScriptedPlatform hands a fresh one to setPlatform and returns a reference to it.
 */
#include "ScriptedPlatform.h"

// type_identity_t keeps `cancelled` out of template deduction, so T comes from the queue alone and
// a literal such as false or std::nullopt converts to it; without it, nextAnswer(textAnswers,
// prompt, std::nullopt) would not deduce.
template <typename T>
T ScriptedPlatform::nextAnswer(
    QQueue<T> &answers, const QString &asked, const std::type_identity_t<T> &cancelled)
{
    // An empty queue reads as the user cancelling, so a test that scripts too few answers still
    // runs and can check unanswered afterwards.
    if (answers.isEmpty()) {
        unanswered.append(asked);
        return cancelled;
    }
    return answers.dequeue();
}

void ScriptedPlatform::message(const QString &text)
{
    messages.append(text);
}

void ScriptedPlatform::errorMessage(const QString &text)
{
    errors.append(text);
}

bool ScriptedPlatform::confirm(const QString &question)
{
    questions.append(question);
    return nextAnswer(confirmAnswers, question, false);
}

Platform::Answer ScriptedPlatform::askYesNoCancel(const QString &question)
{
    questions.append(question);
    return nextAnswer(yesNoCancelAnswers, question, Answer::Cancel);
}

std::optional<QString> ScriptedPlatform::askText(
    const QString &caption, const QString &prompt, const QString &defaultText)
{
    // Caption and prompt are joined into one entry, e.g. "Name|Enter a name", while only the
    // prompt goes to unanswered.
    textPrompts.append(caption + QLatin1Char('|') + prompt);
    textDefaults.append(defaultText);
    return nextAnswer(textAnswers, prompt, std::nullopt);
}

QString ScriptedPlatform::openFileName(const FileDialogOptions &options)
{
    fileDialogs.append(options);
    // The note names the dialog, "open:" plus the filter; the open, save and picture dialogs all
    // draw from the one fileAnswers queue, in call order.
    return nextAnswer(fileAnswers, QStringLiteral("open:") + options.filter, QString());
}

QString ScriptedPlatform::saveFileName(const FileDialogOptions &options)
{
    fileDialogs.append(options);
    return nextAnswer(fileAnswers, QStringLiteral("save:") + options.filter, QString());
}

QString ScriptedPlatform::openPictureName(const QString &nameFilter)
{
    // Only the name filter is filled in, as the third field, so the picture dialog is recorded in
    // fileDialogs beside the others.
    fileDialogs.append(FileDialogOptions { QString(), QString(), nameFilter });
    return nextAnswer(fileAnswers, QStringLiteral("picture"), QString());
}

std::optional<PaymentEntry> ScriptedPlatform::askPayment(
    const QString &caption, const PaymentEntry &proposal, const QStringList &)
{
    paymentProposals.append(proposal);
    return nextAnswer(paymentAnswers, caption, std::nullopt);
}

std::optional<Period> ScriptedPlatform::askPeriod(const QString &caption, const Period &proposal)
{
    periodProposals.append(proposal);
    return nextAnswer(periodAnswers, caption, std::nullopt);
}

bool ScriptedPlatform::openWithDesktop(const QString &path)
{
    opened.append(path);
    // No path is checked; the answer is whatever desktopOpens is set to.
    return desktopOpens;
}

void ScriptedPlatform::beginBusy(const QString &text)
{
    busyTexts.append(text);
    // Each beginBusy raises busyDepth and each endBusy lowers it, so 0 after a run means every
    // busy state begun was ended.
    ++busyDepth;
}

void ScriptedPlatform::endBusy()
{
    --busyDepth;
}

std::optional<int> ScriptedPlatform::chooseItem(
    const QString &, const QString &prompt, const QStringList &items)
{
    choices.append(items);
    return nextAnswer(choiceAnswers, prompt, std::nullopt);
}

std::optional<MailDraft> ScriptedPlatform::askMail(const QString &caption, const MailDraft &proposal)
{
    mailProposals.append(proposal);
    return nextAnswer(mailAnswers, caption, std::nullopt);
}

std::optional<QString> ScriptedPlatform::askPassword(const QString &caption, const QString &prompt)
{
    passwordPrompts.append(prompt);
    return nextAnswer(passwordAnswers, caption, std::nullopt);
}

SecretAnswer MemorySecretStore::read(const QString &key)
{
    // A non-empty unavailable text overrides everything: read, write and remove report it and
    // leave secrets untouched.
    if (!unavailable.isEmpty())
        return { SecretAnswer::State::Unavailable, {}, unavailable };
    if (!secrets.contains(key))
        return { SecretAnswer::State::Missing, {}, {} };
    return { SecretAnswer::State::Found, secrets.value(key), {} };
}

QString MemorySecretStore::write(const QString &key, const QString &secret)
{
    if (!unavailable.isEmpty())
        return unavailable;
    secrets.insert(key, secret);
    return {};
}

QString MemorySecretStore::remove(const QString &key)
{
    if (!unavailable.isEmpty())
        return unavailable;
    secrets.remove(key);
    return {};
}

void ScriptedPlatform::busyProgress(int done, int total)
{
    // Each call adds one text, e.g. done 3 and total 10 give "3/10".
    busyCounts.append(QStringLiteral("%1/%2").arg(done).arg(total));
}

void ScriptedPlatform::reset()
{
    *this = ScriptedPlatform();
}

ScriptedPlatform &installScriptedPlatform()
{
    auto scripted = std::make_unique<ScriptedPlatform>();
    ScriptedPlatform &ref = *scripted;
    setPlatform(std::move(scripted));
    return ref;
}
