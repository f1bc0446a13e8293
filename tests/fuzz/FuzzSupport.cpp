/*
 * Gives every fuzz target a QCoreApplication and a Platform whose dialogs all answer no, cancel or
 * nothing, while message() and errorMessage() append their text, in order, to one list that
 * messages() exposes and clearMessages() empties. initialise() must come first; it creates both
 * objects on its first call and does nothing on later ones, and the application object is never
 * deleted. The other helpers turn input bytes into texts and little-endian words, and end the run
 * through abort() when a property fails.
 */
#include "FuzzSupport.h"

#include "main/Platform.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Filled by both kinds of message from the quiet platform; kept across inputs until
// clearMessages().
QStringList shown;

// No secret is ever kept nor found.
class NoSecretStore : public SecretStore {
public:
    // Every read reports the store as unavailable, with no value.
    SecretAnswer read(const QString &) override { return { SecretAnswer::State::Unavailable, {}, {} }; }
    QString write(const QString &, const QString &) override { return QStringLiteral("-"); }
    QString remove(const QString &) override { return {}; }
};

// Dialog answers are never needed by the routines under test: every question
// is answered No / Cancel, and messages are only recorded.
class QuietPlatform : public Platform {
public:
    void message(const QString &text) override { shown << text; }
    void errorMessage(const QString &text) override { shown << text; }
    bool confirm(const QString &) override { return false; }
    Answer askYesNoCancel(const QString &) override { return Answer::Cancel; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileName(const FileDialogOptions &) override { return {}; }
    QString saveFileName(const FileDialogOptions &) override { return {}; }
    QString openPictureName(const QString &) override { return {}; }
    std::optional<PaymentEntry> askPayment(
        const QString &, const PaymentEntry &, const QStringList &) override
    {
        return std::nullopt;
    }
    std::optional<Period> askPeriod(const QString &, const Period &) override { return std::nullopt; }
    bool openWithDesktop(const QString &) override { return false; }
    void beginBusy(const QString &) override { }
    void endBusy() override { }
    void busyProgress(int, int) override { }
    std::optional<int> chooseItem(const QString &, const QString &, const QStringList &) override
    {
        return {};
    }
    std::optional<MailDraft> askMail(const QString &, const MailDraft &) override { return {}; }
    std::optional<QString> askPassword(const QString &, const QString &) override { return {}; }
    SecretStore &secretStore() override { return m_secrets; }

private:
    NoSecretStore m_secrets;
};
} // namespace

namespace fuzz {

void initialise()
{
    // argc and argv are static because QCoreApplication keeps referring to them for its whole
    // life.
    static int argc = 1;
    static char name[] = "korvane-fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication *application = nullptr;
    // The static pointer makes later calls return at once, so no second application is created and
    // no second platform installed.
    if (application)
        return;
    application = new QCoreApplication(argc, argv);
    setPlatform(std::make_unique<QuietPlatform>());
}

const QStringList &messages()
{
    return shown;
}

void clearMessages()
{
    shown.clear();
}

QStringList texts(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    // The UTF-16 reading takes size/2 units in host byte order, dropping an odd last byte: 5 bytes
    // give 2 units from the first 4, while the UTF-8 and Latin-1 readings use all 5. Below 2 bytes
    // the copy is skipped and this text stays empty.
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(utf16.data(), data, (size / 2) * 2);
    return { QString::fromUtf8(bytes, qsizetype(size)), QString::fromLatin1(bytes, qsizetype(size)), utf16 };
}

quint32 word(const uint8_t *data, size_t size, size_t offset)
{
    // Bytes past the end add nothing: with bytes 01 02 03, size 3 and offset 0, the result is
    // 0x00030201; an offset at or past size gives 0.
    quint32 value = 0;
    for (size_t k = 0; k < 4; ++k)
        if (offset + k < size)
            value |= quint32(data[offset + k]) << (8 * k);
    return value;
}

void fail(const char *property, const QString &detail)
{
    // Flushed before abort(), which ends the process without flushing stdio buffers.
    std::fprintf(stderr, "\nProperty broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
