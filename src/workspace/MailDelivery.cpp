/*
 * Finds the sending server's password, builds a sender and runs one send away from the windows'
 * thread. smtpPasswordFor skips the secret store when no user is set. smtpSenderFor adds
 * authorities named by the environment. sendInBackground hands the result back to the application
 * object's thread.
 */
#include "workspace/MailDelivery.h"

#include "output/SmtpPassword.h"
#include "workspace/KeptSecret.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

std::optional<QString> smtpPasswordFor(const SmtpSettings &settings)
{
    if (settings.utilisateur.isEmpty())
        return QString();
    return keptOrAskedSecret(smtpPasswordKey(settings), QStringLiteral("Mot de passe du serveur d'envoi"),
        QStringLiteral("Mot de passe de %1 sur %2 :").arg(settings.utilisateur, settings.serveur));
}

SmtpSender smtpSenderFor(const SmtpSettings &settings, const QString &password)
{
    SmtpSender sender(settings, password);
    const QString authorities = qEnvironmentVariable("SSL_CERT_FILE");
    if (!authorities.isEmpty())
        sender.setTrustedAuthorities(authorities);
    return sender;
}

void sendInBackground(const SmtpSender &sender, const MailMessage &message, QObject *context,
    std::function<void(const SmtpFailure &)> done)
{
    QPointer<QObject> receiver(context);
    // The lambda captures sender, message and callback by value, so the thread keeps running on
    // its own objects after the caller returns.
    QThread *thread = QThread::create([sender, message, receiver, done = std::move(done)] {
        const SmtpFailure failure = sender.send(message);
        // Only the windows' thread touches base.db and the windows.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, failure] {
                // The QPointer becomes null once context is destroyed, so done is dropped instead
                // of run on a dead object.
                if (receiver)
                    done(failure);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its work ends; nothing here keeps a pointer to it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
