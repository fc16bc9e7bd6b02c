#pragma once
// A private X server (Xvfb with a window manager) for the tests that drive the real program
// with real mouse clicks and key presses (xdotool), the tools that act on it, and the places of
// the table's controls on the 1024x768 design.
#include <QElapsedTimer>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QProcess;

namespace app_test {

// Centres of the bottom bar's buttons on the table surface.
inline const QPoint kStartButton(718 + 30, 699 + 15);
inline const QPoint kScoreBoardButton(648 + 30, 731 + 15);
// A bare spot of the table surface.
inline const QPoint kBareTable(300, 330);
// The play, hint and pass buttons (60x40 from (400, 470), each 1.3 widths right of the last).
inline const QPoint kPlayButton(400 + 30, 470 + 20);
inline const QPoint kHintButton(478 + 30, 470 + 20);
inline const QPoint kPassButton(556 + 30, 470 + 20);
// The claim and decline buttons (66x38 from (420, 470), 30 apart).
inline const QPoint kClaimButton(420 + 33, 470 + 19);
inline const QPoint kDeclineButton(516 + 33, 470 + 19);
// The exit confirmation's leave button, inside the dialog.
inline const QPoint kLeaveButton(45 + 32, 100 + 15);
// The visible strip of hand card i of 12.
QPoint HandCard(int i);

// The path of an installed program, empty when there is none.
QString Tool(const char *name);

class X11Session
{
public:
    // Screenshots go to the build folder's screenshot folder as <prefix>_<name>.png. The screen
    // is Xvfb's: width x height x depth.
    explicit X11Session(QString screenshotPrefix, QString screen = QStringLiteral("1024x768x24"));
    ~X11Session();
    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;

    // The first tool the session needs that is not installed, empty when all are.
    static QString MissingTool();

    // Starts the server and the window manager; Failures() says why not.
    bool Start();
    const QStringList &Failures() const { return failures_; }
    // Uses the server of a session that another process has started, as a client only.
    void Attach(const QString &display) { display_ = display; }

    const QString &Display() const { return display_; }
    QProcessEnvironment Environment() const;
    // What the client needs to show its windows on this server.
    std::vector<std::pair<QString, QString>> ClientEnvironment() const;

    // Runs xdotool; its output when it succeeded.
    std::optional<QString> Run(std::initializer_list<const char *> args) const;
    std::optional<QString> RunList(const QStringList &args) const;

    // The visible top-level window with this title (Qt may add the program's name), or 0.
    qulonglong Window(const QString &title) const;
    bool WaitForWindow(const QString &title, bool shown, int timeoutMs = 8000) const;
    // Waits for the window with this title and until the window manager has stopped placing
    // it; the window, or 0.
    qulonglong WaitForSettledWindow(const QString &title) const;
    // The window's position on the screen.
    QPoint Origin(qulonglong window) const;
    // The managed windows as the window manager stacks them, bottom first.
    std::vector<qulonglong> Stacking() const;

    // Moves the pointer there, and clicks (a move to where the pointer already is never ends
    // under --sync, so the move and the click are separate).
    bool MoveTo(QPoint at) const;
    // A click on the place of the last click comes after the double-click time at the earliest:
    // a player's second click there is a click of its own, not the second half of a double click.
    bool Click(QPoint at, int button = 1) const;
    bool Key(const char *key) const;

    void Screenshot(const QString &name) const;

private:
    bool StartServer(int n);
    bool StartWindowManager();
    void Stop();

    QString prefix_;
    QString screen_;
    QString display_;
    QStringList failures_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> wm_;
    mutable QElapsedTimer lastClick_;
    mutable QPoint lastClickAt_;
    mutable int lastButton_ = 0;
};

} // namespace app_test
