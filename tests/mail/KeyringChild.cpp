// Runs the desktop secret store of the program in a process of its own, so
// that the tests can give it the session bus they choose (a private one with
// GNOME Keyring, or none). Prints one line per call:
//   korvane_keyring_child roundtrip KEY SECRET   write, read, remove, read
//   korvane_keyring_child write KEY SECRET       write alone

#include "output/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
QString stateName(SecretAnswer::State state)
{
    switch (state) {
    case SecretAnswer::State::Found:
        return QStringLiteral("found");
    case SecretAnswer::State::Missing:
        return QStringLiteral("missing");
    case SecretAnswer::State::Unavailable:
        return QStringLiteral("unavailable");
    }
    return QString();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const QString &command = arguments.at(1);
    const QString &key = arguments.at(2);
    const QString &secret = arguments.at(3);
    KeychainSecretStore store;
    QTextStream out(stdout);
    const auto read = [&] {
        const SecretAnswer answer = store.read(key);
        out << "read " << stateName(answer.state) << ' ' << answer.secret << " | " << answer.reason << '\n';
    };
    out << "write " << store.write(key, secret) << '\n';
    if (command == QLatin1String("roundtrip")) {
        read();
        out << "remove " << store.remove(key) << '\n';
        read();
    }
    return 0;
}
