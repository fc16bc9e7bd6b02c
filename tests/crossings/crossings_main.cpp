// morvask-crossings: seeded runs of the real client against the table emulator, the test lobby
// and (for some seeds) a real SOCKS5 server, with drops, lobby requests, clicks and keys made
// to meet at moments the seed chooses; the table's invariants are checked throughout. Every
// failure prints its seed, its steps and the command that replays it.
#include "crossings_run.h"
#include "x11_session.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

namespace {

// Each line is flushed at once, so a seed's report reaches a pipe or file before the next seed
// starts or main returns with its exit code.
void Print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

// Exit codes: 0 when no seed met a fault outside the known kinds (or every plant fired), 1 when
// one did (or a plant did not fire), 2 for a bad option, list, pattern or a run that could not
// start, and 77 when the plants' run is skipped for a missing X tool.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Interrupted, the seed under way ends its client, its proxy and its X server first.
    std::signal(SIGINT, [](int) { crossings::StopRuns(); });
    // SIGTERM takes the same way as SIGINT; the seed loop asks RunsStopped after each seed and
    // then starts no other.
    std::signal(SIGTERM, [](int) { crossings::StopRuns(); });
    QCoreApplication::setApplicationName(QStringLiteral("morvask-crossings"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Seeded crossings runs of the table client. With --seed, that one seed (a replay); "
        "otherwise seeds from --first on until --seconds of wall time have passed."));
    parser.addHelpOption();
    // Builds and registers one option: a value name only for options that take a value, a default
    // only where one is given; options without a value are flags read with isSet, the others with
    // value.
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
    // The default client path is fixed at build time by MORVASK_BINARY.
    const auto client = option("client", "The client program.", "path", MORVASK_BINARY);
    const auto seed = option("seed", "Run this seed alone.", "n");
    const auto first = option("first", "The first seed of a series.", "n", "1");
    const auto last = option("last", "The last seed of a series (with --first).", "n");
    // With --first 3 --step 4 a series runs seeds 3, 7, 11 and so on, so n processes started at
    // 1..n with the same step share out the seeds without overlap.
    const auto stride =
        option("step", "A series takes every n-th seed (runs side by side).", "n", "1");
    const auto list = option("list",
                             "Run the seeds of a list (tests/crossings/seeds.txt): each line a "
                             "seed, its seconds, its flags (ci, long, spectator, watchdog, "
                             "comma-separated, or -) and its kind.",
                             "file");
    const auto ciOnly = option("ci", "With --list, only the entries flagged ci.");
    // Counted over the entries left after --ci: with 1/3 the entries 1, 4, 7 (from 0) are run.
    const auto part =
        option("part", "With --list, only the entries i, i+n, ... (i/n).", "i/n", "0/1");
    // Looked at only after a seed ends, so a series may overrun it by one seed; a single seed or a
    // list ignores it.
    const auto seconds =
        option("seconds", "Start no new seed after this much wall time.", "s", "120");
    const auto steps = option("steps", "Steps of each seed.", "n", "80");
    // Raised to at least 10 below, and multiplied by four in a series run with --long.
    const auto seedSeconds =
        option("seed-seconds", "A seed takes no more steps after this much wall time.", "s", "90");
    const auto longOutages =
        option("long", "Outages long enough for a reconnection to give up (66 s and more).");
    const auto noInput = option("no-input", "No X server: no clicks and no keys.");
    const auto plant = option("plant",
                              "A check of the checks: plants (comma-separated, or all), each a "
                              "fault fed to its check; the run fails unless every planted check "
                              "reports its fault.",
                              "names");
    const auto kind = option("kind",
                             "The seeds' kinds, in place of those each seed draws (a sixth of the "
                             "seeds each): spectator (the client watches a seat the table plays "
                             "itself), watchdog (the silence watchdog shortened to seconds), both "
                             "comma-separated, or player (neither).",
                             "kinds");
    const auto verbose = option("verbose", "Print every step as it is taken.");
    const auto keep = option("keep", "A seed with faults keeps its folder: the client's whole "
                                     "trace and the sanitizers' logs.");
    const auto known = option("known",
                              "Fault kinds mended elsewhere, one a line: a regular expression "
                              "that finds the kind's text as printed under \"faults by kind\" "
                              "(lines starting with ; are comments): reported, but no failure.",
                              "file");
    // Prints help or an unknown-option error and exits the process there.
    parser.process(app);

