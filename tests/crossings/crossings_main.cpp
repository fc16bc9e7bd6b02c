// morvask-crossings: seeded runs of the real client against the table emulator, the test lobby
// and (for some seeds) a real SOCKS5 server, with drops, lobby requests, clicks and keys made
// to meet at moments the seed chooses; the table's invariants are checked throughout. Every
// failure prints its seed, its steps and the command that replays it.
#include "crossings_run.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLatin1Char>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

void Print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Interrupted, the seed under way ends its client, its proxy and its X server first.
    std::signal(SIGINT, [](int) { crossings::StopRuns(); });
    std::signal(SIGTERM, [](int) { crossings::StopRuns(); });
    QCoreApplication::setApplicationName(QStringLiteral("morvask-crossings"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Seeded crossings runs of the table client. With --seed, that one seed (a replay); "
        "otherwise seeds from --first on until --seconds of wall time have passed."));
    parser.addHelpOption();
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
    const auto client = option("client", "The client program.", "path", MORVASK_BINARY);
    const auto seed = option("seed", "Run this seed alone.", "n");
    const auto first = option("first", "The first seed of a series.", "n", "1");
    const auto seconds =
        option("seconds", "Start no new seed after this much wall time.", "s", "120");
    const auto steps = option("steps", "Steps of each seed.", "n", "80");
    const auto seedSeconds =
        option("seed-seconds", "A seed takes no more steps after this much wall time.", "s", "90");
    const auto longOutages =
        option("long", "Outages long enough for a reconnection to give up (66 s and more).");
    const auto noInput = option("no-input", "No X server: no clicks and no keys.");
    const auto plant = option("plant",
                              "A check of the checks: a difference planted in the table's "
                              "account (hand or result), which the run must report.",
                              "what");
    const auto verbose = option("verbose", "Print every step as it is taken.");
    const auto known = option("known",
                              "Fault kinds mended elsewhere, one a line: a regular expression "
                              "that finds the kind's text as printed under \"faults by kind\" "
                              "(lines starting with ; are comments): reported, but no failure.",
                              "file");
    parser.process(app);

    crossings::RunOptions o;
    o.client = parser.value(client);
    o.steps = std::max(1, parser.value(steps).toInt());
    o.longOutages = parser.isSet(longOutages);
    o.input = !parser.isSet(noInput);
    o.verbose = parser.isSet(verbose);
    o.plant = parser.value(plant);
    o.lsanSuppressions = QStringLiteral(MORVASK_LSAN_SUPPRESSIONS);
    o.maxSeconds = std::max(10, parser.value(seedSeconds).toInt()) * (o.longOutages ? 4 : 1);

    std::vector<QRegularExpression> knownKinds;
    if (parser.isSet(known)) {
        QFile f(parser.value(known));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Print(QStringLiteral("crossings: cannot read ") + parser.value(known));
            return 2;
        }
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char(';')) || line.trimmed().isEmpty())
                continue;
            const QRegularExpression k(line.trimmed());
            if (!k.isValid()) {
                Print(QStringLiteral("crossings: not a pattern: ") + line);
                return 2;
            }
            knownKinds.push_back(k);
        }
    }
    auto isKnown = [&](const QString &kind) {
        return std::any_of(knownKinds.begin(), knownKinds.end(),
                           [&](const QRegularExpression &k) { return k.match(kind).hasMatch(); });
    };

    const bool one = parser.isSet(seed);
    std::uint32_t next = (one ? parser.value(seed) : parser.value(first)).toUInt();
    const qint64 budgetMs = parser.value(seconds).toLongLong() * 1000;
    QElapsedTimer clock;
    clock.start();
    int seeds = 0, failed = 0, hands = 0, wayOuts = 0, reconnections = 0;
    // Each kind of fault: the seeds that met it.
    std::map<QString, std::vector<std::uint32_t>> kinds;
    do {
        o.seed = next++;
        QElapsedTimer t;
        t.start();
        const crossings::RunResult r = crossings::RunSeed(o);
        ++seeds;
        hands += r.hands;
        wayOuts += r.wayOuts;
        reconnections += r.reconnections;
        if (r.setupFailed) {
            Print(QStringLiteral("crossings: seed %1: the run could not start: %2")
                      .arg(o.seed)
                      .arg(r.details));
            return 2;
        }
        Print(QStringLiteral("crossings: seed %1: %2 steps, %3 hands, %4 ways out, %5 "
                             "reconnections, %6 hands and %7 results compared, %8 s: %9")
                  .arg(o.seed)
                  .arg(r.steps.size())
                  .arg(r.hands)
                  .arg(r.wayOuts)
                  .arg(r.reconnections)
                  .arg(r.handChecks)
                  .arg(r.resultChecks)
                  .arg(t.elapsed() / 1000)
                  .arg(r.faults.isEmpty() ? QStringLiteral("ok")
                                          : QStringLiteral("%1 FAULTS").arg(r.faults.size())));
        bool unknown = false;
        for (const QString &k : r.kinds) {
            kinds[k].push_back(o.seed);
            unknown = unknown || !isKnown(k);
        }
        if (!r.faults.isEmpty()) {
            failed += unknown;
            Print(QStringLiteral("=== seed %1 %2; replay: scripts/crossings --seed %1%3%4 ===")
                      .arg(o.seed)
                      .arg(unknown ? QStringLiteral("failed")
                                   : QStringLiteral("met known faults only"))
                      .arg(o.longOutages ? QStringLiteral(" --long") : QString())
                      .arg(parser.value(seedSeconds) == QLatin1String("90")
                               ? QString()
                               : QStringLiteral(" --seed-seconds ") + parser.value(seedSeconds)));
            Print(QStringLiteral("--- faults ---\n") + r.faults.join(QLatin1Char('\n')));
            Print(QStringLiteral("--- steps ---\n") + r.steps.join(QLatin1Char('\n')));
            Print(r.details);
            Print(QStringLiteral("=== end of seed %1 ===").arg(o.seed));
        }
    } while (!one && clock.elapsed() < budgetMs && !crossings::RunsStopped());
    if (!kinds.empty()) {
        Print(QStringLiteral("=== faults by kind: seeds ==="));
        for (const auto &[kind, list] : kinds) {
            QStringList seedsOfKind;
            for (const std::uint32_t s : list)
                seedsOfKind << QString::number(s);
            Print(QStringLiteral("%1%2\n    seeds %3")
                      .arg(isKnown(kind) ? QStringLiteral("(known) ") : QString(), kind,
                           seedsOfKind.join(QLatin1Char(' '))));
        }
    }
    Print(QStringLiteral(
              "crossings: %1 seeds, %2 failed on faults not known, %3 hands, %4 ways out, %5 "
              "reconnections in %6 s")
              .arg(seeds)
              .arg(failed)
              .arg(hands)
              .arg(wayOuts)
              .arg(reconnections)
              .arg(clock.elapsed() / 1000));
    return failed ? 1 : 0;
}
