// morvask-peer-lobby: the test lobby, for use by hand and by black-box tests.
#include "test_lobby.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Writes one line in the local encoding and flushes it at once, so a process reading the pipe (as
// the tests do for "listening") sees each line without waiting for a buffer to fill. It is also
// the lobby's log sink.
void Print(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Parses decimal, or hexadecimal after a 0x or 0X prefix. It returns nothing for text that fails
// to parse or that exceeds 32 bits: "0xF120" gives 61728, while "", "0x" and "0x1FFFFFFFF" give
// nothing.
std::optional<std::uint32_t> Number(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                             ? text.mid(2).toULongLong(&ok, 16)
                             : text.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Appended to the --help description, and also the reference for the command loop below.
const char *kCommands = "Commands on standard input, one a line:\n"
                        "  post MSG [WPARAM [LPARAM]]   post to the client's window\n"
                        "  send MSG [WPARAM [LPARAM]]   send to it and print the answer\n"
                        "  start PROGRAM LINE           start the client; the rest of the line is\n"
                        "                               its command line, passed as one argument\n"
                        "  stop                         the lobby window goes away\n"
                        "  listen                       the lobby window is back\n"
                        "  quit\n"
                        "Numbers are decimal or 0x hexadecimal.\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvask-peer-lobby"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A test lobby on the window message link. It listens under a caption, "
                       "prints \"listening\" and then one line per message it receives "
                       "(\"<ms> ms<TAB>post|send<TAB>0x<message><TAB><wParam><TAB><lParam>\"), "
                       "answers sends with 0 unless told otherwise, and starts the client with a "
                       "command line given as its one argument (the line is never printed).\n\n") +
        QString::fromLatin1(kCommands));
    parser.addHelpOption();
    const QCommandLineOption caption(QStringLiteral("caption"),
                                     QStringLiteral("The lobby window's caption."),
                                     QStringLiteral("text"), QStringLiteral("Quon山庄"));
    const QCommandLineOption client(QStringLiteral("client-caption"),
                                    QStringLiteral("The client window's caption (kelto)."),
                                    QStringLiteral("text"), QStringLiteral("kelto"));
    const QCommandLineOption folder(
        QStringLiteral("runtime-dir"),
        QStringLiteral("Folder of the link (default: as the client finds it)."),
        QStringLiteral("folder"));
    const QCommandLineOption answer(
        QStringLiteral("answer"),
        QStringLiteral("Answer sends of MSG with WPARAM by RESULT, as MSG:WPARAM=RESULT."),
        QStringLiteral("spec"));
    const QCommandLineOption noAnswer(QStringLiteral("no-answer"),
                                      QStringLiteral("Never answer a send (a hung lobby)."));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Start this client program at once."),
                                   QStringLiteral("program"));
    const QCommandLineOption line(QStringLiteral("line"),
                                  QStringLiteral("The command line for --start."),
                                  QStringLiteral("text"));
    const QCommandLineOption exitWithClient(
        QStringLiteral("exit-with-client"),
        QStringLiteral("End when the started client ends, with its exit code."));
    parser.addOptions({caption, client, folder, answer, noAnswer, start, line, exitWithClient});
    parser.process(app);

    // Without --runtime-dir the folder is empty, which by the option's help means the folder the
    // client would find itself.
    peers::TestLobby lobby(parser.value(folder));
    lobby.SetLog(Print);
    // Sends are answered unless --no-answer is given. The --answer entries then set results for
    // specific message and wParam pairs.
    lobby.SetAnswerSends(!parser.isSet(noAnswer));
    // Each spec reads MSG:WPARAM=RESULT: "0x112:0xF120=5" splits at '=' into "0x112:0xF120" and
    // "5", then at ':' into the two keys. A missing part reads as an empty string, which Number
    // rejects, and an extra '=' or ':' fails the size checks. Either way the run ends with status
    // 2 before listening.
    for (const QString &spec : parser.values(answer)) {
        const QStringList a = spec.split(QLatin1Char('='));
        const QStringList mw = a.value(0).split(QLatin1Char(':'));
        const auto m = Number(mw.value(0));
        const auto w = Number(mw.value(1));
        const auto r = Number(a.value(1));
        if (a.size() != 2 || mw.size() != 2 || !m || !w || !r) {
            std::fprintf(stderr, "bad --answer %s\n", spec.toLocal8Bit().constData());
            return 2;
        }
        lobby.SetAnswer(*m, *w, *r);
    }
    // A failure to listen under the caption ends the run with status 1.
    if (!lobby.Listen(parser.value(caption))) {
        std::fprintf(stderr, "cannot listen under the caption\n");
        return 1;
    }
    const QString clientCaption = parser.value(client);
    const bool followClient = parser.isSet(exitWithClient);
    // Hooks up whichever client is currently started, so it is called after each successful start.
    // The captured locals all live in main until exec returns.
    auto watchClient = [&] {
        // When the client ends, this prints the exit line and copies the client's collected output
        // to standard error. With --exit-with-client it also ends the lobby with the client's
        // code, or with 1 if the client crashed.
        if (QProcess *p = lobby.Client())
            QObject::connect(p, &QProcess::finished, &app, [&, p](int code) {
                Print(QStringLiteral("client exited %1").arg(code));
                const QByteArray out = lobby.ClientOutput();
                if (!out.isEmpty())
                    std::fprintf(stderr, "%s", out.constData());
                if (followClient)
                    QCoreApplication::exit(p->exitStatus() == QProcess::NormalExit ? code : 1);
            });
    };
    // A client that fails to start from --start ends the run with status 1.
    if (parser.isSet(start)) {
        if (!lobby.StartClient(parser.value(start), parser.value(line)))
            return 1;
        watchClient();
    }

    // Commands arrive through the event loop, so window messages keep being handled while standard
    // input is idle.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        // A read returns whatever is available, which can be part of a line or several lines.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        // At end of input, or on an error, the notifier is turned off. A descriptor at end of file
        // stays readable and would otherwise fire again and again.
        if (n <= 0) {
            input.setEnabled(false); // no more commands
            return;
        }
        // Static, so a partial line waits here across reads until the rest of it arrives.
        static QByteArray pending;
        pending.append(buf, n);
        qsizetype nl;
        // Handles each complete line in turn. Bytes after the last newline stay pending.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString cmd = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            // Runs of spaces count as one separator, so "post  0x465" is still one verb and one
            // number.
            const QStringList w = cmd.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString verb = w.value(0);
            if (verb == QLatin1String("post") || verb == QLatin1String("send")) {
                const auto m = Number(w.value(1));
                // A missing WPARAM or LPARAM counts as 0. One that is present but unreadable gives
                // "bad numbers", as does a missing MSG.
                const auto wp = w.size() > 2 ? Number(w[2]) : std::optional<std::uint32_t>(0);
                const auto lp = w.size() > 3 ? Number(w[3]) : std::optional<std::uint32_t>(0);
                if (!m || !wp || !lp) {
                    Print(QStringLiteral("bad numbers"));
                } else if (verb == QLatin1String("post")) {
                    Print(lobby.PostToWindow(clientCaption, *m, *wp, *lp)
                              ? QStringLiteral("posted")
                              : QStringLiteral("no such window"));
                } else {
                    const auto r = lobby.SendToWindow(clientCaption, *m, *wp, *lp);
                    // The answer is printed as a decimal number. "no answer" marks a send that got
                    // none.
                    Print(r ? QStringLiteral("answer %1").arg(*r) : QStringLiteral("no answer"));
                }
            } else if (verb == QLatin1String("start") && w.size() >= 2) {
                // The program is the second word. Everything after its first occurrence in the
                // line, trimmed, becomes the client's single argument, spaces included.
                const qsizetype at = cmd.indexOf(w[1]) + w[1].size();
                if (lobby.StartClient(w[1], cmd.mid(at).trimmed()))
                    watchClient();
            } else if (verb == QLatin1String("stop")) {
                lobby.StopListening();
            } else if (verb == QLatin1String("listen")) {
                // Listens again under the caption from the command line, undoing a stop.
                lobby.Listen(parser.value(caption));
            } else if (verb == QLatin1String("quit")) {
                QCoreApplication::quit();
            } else if (!verb.isEmpty()) {
                // Empty lines fall through here and are ignored without a message.
                Print(QStringLiteral("unknown command"));
            }
        }
    });
    return app.exec();
}