    crossings::RunOptions o;
    o.client = parser.value(client);
    // A value that is not a number reads as 0 and becomes one step.
    o.steps = std::max(1, parser.value(steps).toInt());
    o.longOutages = parser.isSet(longOutages);
    o.input = !parser.isSet(noInput);
    o.verbose = parser.isSet(verbose);
    o.keep = parser.isSet(keep);
    o.plant = parser.value(plant);
    o.lsanSuppressions = QStringLiteral(MORVASK_LSAN_SUPPRESSIONS);
    // Kinds not named are turned off, so "player" sets neither spectator nor watchdog.
    auto setKinds = [&o](const QStringList &kinds) {
        o.spectator = kinds.contains(QLatin1String("spectator"));
        o.watchdog = kinds.contains(QLatin1String("watchdog"));
    };
    // Every comma-separated name must be one of the three; an empty --kind gives one empty name
    // and stops with 2.
    if (parser.isSet(kind)) {
        const QStringList kinds = parser.value(kind).split(QLatin1Char(','));
        for (const QString &k : kinds)
            if (k != QLatin1String("spectator") && k != QLatin1String("watchdog") &&
                k != QLatin1String("player")) {
                Print(QStringLiteral("crossings: not a kind: ") + k);
                return 2;
            }
        // Tells the run to take these kinds instead of drawing its own.
        o.kindsGiven = true;
        setKinds(kinds);
    }

    // The plants' run plays its hand as the player does: without the X tools it is skipped.
    if (!o.plant.isEmpty() && !app_test::X11Session::MissingTool().isEmpty()) {
        // The plants need clicks and keys, so without the X tools the run reports itself skipped
        // (77) rather than failed.
        Print(QStringLiteral("crossings: no %1: the plants' run is skipped")
                  .arg(app_test::X11Session::MissingTool()));
        return 77;
    }
    std::vector<QRegularExpression> knownKinds;
    if (parser.isSet(known)) {
        QFile f(parser.value(known));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Print(QStringLiteral("crossings: cannot read ") + parser.value(known));
            return 2;
        }
        // Text mode turns CRLF into LF, so splitting on '\n' also serves files written with CRLF.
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
    // The match is not anchored: a pattern need only occur somewhere in the kind, whose digits
    // were turned into # when the fault was recorded, so "a second leave block" finds "a second
    // leave block (#) reached the server".
    auto isKnown = [&](const QString &kind) {
        return std::any_of(knownKinds.begin(), knownKinds.end(),
                           [&](const QRegularExpression &k) { return k.match(kind).hasMatch(); });
    };

