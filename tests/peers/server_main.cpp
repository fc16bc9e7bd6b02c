// morvask-peer-server: the scripted table server, for use by hand and by the demo.
#include "blocks.h"
#include "table_server.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// Writes one line to standard output and flushes at once, so a process reading through a pipe sees
// each log line as soon as it is printed rather than when the buffer fills.
void Print(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvask-peer-server"));
    QCommandLineParser parser;
    // The help text joins a fixed summary with the script and block-spec help, so `--help` also
    // documents the script syntax the parser accepts.
    parser.setApplicationDescription(
        QStringLiteral("A scripted table server on 127.0.0.1. It prints \"listening on "
                       "127.0.0.1:<port>\" first, then one line for each connection and each "
                       "272-byte block received (its time, instruction and seat; never its "
                       "content).\n\n") +
        QString::fromLatin1(peers::ScriptHelp()) + QStringLiteral("\n") +
        QString::fromLatin1(peers::BlockSpecHelp()));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Rules to follow."),
                                    QStringLiteral("file"));
    const QCommandLineOption acceptLogin(
        QStringLiteral("accept-login"),
        QStringLiteral("Answer a login (18) with an accepting login reply and a reconnection "
                       "(28) with an accepting reconnection reply (29)."));
    const QCommandLineOption turnSeconds(QStringLiteral("turn-seconds"),
                                         QStringLiteral("Byte 11 of the login reply."),
                                         QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Page name of the login reply."),
                                  QStringLiteral("name"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Accept and record, but send nothing."));
    parser.addOptions({port, script, acceptLogin, turnSeconds, page, silent});
    // QCommandLineParser::process prints help or an error and ends the process for `--help` or an
    // unknown option, so nothing below runs in those cases.
    parser.process(app);

    peers::TableServer server;
    server.SetLog(Print);
    // A script that cannot be read or parsed ends the program with status 2, kept apart from
    // status 1 for a failure to listen. All rules are parsed before any is added.
    if (parser.isSet(script)) {
        QFile f(parser.value(script));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the script\n");
            return 2;
        }
        std::vector<peers::ServerRule> rules;
        QString error;
        if (!peers::ParseServerScript(QString::fromUtf8(f.readAll()), &rules, &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 2;
        }
        for (const peers::ServerRule &r : rules)
            server.AddRule(r);
    }
    // A non-numeric `--turn-seconds` gives 0 through toInt, and an unset `--page` gives an empty
    // name.
    server.SetAcceptLogin(parser.isSet(acceptLogin), parser.value(turnSeconds).toInt(),
                          parser.value(page).toLatin1());
    server.SetSilent(parser.isSet(silent));
    bool ok = false;
    // The range check comes before the narrowing cast: without it, 70000 would wrap to port 4464
    // instead of failing. Port 0 lets the server pick any free port.
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p > 65535 || !server.Listen(static_cast<quint16>(p))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    return app.exec();
}
