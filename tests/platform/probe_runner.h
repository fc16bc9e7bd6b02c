#pragma once
// Runs the probe helper (probe_main.cpp) as a process, bounded in time.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace probe {

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    std::vector<QStringList> trace; // each line's fields after the time stamp
};

// With trace set, MORVASK_TRACE points at a file of its own and its lines are returned.
Result Run(const QString &what, const std::vector<std::pair<QString, QString>> &env = {},
           bool trace = false);

} // namespace probe
