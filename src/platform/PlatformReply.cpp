/*
 * Parses the body; anything but a JSON object yields an empty object.
 */
#include "platform/PlatformReply.h"

#include <QJsonDocument>

QJsonObject PlatformReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}
