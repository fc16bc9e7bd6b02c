// morvask-peer-socks: the scripted SOCKS5 proxy, for use by hand.
#include "socks5_proxy.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLatin1Char>
#include <QLatin1String>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

// Writes one line to standard output and flushes it at once, so a program reading the proxy's
// output through a pipe sees each step as it happens, not when a buffer fills.
void Print(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Turns hex text into bytes, ignoring spaces anywhere in it; gives nullopt for empty text or for
// an odd number of digits: "05 00" becomes "0500", four digits for two bytes, and is taken, while
// "050" has three digits, which is never twice a byte count.
std::optional<QByteArray> Hex(const QString &text)
{
    const QByteArray hex = text.toLatin1().replace(' ', "");
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (hex.isEmpty() || bytes.size() * 2 != hex.size())
        return std::nullopt;
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvask-peer-socks"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A scripted SOCKS5 proxy on 127.0.0.1 (RFC 1928 and 1929). It prints "
                       "\"listening on 127.0.0.1:<port>\" first, then a line for each step of "
                       "each session (never a user name or password). It relays to loopback "
                       "only.\n\n") +
        QString::fromLatin1(peers::ProxyFaultHelp()) +
        QStringLiteral("\nOn demand, a line on standard input changes the script from then on "
                       "(every session's next step): \"fault <name>\" adds a fault, \"reset\" goes "
                       "back to the "
                       "script of the command line."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name to ask for."),
                                  QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password to ask for."),
                                      QStringLiteral("password"));
    const QCommandLineOption target(
        QStringLiteral("target"),
        QStringLiteral("Relay every CONNECT to this loopback host:port instead."),
        QStringLiteral("host:port"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("A fault from the list (may repeat)."),
                                   QStringLiteral("name"));
    const QCommandLineOption greeting(QStringLiteral("greeting-reply"),
                                      QStringLiteral("Answer the greeting with these bytes."),
                                      QStringLiteral("hex"));
    const QCommandLineOption auth(QStringLiteral("auth-reply"),
                                  QStringLiteral("Answer the user/password request so."),
                                  QStringLiteral("hex"));
    const QCommandLineOption connectReply(QStringLiteral("connect-reply"),
                                          QStringLiteral("Answer the connect request so."),
                                          QStringLiteral("hex"));
    const QCommandLineOption writeFirst(
        QStringLiteral("write-first"),
        QStringLiteral("Write these bytes to each client as soon as it connects."),
        QStringLiteral("hex"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Send every reply in pieces of n bytes."),
                                   QStringLiteral("n"));
    const QCommandLineOption splitDelay(QStringLiteral("split-delay"),
                                        QStringLiteral("Milliseconds between pieces (40)."),
                                        QStringLiteral("ms"), QStringLiteral("40"));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"),
                                    QStringLiteral("How late the late-* faults answer (4000)."),
                                    QStringLiteral("ms"), QStringLiteral("4000"));
    parser.addOptions({port, user, password, target, fault, greeting, auth, connectReply,
                       writeFirst, split, splitDelay, lateMs});
    // Handles --help and unknown options itself, ending the process before any script is built.
    parser.process(app);

    peers::ProxyScript script;
    script.user = parser.value(user).toUtf8();
    script.password = parser.value(password).toUtf8();
    if (parser.isSet(target)) {
        const QString t = parser.value(target);
        const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
        script.targetHost = t.left(colon);
        script.targetPort = static_cast<quint16>(t.mid(colon + 1).toUInt());
    }
    // Faults are applied in command-line order to the one script; an unknown name ends the program
    // with status 2 before anything listens.
    for (const QString &name : parser.values(fault)) {
        if (!peers::ApplyProxyFault(name, &script)) {
            std::fprintf(stderr, "unknown fault %s\n", name.toLocal8Bit().constData());
            return 2;
        }
    }
    // Pairs each raw-reply option with the script field it fills, so the three hex options share
    // one parse and one error path; each option that is set must parse or the program exits with
    // 2.
    const std::pair<const QCommandLineOption *, std::optional<QByteArray> *> raw[] = {
        {&greeting, &script.greetingReply},
        {&auth, &script.authReply},
        {&connectReply, &script.connectReply}};
    for (const auto &[option, slot] : raw) {
        if (!parser.isSet(*option))
            continue;
        *slot = Hex(parser.value(*option));
        if (!*slot) {
            std::fprintf(stderr, "bad hex bytes\n");
            return 2;
        }
    }
    if (parser.isSet(writeFirst)) {
        const std::optional<QByteArray> bytes = Hex(parser.value(writeFirst));
        if (!bytes) {
            std::fprintf(stderr, "bad hex bytes\n");
            return 2;
        }
        script.writeFirst = *bytes;
    }
    // An absent --split yields an empty value and so 0, meaning whole replies; the other two
    // options have defaults, but text that is not a number also becomes 0.
    script.splitBytes = parser.value(split).toInt();
    script.splitDelayMs = parser.value(splitDelay).toInt();
    script.lateMs = parser.value(lateMs).toInt();

    peers::Socks5Proxy proxy;
    proxy.SetLog(Print);
    proxy.SetScript(script);
    bool ok = false;
    // The port must be a number no larger than 65535 before the cast to quint16, or the program
    // exits with 1, as it does when Listen fails.
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p > 65535 || !proxy.Listen(static_cast<quint16>(p))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }

    // Faults on demand: every step after the line follows the changed script.
    QSocketNotifier input(0, QSocketNotifier::Read);
    // Copied after every command-line option is in and before any line is read from stdin, so
    // "reset" goes back to exactly the command-line script.
    const peers::ProxyScript initial = script;
    // Builds the next script in a copy: from the initial one for "reset", otherwise from the
    // current one plus the named fault, so faults added on stdin pile up. An unknown command or
    // fault leaves both the script and the proxy untouched.
    auto apply = [&](const QString &command) {
        peers::ProxyScript next = initial;
        if (command != QLatin1String("reset")) {
            next = script;
            if (!command.startsWith(QLatin1String("fault ")) ||
                !peers::ApplyProxyFault(command.mid(6).trimmed(), &next)) {
                Print(QStringLiteral("unknown command %1").arg(command));
                return;
            }
        }
        script = next;
        proxy.SetScript(script);
        Print(QStringLiteral("script changed: %1").arg(command));
    };
    // Fires when file descriptor 0 is readable. The loop goes on while the stream buffer still
    // holds characters, so several lines that arrive together are all handled in one activation.
    // At end of input the notifier is disabled so it stops firing.
    QObject::connect(&input, &QSocketNotifier::activated, &proxy, [&] {
        do {
            std::string text;
            if (!std::getline(std::cin, text)) {
                input.setEnabled(false);
                return;
            }
            apply(QString::fromStdString(text).trimmed());
        } while (std::cin.rdbuf()->in_avail() > 0);
    });
    // The proxy and the stdin notifier do all their work from this event loop.
    return app.exec();
}
