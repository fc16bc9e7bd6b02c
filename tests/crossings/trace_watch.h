#pragma once
// Reads the client's trace file (MORVASK_TRACE) as it grows: the lines written since the last
// look, each split into its kind and fields.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace crossings {

struct TraceLine
{
    qint64 ms = 0;
    QString kind;
    QStringList fields;
};

class TraceWatch
{
public:
    explicit TraceWatch(QString path) : path_(std::move(path)) {}

    // Whole lines written since the last call.
    std::vector<TraceLine> NewLines();
    // The last n lines read, as written.
    QStringList LastLines(int n) const;

private:
    QString path_;
    qint64 offset_ = 0;
    QByteArray partial_;
    QStringList recent_;
};

} // namespace crossings
