#pragma once

#include "platform/PlatformReply.h"

class QNetworkReply;

// What a finished network reply of the platform (or of its token service,
// `service` naming which in the messages) comes to, with the French message
// that names what failed.
PlatformReply platformReplyOf(QNetworkReply *reply, const QString &service);