    // What to run: one seed, a series, or the entries of a list.
    struct Entry
    {
        // One entry per list line; a series builds none and sets the same options straight from
        // the command line.
        std::uint32_t seed = 0;
        int seconds = 0; // 0: --seed-seconds
        bool longOutages = false;
        QStringList flags; // an entry's kinds are its flags: without any, a player's seed
    };
    std::vector<Entry> entries;
    if (parser.isSet(list)) {
        QFile f(parser.value(list));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Print(QStringLiteral("crossings: cannot read ") + parser.value(list));
            return 2;
        }
        // A missing or zero n counts as 1; an i not below n keeps no entry, so the run ends at
        // once with zero seeds.
        const QStringList share = parser.value(part).split(QLatin1Char('/'));
        const int index = share.value(0).toInt();
        const int parts = std::max(1, share.value(1).toInt());
        int n = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            // Text after '#' is dropped and runs of whitespace shrink to one space, so "1234 40
            // ci,long some kind" splits into seed 1234, 40 s, flags ci and long, then the kind's
            // words.
            const QString t = line.section(QLatin1Char('#'), 0, 0).simplified();
            if (t.isEmpty())
                continue;
            const QStringList fields = t.split(QLatin1Char(' '));
            const QStringList flags = fields.value(2).split(QLatin1Char(','));
            bool ok = false;
            Entry e;
            e.seed = fields.value(0).toUInt(&ok);
            e.seconds = fields.value(1).toInt();
            // The flag field "-" gives the list ["-"], which names no kind: a player's seed.
            e.longOutages = flags.contains(QLatin1String("long"));
            e.flags = flags;
            // Checked before the ci filter, so a malformed line stops the run even when --ci would
            // skip it; the kind text needs at least one word but is not read.
            if (!ok || e.seconds < 1 || fields.size() < 4) {
                Print(QStringLiteral("crossings: not a list entry: ") + line);
                return 2;
            }
            if (parser.isSet(ciOnly) && !flags.contains(QLatin1String("ci")))
                continue;
            // n counts only entries that passed --ci, so --part splits the filtered list.
            if (n++ % parts == index)
                entries.push_back(e);
        }
    }
    const bool fromList = parser.isSet(list);
    const bool one = parser.isSet(seed);
    // A step of 0 or not a number is raised to 1.
    const std::uint32_t step = std::max(1u, parser.value(stride).toUInt());
    const std::uint32_t lastSeed = parser.isSet(last) ? parser.value(last).toUInt()
                                                      : std::numeric_limits<std::uint32_t>::max();
    // With --seed the loop runs this seed alone and breaks after it.
    std::uint32_t next = (one ? parser.value(seed) : parser.value(first)).toUInt();
    const qint64 budgetMs = parser.value(seconds).toLongLong() * 1000;
    const int defaultSeconds = std::max(10, parser.value(seedSeconds).toInt());
    QElapsedTimer clock;
    clock.start();
    // Totals over every seed, printed in the last summary line.
    int seeds = 0, failed = 0, hands = 0, wayOuts = 0, reconnections = 0, handChecks = 0,
        resultChecks = 0;
    // Each kind of fault: the seeds that met it.
    std::map<QString, std::vector<std::uint32_t>> kinds;
    // at indexes the list entries; a series ignores it and walks next.
    for (std::size_t at = 0;; ++at) {
        if (fromList) {
            if (at >= entries.size())
                break;
            o.seed = entries[at].seed;
            o.longOutages = entries[at].longOutages;
            // An entry's seconds are its whole limit: "long" does not multiply them.
            o.maxSeconds = entries[at].seconds;
            o.kindsGiven = true;
            setKinds(entries[at].flags);
        } else {
            if (next > lastSeed)
                break;
            o.seed = next;
            next += step;
            o.longOutages = parser.isSet(longOutages);
            // 90 s by default, 360 s with --long.
            o.maxSeconds = defaultSeconds * (o.longOutages ? 4 : 1);
        }
        QElapsedTimer t;
        t.start();
        const crossings::RunResult r = crossings::RunSeed(o);
        ++seeds;
        hands += r.hands;
        wayOuts += r.wayOuts;
        reconnections += r.reconnections;
        handChecks += r.handChecks;
        resultChecks += r.resultChecks;
        // A run that could not start ends the whole program at once, with no summary.
        if (r.setupFailed) {
            Print(QStringLiteral("crossings: seed %1: the run could not start: %2")
                      .arg(o.seed)
                      .arg(r.details));
            return 2;
        }
        // The kinds come from what the seed actually ran as, so the replay line passes them with
        // --kind: watchdog counts only if the watchdog passed at least once.
        QStringList kindsOfSeed;
        if (r.spectator)
            kindsOfSeed << QStringLiteral("spectator");
        if (r.watchdogPasses > 0)
            kindsOfSeed << QStringLiteral("watchdog");
        QString about = o.longOutages ? QStringLiteral(" (long)") : QString();
        if (r.spectator)
            about += r.clientEnd.isEmpty()
                         ? QStringLiteral(" (spectator)")
                         : QStringLiteral(" (spectator, ended: %1)").arg(r.clientEnd);
        if (r.watchdogPasses > 0)
            about += QStringLiteral(" (watchdog %1 passes, %2 of its ways out)")
                         .arg(r.watchdogPasses)
                         .arg(r.watchdogOuts);
        Print(QStringLiteral("crossings: seed %1%2: %3 steps, %4 hands ended (%5 with crossings "
                             "inside), %6 ways out, %7 reconnections, %8 hands and %9 results "
                             "compared, %10 s: %11")
                  .arg(o.seed)
                  .arg(about)
                  .arg(r.stepsTaken)
                  .arg(r.hands)
                  .arg(r.crossedHands)
                  .arg(r.wayOuts)
                  .arg(r.reconnections)
                  .arg(r.handChecks)
                  .arg(r.resultChecks)
                  .arg(t.elapsed() / 1000)
                  .arg(r.faults.isEmpty() ? QStringLiteral("ok")
                                          : QStringLiteral("%1 FAULTS").arg(r.faults.size())));
        // A plants' run stops after its first seed: 0 when every planted check reported its fault,
        // 1 otherwise with the steps, before kinds are tallied.
        if (!o.plant.isEmpty()) {
            const QStringList missing = crossings::PlantsNotFired(o, r);
            Print(missing.isEmpty()
                      ? QStringLiteral("crossings: every planted check reported its fault")
                      : QStringLiteral("crossings: planted checks that did not fire: ") +
                            missing.join(QLatin1Char(' ')) + QLatin1Char('\n') +
                            r.steps.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.details);
            return missing.isEmpty() ? 0 : 1;
        }
        // A seed whose faults all match known kinds is printed but not counted as failed.
        bool unknown = false;
        for (const QString &k : r.kinds) {
            kinds[k].push_back(o.seed);
            unknown = unknown || !isKnown(k);
        }
        if (!r.faults.isEmpty()) {
            failed += unknown;
            // Gives back the per-seed seconds of a series: with --long and the default, 360 / 4 =
            // 90, which equals the default and so is left out of the replay command.
            const int seedSecondsNow = o.maxSeconds / (o.longOutages ? 4 : 1);
            // The replay takes the seed's kinds as given, whatever the seed would draw.
            const QString kindsGiven = kindsOfSeed.isEmpty() ? QStringLiteral("player")
                                                             : kindsOfSeed.join(QLatin1Char(','));
            Print(QStringLiteral(
                      "=== seed %1 %2; replay: scripts/crossings --seed %1%3%4 --kind %5 ===")
                      .arg(o.seed)
                      .arg(unknown ? QStringLiteral("failed")
                                   : QStringLiteral("met known faults only"))
                      .arg(o.longOutages ? QStringLiteral(" --long") : QString())
                      .arg(seedSecondsNow == 90
                               ? QString()
                               : QStringLiteral(" --seed-seconds %1").arg(seedSecondsNow))
                      .arg(kindsGiven));
            Print(QStringLiteral("--- faults ---\n") + r.faults.join(QLatin1Char('\n')));
            Print(QStringLiteral("--- steps ---\n") + r.steps.join(QLatin1Char('\n')));
            Print(r.details);
            // The seed joins the list, with the time it took to find the fault.
            if (unknown) {
                QStringList flags = kindsOfSeed;
                if (o.longOutages)
                    flags.prepend(QStringLiteral("long"));
                Print(QStringLiteral("add to tests/crossings/seeds.txt: %1 %2 %3 %4")
                          .arg(o.seed)
                          .arg(std::max(10, int((r.firstFaultMs + 999) / 1000) + 5))
                          .arg(flags.isEmpty() ? QStringLiteral("-") : flags.join(QLatin1Char(',')))
                          .arg(r.kinds.value(0).left(120)));
            }
            Print(QStringLiteral("=== end of seed %1 ===").arg(o.seed));
        }
        // A series also stops at the wall-time budget, any run once a signal asked the runs to
        // stop.
        if (one || (!fromList && clock.elapsed() >= budgetMs) || crossings::RunsStopped())
            break;
    }
    // The map keeps kinds in text order; a kind appears once per seed, since a run records each
    // kind once.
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
              "crossings: %1 seeds, %2 failed on faults not known, %3 hands ended, %4 ways out, "
              "%5 reconnections, %6 hands and %7 results compared in %8 s")
              .arg(seeds)
              .arg(failed)
              .arg(hands)
              .arg(wayOuts)
              .arg(reconnections)
              .arg(handChecks)
              .arg(resultChecks)
              .arg(clock.elapsed() / 1000));
    // Seeds that met only known kinds leave the exit code at 0.
    return failed ? 1 : 0;
}
