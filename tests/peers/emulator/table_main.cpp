// morvask-peer-table: the table server emulator with three computer players, for the demo,
// the end-to-end tests and use by hand.
#include "table_emulator.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdint>

#include <cstdio>

namespace {

// Writes one line as UTF-8 and flushes at once, so a process reading the pipe, such as a test
// waiting for the "listening on" line, sees each line as soon as it is printed rather than when a
// buffer fills.
void Print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvask-peer-table"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A table server emulator on 127.0.0.1 with three computer players. It prints "
        "\"listening on 127.0.0.1:<port>\" first, then a line for each connection, each action "
        "at the table and a \"summary hand N: ...\" line at the end of every hand; an illegal or "
        "out-of-turn block from the client prints \"error: ...\" and ends the run with status 1."));
    parser.addHelpOption();
    // Builds one option, sets its value name and default only when they are given, registers it
    // with the parser and returns a copy that is later used to look the value up. An option
    // without a value name is a plain flag, read with isSet.
    auto option = [&](const char *name, const char *help, const char *value = nullptr,
                      const char *def = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromUtf8(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        if (def)
            o.setDefaultValue(QString::fromLatin1(def));
        parser.addOption(o);
        return o;
    };
    const auto port = option("port", "Port to listen on (0: any free port).", "port", "0");
    const auto seed = option("seed", "Seed of the shuffles and the computer players.", "n", "1");
    const auto seat = option("seat", "The client's seat index, 0..3.", "i", "0");
    const auto stake = option("stake", "The room's base stake in coins.", "coins", "100");
    const auto hands = option("hands", "End the run after this many hands (0: never).", "n", "0");
    const auto delay = option("delay", "Milliseconds a computer seat takes to act.", "ms", "700");
    const auto turn = option("turn-seconds", "Byte 11 of the login reply.", "s", "20");
    const auto autoStart = option("auto-start", "Deal the first hand without the client's ready.");
    const auto spectated = option("spectated", "A spectated table: a computer player plays --seat "
                                               "too, and the client only watches it.");
    const auto dropAt = option("drop-at",
                               "Drop the link at a moment of a hand: deal, claim, result or "
                               "play:N (the N-th play or pass); the client is to reconnect.",
                               "moment");
    const auto dropHand = option("drop-hand", "The hand of --drop-at.", "n", "1");
    const auto depart = option("depart-after", "A computer seat leaves after hand N.", "n", "0");
    const auto shortage =
        option("shortage-after", "The client is short of coins after hand N.", "n", "0");
    const auto notice = option("notice-after", "A server notice after hand N.", "n", "0");
    const auto malformed =
        option("malformed", "Blocks the client must ignore after the first deal.");
    const auto logFile = option("log", "Also write the lines to this file.", "file");
    parser.process(app);

    // The values are read after process(), which has already handled --help and rejected unknown
    // options. Text that does not parse as a number reads as 0 and then meets the bounds below.
    peers::TableEmulator::Options o;
    o.game.seed = parser.value(seed).toUInt();
    // Seats run 0..3, so --seat 7 becomes 3 and --seat -1 becomes 0.
    o.game.localSeat = std::clamp(parser.value(seat).toInt(), 0, 3);
    // A stake of 0, or one that is not a number, still gives 1 coin.
    o.game.stake = std::max(1, parser.value(stake).toInt());
    // Derived from the low 16 bits of the seed, so equal seeds give equal tags: seed 1 gives
    // 0x5a3c ^ 0x0001 = 0x5a3d.
    o.game.reconnectTag = static_cast<std::uint16_t>(0x5a3c ^ (o.game.seed & 0xFFFF));
    // Negative counts fall back to 0, which for --hands means the run never ends by count.
    o.hands = std::max(0, parser.value(hands).toInt());
    o.delayMs = std::max(0, parser.value(delay).toInt());
    // Clamped to 0..255 because the value travels as a single byte of the login reply.
    o.turnSeconds = std::clamp(parser.value(turn).toInt(), 0, 255);
    o.autoStart = parser.isSet(autoStart);
    o.game.spectated = parser.isSet(spectated);
    o.dropAt = parser.value(dropAt);
    // These four values are taken as typed, without bounds.
    o.dropHand = parser.value(dropHand).toInt();
    o.departAfter = parser.value(depart).toInt();
    o.shortageAfter = parser.value(shortage).toInt();
    o.noticeAfter = parser.value(notice).toInt();
    o.malformed = parser.isSet(malformed);

    // Stays closed without --log, and the log callback checks isOpen, so the callback then only
    // prints.
    QFile log;
    if (parser.isSet(logFile)) {
        log.setFileName(parser.value(logFile));
        // Truncates an existing file. A failure ends the run with status 2 before anything
        // listens.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            Print(QStringLiteral("cannot write the log file"));
            return 2;
        }
    }
    peers::TableEmulator emulator(o);
    // The lambda captures the file by reference. The file lives in main until exec returns, which
    // outlasts every log call the emulator can make.
    emulator.SetLog([&log](const QString &line) {
        Print(line);
        if (log.isOpen()) {
            log.write(line.toUtf8() + '\n');
            log.flush();
        }
    });
    // A bind failure also ends the run with status 2. Port 0 lets the system pick a port, which is
    // read back through Port() for the first line.
    if (!emulator.Listen(static_cast<quint16>(parser.value(port).toUInt()))) {
        Print(QStringLiteral("cannot listen"));
        return 2;
    }
    // This line goes only to standard output, not to the log file.
    Print(QStringLiteral("listening on 127.0.0.1:%1").arg(emulator.Port()));
    // On Finished the loop runs for 200 ms more, so queued events still get handled, and then
    // exits with the emulator's status.
    QObject::connect(&emulator, &peers::TableEmulator::Finished, &app, [&app](int code) {
        QTimer::singleShot(200, &app, [&app, code] { app.exit(code); });
    });
    return app.exec();
}
