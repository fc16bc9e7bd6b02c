/*
 * Runs a private Xvfb display with an openbox window manager and drives it through xdotool, xprop
 * and import child processes, each given the session's DISPLAY. Start must succeed before any
 * query or click, since it sets display_, which Environment and ClientEnvironment pass on. Window
 * lookup, geometry and stacking parse the tools' text output, and Click keeps the last click's
 * time, place and button to space successive clicks.
 */
#include "x11_session.h"

#include "wait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QStandardPaths>

namespace app_test {

// For i = 0 this gives x = int(354.1) = 354 and y = 625; each next card adds 19.8 before
// truncation, so i = 1 gives 373.
QPoint HandCard(int i)
{
    // Left = 500 - (12 x 0.11 + 0.39) x 90 + i x 0.22 x 90, Top 565.
    return {int(500 - (12 * 0.11 + 0.39) * 90 + i * 0.22 * 90 + 8), 565 + 60};
}

QString Tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

X11Session::X11Session(QString screenshotPrefix, QString screen)
    : prefix_(std::move(screenshotPrefix)), screen_(std::move(screen))
{}

// Each process gets 3 s to end after terminate before it is killed; the window manager goes first,
// while its server still runs.
X11Session::~X11Session()
{
    for (QProcess *p : {wm_.get(), server_.get()}) {
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
}

// Returns the name of the first absent tool in this order, or an empty string when all five are
// found.
QString X11Session::MissingTool()
{
    for (const char *tool : {"Xvfb", "xdotool", "openbox", "import", "xprop"}) {
        if (Tool(tool).isEmpty())
            return QString::fromLatin1(tool);
    }
    return {};
}

// Kills without a terminate grace, and resets both pointers even when already stopped, so Start's
// next attempt begins with neither process.
void X11Session::Stop()
{
    for (std::unique_ptr<QProcess> *p : {&wm_, &server_}) {
        if (*p && (*p)->state() != QProcess::NotRunning) {
            (*p)->kill();
            (*p)->waitForFinished(3000);
        }
        p->reset();
    }
}

bool X11Session::StartServer(int n)
{
    // Set before starting so that a failure message names the number tried.
    display_ = QStringLiteral(":%1").arg(n);
    server_ = std::make_unique<QProcess>();
    server_->start(Tool("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"), screen_,
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(5000))
        return false;
    // The display is ours only when its lock names our server: two runs that pick one free
    // number at once both see its socket appear, but only one server holds the lock, and the
    // other run must not use (and later lose) that server.
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
    const QByteArray pid = QByteArray::number(server_->processId());
    // A server that exits ends the wait at once and the final Running check turns that into false;
    // otherwise the socket must exist and the lock must hold this server's pid within 15 s.
    return peers::WaitUntil(
               [&] {
                   if (server_->state() == QProcess::NotRunning)
                       return true; // gave up: the number was taken
                   QFile file(lock);
                   return QFile::exists(socket) && file.open(QIODevice::ReadOnly) &&
                          file.readAll().trimmed() == pid;
               },
               15000) &&
           server_->state() == QProcess::Running;
}

bool X11Session::StartWindowManager()
{
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(Environment());
    wm_->start(Tool("openbox"), {});
    if (!wm_->waitForStarted(5000))
        return false;
    // The window manager owns the screen once it has set its supporting window.
    QProcess xprop;
    xprop.setProcessEnvironment(Environment());
    // Restarts xprop on each poll, for up to 15 s, until the root property names a window.
    return peers::WaitUntil(
        [&] {
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(5000);
            return xprop.readAllStandardOutput().contains("window id");
        },
        15000);
}

bool X11Session::Start()
{
    // A server or window manager that does not come up costs one attempt; the next display
    // number gets another.
    int attempts = 0;
    // Tries numbers 140 to 199; a number with a lock file is skipped without using an attempt, so
    // at most three servers are started.
    for (int n = 140; n < 200 && attempts < 3; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        ++attempts;
        if (!StartServer(n)) {
            failures_ << QStringLiteral("Xvfb %1 did not come up").arg(display_);
        } else if (!StartWindowManager()) {
            failures_ << QStringLiteral("openbox did not take %1").arg(display_);
        } else {
            return true;
        }
        Stop();
    }
    // No attempt means every number from 140 to 199 had a lock file.
    if (attempts == 0)
        failures_ << QStringLiteral("no free display number");
    return false;
}

QProcessEnvironment X11Session::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    return env;
}

std::vector<std::pair<QString, QString>> X11Session::ClientEnvironment() const
{
    // In the sanitizer build, no strict string checks for the client on X: libxkbcommon-x11
    // gives strndup a name without a terminator and its length.
    return {{QStringLiteral("DISPLAY"), display_},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
            {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:abort_on_error=0")}};
}

std::optional<QString> X11Session::Run(std::initializer_list<const char *> args) const
{
    QStringList list;
    for (const char *a : args)
        list << QString::fromUtf8(a);
    return RunList(list);
}

// Waits up to 10 s; a timeout or a non-zero exit gives nullopt, while a success with no output
// gives an empty string.
std::optional<QString> X11Session::RunList(const QStringList &args) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(Environment());
    xdotool.start(Tool("xdotool"), args);
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

qulonglong X11Session::Window(const QString &title) const
{
    // Matches the title alone or followed by " — " and any suffix; only the first listed window is
    // taken, and 0 means none or an unparsable id.
    const auto found =
        RunList({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^%1( — .*)?$").arg(title)});
    return found ? found->section(QLatin1Char('\n'), 0, 0).toULongLong() : 0;
}

bool X11Session::WaitForWindow(const QString &title, bool shown, int timeoutMs) const
{
    // Waits until the window's presence equals shown, so false waits for it to go away.
    return peers::WaitUntil([&] { return (Window(title) != 0) == shown; }, timeoutMs);
}

qulonglong X11Session::WaitForSettledWindow(const QString &title) const
{
    if (!WaitForWindow(title, true))
        return 0;
    const qulonglong window = Window(title);
    QPoint last = Origin(window);
    // Reads the origin every 300 ms until two reads in a row agree, std::exchange handing back the
    // previous read to compare; 0 if the window never shows or keeps moving for 10 s.
    const bool settled = peers::WaitUntil(
        [&] {
            peers::RunEventsFor(300);
            const QPoint now = Origin(window);
            return std::exchange(last, now) == now;
        },
        10000);
    return settled ? window : 0;
}

QPoint X11Session::Origin(qulonglong window) const
{
    const auto shell = RunList(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    // A failed query leaves (0, 0), and a missing X= or Y= line leaves that coordinate 0.
    QPoint at;
    if (!shell)
        return at;
    for (const QString &line : shell->split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

std::vector<qulonglong> X11Session::Stacking() const
{
    QProcess xprop;
    xprop.setProcessEnvironment(Environment());
    xprop.start(Tool("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    std::vector<qulonglong> windows;
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return windows;
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600003
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype hash = out.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return windows;
    for (const QString &id : out.mid(hash + 1).split(QLatin1Char(','))) {
        bool ok = false;
        // Base 0 reads the 0x prefix as hex, so 0x400007 becomes 4194311; pieces that do not parse
        // are dropped.
        const qulonglong w = id.trimmed().toULongLong(&ok, 0);
        if (ok)
            windows.push_back(w);
    }
    return windows;
}

bool X11Session::MoveTo(QPoint at) const
{
    return RunList({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
        .has_value();
}

bool X11Session::Click(QPoint at, int button) const
{
    // Above Qt's default double-click interval of 400 ms, with room.
    constexpr qint64 kDoubleClickRoomMs = 600;
    // Same button, under 10 px away and under 600 ms since the last click: waits out the rest of
    // the 600 ms so Qt does not join the two into a double-click; 200 ms after the last click it
    // waits 400 ms.
    if (lastClick_.isValid() && button == lastButton_ &&
        (at - lastClickAt_).manhattanLength() < 10 && lastClick_.elapsed() < kDoubleClickRoomMs)
        peers::RunEventsFor(int(kDoubleClickRoomMs - lastClick_.elapsed()));
    if (!MoveTo(at))
        return false;
    // Gives the client 100 ms with the pointer in place before the button is pressed.
    peers::RunEventsFor(100);
    const bool clicked = RunList({QStringLiteral("click"), QString::number(button)}).has_value();
    lastClick_.start();
    lastClickAt_ = at;
    lastButton_ = button;
    return clicked;
}

bool X11Session::Key(const char *key) const
{
    // --clearmodifiers keeps held modifier keys from changing the key sent.
    return Run({"key", "--clearmodifiers", key}).has_value();
}

void X11Session::Screenshot(const QString &name) const
{
    // Writes prefix_name.png under the directory set at build time; a failed capture is ignored.
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QProcess import;
    import.setProcessEnvironment(Environment());
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"),
                  QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(prefix_, name))});
    import.waitForFinished(10000);
}

} // namespace app_test
