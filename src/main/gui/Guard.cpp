/*
 * Reports errors that escape event handlers. A counter of nested paint deliveries decides whether
 * the error box opens at once or later from the event loop.
 */
#include "main/gui/Guard.h"

#include "main/Platform.h"
#include "storage/Errors.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace {
// Paint events can nest (a widget painting another one).
int paintDepth = 0;
} // namespace

PaintingScope::PaintingScope()
{
    ++paintDepth;
}

PaintingScope::~PaintingScope()
{
    --paintDepth;
}

void reportError(const QString &message)
{
    QString text = message;
    // "Fichier absent" gets a full stop; a text ending in ".", "!" or ")" gets none.
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    if (paintDepth > 0) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { platform().errorMessage(text); }, Qt::QueuedConnection);
        return;
    }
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
