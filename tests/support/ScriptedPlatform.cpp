#include "ScriptedPlatform.h"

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
    if (confirmAnswers.isEmpty()) {
        unanswered.append(question);
        return false;
    }
    return confirmAnswers.dequeue();
}

Platform::Answer ScriptedPlatform::askYesNoCancel(const QString &question)
{
    questions.append(question);
    if (yesNoCancelAnswers.isEmpty()) {
        unanswered.append(question);
        return Answer::Cancel;
    }
    return yesNoCancelAnswers.dequeue();
}

std::optional<QString> ScriptedPlatform::askText(
    const QString &caption, const QString &prompt, const QString &defaultText)
{
    textPrompts.append(caption + QLatin1Char('|') + prompt);
    textDefaults.append(defaultText);
    if (textAnswers.isEmpty()) {
        unanswered.append(prompt);
        return std::nullopt;
    }
    return textAnswers.dequeue();
}

QString ScriptedPlatform::openFileName(const FileDialogOptions &options)
{
    fileDialogs.append(options);
    if (fileAnswers.isEmpty()) {
        unanswered.append(QStringLiteral("open:") + options.filter);
        return {};
    }
    return fileAnswers.dequeue();
}

QString ScriptedPlatform::saveFileName(const FileDialogOptions &options)
{
    fileDialogs.append(options);
    if (fileAnswers.isEmpty()) {
        unanswered.append(QStringLiteral("save:") + options.filter);
        return {};
    }
    return fileAnswers.dequeue();
}

QString ScriptedPlatform::openPictureName(const QString &nameFilter)
{
    fileDialogs.append(FileDialogOptions { QString(), QString(), nameFilter });
    if (fileAnswers.isEmpty()) {
        unanswered.append(QStringLiteral("picture"));
        return {};
    }
    return fileAnswers.dequeue();
}

std::optional<PaymentEntry> ScriptedPlatform::askPayment(
    const QString &caption, const PaymentEntry &proposal, const QStringList &)
{
    paymentProposals.append(proposal);
    if (paymentAnswers.isEmpty()) {
        unanswered.append(caption);
        return std::nullopt;
    }
    return paymentAnswers.dequeue();
}

std::optional<Period> ScriptedPlatform::askPeriod(const QString &caption, const Period &proposal)
{
    periodProposals.append(proposal);
    if (periodAnswers.isEmpty()) {
        unanswered.append(caption);
        return std::nullopt;
    }
    return periodAnswers.dequeue();
}

bool ScriptedPlatform::openWithDesktop(const QString &path)
{
    opened.append(path);
    return desktopOpens;
}

void ScriptedPlatform::beginBusy(const QString &text)
{
    busyTexts.append(text);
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
    if (choiceAnswers.isEmpty()) {
        unanswered.append(prompt);
        return std::nullopt;
    }
    return choiceAnswers.dequeue();
}

void ScriptedPlatform::busyProgress(int done, int total)
{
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
