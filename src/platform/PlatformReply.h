#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What came of one call to the platform, with a French message naming what
// failed when it did.
struct PlatformReply {
    enum class Failure {
        None,
        // The address is not usable or its server is not found.
        Address,
        // The server's certificate is not valid.
        Certificate,
        // The token was refused, or the service refused the token.
        Credentials,
        // No answer (network down, timeout) or the service is busy or down
        // (429, 5xx): worth trying again later.
        Unavailable,
        // The service refused the request itself (400, 404, 413, 422...):
        // the same request would be refused again.
        Refused,
    };

    Failure failure = Failure::None;
    int httpStatus = 0; // 0 when no answer came
    QByteArray body;
    QString message; // empty when it succeeded

    bool succeeded() const { return failure == Failure::None; }
    // Whether the platform refused the request itself, which is then never
    // sent again as it is; every other failure may pass later.
    bool refusedForGood() const { return failure == Failure::Refused; }
    // The body read as a JSON object; empty when it is none.
    QJsonObject json() const;
};
