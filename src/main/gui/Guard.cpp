#include "main/gui/Guard.h"

#include "main/Platform.h"
#include "storage/Errors.h"

#include <exception>

void reportError(const QString &message)
{
    QString text = message;
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    platform().errorMessage(text);
}

void guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const KorvaneError &error) {
        reportError(error.message());
    } catch (const std::exception &error) {
        reportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Erreur inattendue"));
    }
}
