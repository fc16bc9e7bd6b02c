/*
 * Runs the external microsocks program as a SOCKS5 server on a loopback port for tests. Program
 * looks for it on the search path, then at the fixed Debian path. Start stops any earlier
 * instance, picks a free port with a probe, launches the process and polls the port until it
 * accepts connections. It makes up to five attempts within one deadline, and a process that exits
 * while being polled leads to another attempt on a new port. Stop, which the destructor also runs,
 * asks the process to end and kills it if it has not ended within two seconds.
 */
#include "microsocks.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace peers {
namespace {

// The probe closes when it leaves scope, so the port is free again but not reserved. A result of 0
// means no port could be had.
quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// One connect attempt, bounded at 100 ms and aborted at once. The result is true only if the
// connection got through.
bool Accepts(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = s.waitForConnected(100);
    s.abort();
    return ok;
}

} // namespace

MicroSocks::MicroSocks() = default;

MicroSocks::~MicroSocks()
{
    Stop();
}

QString MicroSocks::Program()
{
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
    if (!inPath.isEmpty())
        return inPath;
    const QString debian = QStringLiteral("/usr/bin/microsocks");
    return QFileInfo(debian).isExecutable() ? debian : QString();
}

bool MicroSocks::Start(const QString &user, const QString &password, int timeoutMs)
{
    Stop();
    const QString program = Program();
    if (program.isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    // The free port can be taken between the probe and the start; then try another.
    for (int attempt = 0; attempt < 5 && !deadline.hasExpired(); ++attempt) {
        port_ = FreePort();
        if (port_ == 0)
            return false;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(port_)};
        if (!user.isEmpty())
            args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
        process_->start(program, args);
        // A process that does not start in the time left moves straight on to the next attempt.
        if (!process_->waitForStarted(static_cast<int>(deadline.remainingTime())))
            continue;
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (Accepts(port_))
                return true;
            QThread::msleep(20);
        }
        Stop();
    }
    return false;
}

void MicroSocks::Stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(2000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    process_.reset();
}

bool MicroSocks::Running() const
{
    return process_ && process_->state() == QProcess::Running;
}

} // namespace peers
