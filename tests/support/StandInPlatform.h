#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The e-invoicing platform of the tests: tests/platform/standin.js run by
// Node on loopback ports, checking every request against the flow service's
// contract. Steered synchronously through its control port.
class StandInPlatform {
public:
    static inline const QString clientId = QStringLiteral("korvane-test");
    // With a character that must be encoded in the token request.
    static inline const QString clientSecret = QStringLiteral("s3cret:é&co");

    StandInPlatform() = default;
    ~StandInPlatform();
    StandInPlatform(const StandInPlatform &) = delete;
    StandInPlatform &operator=(const StandInPlatform &) = delete;

    // Starts it; false with the reason when it cannot (Node or its packages
    // missing: scripts/install-test-tools.sh installs them).
    bool start(QString *why);

    QString apiAddress() const;
    QString tokenAddress() const;
    // The same service over HTTPS, with a certificate no authority signed.
    QString selfSignedAddress() const;

    // The next calls of the operation (its operationId in the contract)
    // answer these statuses, with the message as the platform's words.
    void script(const QString &operation, const QList<int> &statuses, const QString &message = QString());
    // A lifecycle message coming in for the company, as a flow of that id.
    void addLifecycle(const QString &flowId, const QByteArray &xml);
    // At most that many results per search page; 0 for as many as asked.
    void setPageCap(int cap);
    // Every token given so far stops being accepted.
    void expireTokens();
    // The API port stops answering (connections refused), then answers again.
    void goDown();
    void comeUp();

    // Every request received: method, path, operation, violations...
    QJsonArray requests();
    // Every flow held, with the sha256 of its file.
    QJsonArray flows();
    // The contract violations of every request, one line each.
    QStringList violations();
    // How many requests of that operation came.
    int count(const QString &operation);

private:
    QByteArray control(const QString &path, const QJsonObject &input = {});

    QTemporaryDir m_keys;
    QProcess m_process;
    int m_apiPort = 0;
    int m_controlPort = 0;
    int m_httpsPort = 0;
};
