/*
 * Reads, writes and removes secrets in the desktop's keychain, all under one service name. Each
 * call builds a QtKeychain job and runs it to its end in a local event loop. It then turns the
 * job's error into an answer: found, missing, or a French reason that tells the user the password
 * will be asked at each sending.
 */
#include "output/KeychainSecretStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {
// The service every entry of the program is filed under.
const QString service = QStringLiteral("Korvane");

// Runs the job to its end.
void runJob(QKeychain::Job &job, const QString &key)
{
    // The job is a local of the caller, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

QString whyUnavailable(const QKeychain::Job &job)
{
    // Any other error is reported with the job's own error text.
    if (job.error() == QKeychain::AccessDeniedByUser)
        return QStringLiteral(
            "L'accès au trousseau de mots de passe du bureau a été refusé : le mot de passe "
            "sera demandé à chaque envoi.");
    return QStringLiteral(
        "Aucun trousseau de mots de passe du bureau n'a répondu (%1) : le mot de passe sera "
        "demandé à chaque envoi.")
        .arg(job.errorString());
}
} // namespace

SecretAnswer KeychainSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    runJob(job, key);
    switch (job.error()) {
    case QKeychain::NoError:
        return { SecretAnswer::State::Found, job.textData(), QString() };
    case QKeychain::EntryNotFound:
        return { SecretAnswer::State::Missing, QString(), QString() };
    default:
        return { SecretAnswer::State::Unavailable, QString(), whyUnavailable(job) };
    }
}

QString KeychainSecretStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setTextData(secret);
    runJob(job, key);
    return job.error() == QKeychain::NoError ? QString() : whyUnavailable(job);
}

QString KeychainSecretStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(service);
    runJob(job, key);
    // A missing entry counts as removed, so removing a key twice reports no failure.
    const bool gone = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    return gone ? QString() : whyUnavailable(job);
}
