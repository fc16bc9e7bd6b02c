#pragma once
// One seeded crossings run: the real client, started by the test lobby, against the table
// emulator with its three computer seats (for some seeds through a real SOCKS5 server), while a
// driver chosen by the seed makes things happen at once: the link drops, the server is
// unreachable, silent or late, the lobby sends its requests, the player clicks and presses keys
// on a private X server, the server sends notices and departures. After every step it checks
// what the peers recorded and what the client's trace says; it never looks inside the client.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <random>

namespace crossings {

struct RunOptions
{
    QString client;           // the program
    std::uint32_t seed = 1;   // everything the run does follows from it
    int steps = 40;           // steps before the run settles and ends the client
    int maxSeconds = 90;      // a run stops taking steps after this much wall time
    bool longOutages = false; // outages long enough for the reconnection to give up
    bool input = true;        // clicks and keys on a private X server (when the tools are there)
    bool verbose = false;     // print every step as it is taken
    bool keep = false;        // a seed with faults keeps its folder (the whole trace)
    QString lsanSuppressions; // the sanitizer build's suppressions file
    // A check of the checks: a comma-separated list of plants (crossings_plants.cpp), or
    // "all": each feeds its check an input that breaks the rule it checks. The run then
    // plays one calm hand through (direct, at a quick table, the player away) and ends.
    QString plant;
    // The seed's kinds, drawn from the seed when not given: a spectator's table (the client
    // watches a seat the table plays itself) and a silence watchdog shortened to seconds.
    bool kindsGiven = false;
    bool spectator = false;
    bool watchdog = false;
};

struct RunResult
{
    QStringList faults;   // what broke, each one line
    QStringList kinds;    // the faults with their numbers left out, each kind once
    QStringList steps;    // what the driver did, with the time since the start
    int stepsTaken = 0;   // steps of the driver
    QString details;      // the trace's and the table's last lines, for a failure's report
    int hands = 0;        // hands the table finished
    int crossedHands = 0; // ... with a crossing of the driver inside them
    qint64 firstFaultMs = 0;
    int wayOuts = 0;
    int reconnections = 0;
    int handChecks = 0;   // the client's hand matched against the table's
    int resultChecks = 0; // results whose multiplier and bombs were compared
    bool setupFailed = false;
    bool spectator = false; // the seed's kinds, as drawn or given
    int watchdogPasses = 0; // the shortened bound of the silence watchdog, 0 when not
    int watchdogOuts = 0;   // ways out the silence watchdog made
    QString clientEnd;      // the designed end the client took before the run ended it
};

// Runs one seed to its end, or until StopRuns() was called (from a signal handler too): then
// it settles, ends the client and its peers and returns.
RunResult RunSeed(const RunOptions &options);
// The plants of a run whose checks did not report their fault.
QStringList PlantsNotFired(const RunOptions &options, const RunResult &result);
void StopRuns();
bool RunsStopped();

} // namespace crossings
