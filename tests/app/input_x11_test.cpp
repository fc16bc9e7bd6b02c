// The table input end to end: the real program on a private X server (Xvfb with a window
// manager), driven only by real mouse clicks and key presses (xdotool) at the places the table's
// layout gives, against the scripted table server. Screenshots of each step are kept in the
// build folder.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace app_test {
namespace {

constexpr int kLocalSeat = 4;

// Centres of the bottom bar's buttons on the table surface of the 1024x768 design.
const QPoint kStartButton(718 + 30, 699 + 15);
const QPoint kScoreBoardButton(648 + 30, 731 + 15);
// A bare spot of the table surface.
const QPoint kBareTable(300, 330);
// The play, hint and pass buttons (60x40 from (400, 470), each 1.3 widths right of the last).
const QPoint kPlayButton(400 + 30, 470 + 20);
const QPoint kHintButton(478 + 30, 470 + 20);
const QPoint kPassButton(556 + 30, 470 + 20);
// The visible strip of hand card i of 12: Left = 500 - (12 x 0.11 + 0.39) x 90 + i x 0.22 x 90,
// Top 565.
QPoint HandCard(int i)
{
    return {int(500 - (12 * 0.11 + 0.39) * 90 + i * 0.22 * 90 + 8), 565 + 60};
}
// The exit confirmation's leave button, inside the dialog.
const QPoint kLeaveButton(45 + 32, 100 + 15);

QString Tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QByteArray LocalPlayerBlock()
{
    return peers::PlayerInfo({.localBit = kLocalSeat,
                              .seatBit = kLocalSeat,
                              .nicknameGbk = QByteArray::fromHex("b6abb7e7"), // "东风"
                              .avatar = "m3",
                              .coins = 19999,
                              .account = "alice"});
}

// A private X server with a window manager, and the tools that act on it.
class X11Session
{
public:
    ~X11Session()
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

    bool Start()
    {
        for (int n = 140; n < 200; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            server_ = std::make_unique<QProcess>();
            server_->start(Tool("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (peers::WaitUntil([&] { return QFile::exists(socket); }, 15000))
                break;
            server_->kill();
            server_->waitForFinished(3000);
            server_.reset();
        }
        if (!server_)
            return false;
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessEnvironment(Environment());
        wm_->start(Tool("openbox"), {});
        if (!wm_->waitForStarted(5000))
            return false;
        // The window manager owns the screen once it has set its supporting window.
        QProcess xprop;
        xprop.setProcessEnvironment(Environment());
        return peers::WaitUntil(
            [&] {
                xprop.start(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                xprop.waitForFinished(5000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            15000);
    }

    const QString &Display() const { return display_; }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    // Runs xdotool; its output when it succeeded.
    std::optional<QString> Run(std::initializer_list<const char *> args) const
    {
        QStringList list;
        for (const char *a : args)
            list << QString::fromUtf8(a);
        return RunList(list);
    }
    std::optional<QString> RunList(const QStringList &args) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(Environment());
        xdotool.start(Tool("xdotool"), args);
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
    }

    // The visible top-level window with this title (Qt may add the program's name), or 0.
    qulonglong Window(const QString &title) const
    {
        const auto found =
            RunList({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^%1( — .*)?$").arg(title)});
        return found ? found->section(QLatin1Char('\n'), 0, 0).toULongLong() : 0;
    }
    bool WaitForWindow(const QString &title, bool shown, int timeoutMs = 8000) const
    {
        return peers::WaitUntil([&] { return (Window(title) != 0) == shown; }, timeoutMs);
    }
    // The window's position on the screen.
    QPoint Origin(qulonglong window) const
    {
        const auto shell = RunList({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                    QString::number(window)});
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
    // Moves the pointer there and clicks (a move to where the pointer already is never ends
    // under --sync, so the move and the click are separate).
    bool MoveTo(QPoint at) const
    {
        return RunList(
                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
            .has_value();
    }
    bool Click(QPoint at, int button = 1) const
    {
        if (!MoveTo(at))
            return false;
        peers::RunEventsFor(100);
        return RunList({QStringLiteral("click"), QString::number(button)}).has_value();
    }
    bool Key(const char *key) const { return Run({"key", "--clearmodifiers", key}).has_value(); }

    void Screenshot(const QString &name) const
    {
        const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QProcess import;
        import.setProcessEnvironment(Environment());
        import.start(QStringLiteral("import"),
                     {QStringLiteral("-window"), QStringLiteral("root"),
                      QDir(dir).filePath(QStringLiteral("input_x11_%1.png").arg(name))});
        import.waitForFinished(10000);
    }

private:
    QString display_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> wm_;
};

QByteArray Cards(QByteArray block, int offset, const std::vector<std::uint32_t> &cards)
{
    for (std::size_t k = 0; k < cards.size(); ++k)
        peers::PutLe32(block, offset + 4 * int(k), cards[k]);
    return block;
}

std::uint32_t CardValue(int id, int rank, int suit)
{
    return (std::uint32_t(id) << 24) | (std::uint32_t(rank) << 8) | std::uint32_t(suit);
}

// A play report: actor, next seat, action (1 pass, 2 play), trick state, type and cards.
QByteArray Report(int actor, int next, int action, int trick, int type = 0,
                  const std::vector<std::uint32_t> &cards = {})
{
    return Cards(peers::MakeBlock(6, {{6, actor},
                                      {11, next},
                                      {12, action},
                                      {13, trick},
                                      {17, int(cards.size())},
                                      {18, type}}),
                 20, cards);
}

class InputX11Test : public AppTest
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool", "openbox", "import", "xprop"}) {
            if (Tool(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        }
        AppTest::SetUp();
        ASSERT_TRUE(x11.Start()) << "no private X server";
    }

    // Logs in, seats the local player and finds the table window.
    void Seat()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        // In the sanitizer build, no strict string checks for the client on X: libxkbcommon-x11
        // gives strndup a name without a terminator and its length.
        StartClient(line.Text(), {{QStringLiteral("DISPLAY"), x11.Display()},
                                  {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                  {QStringLiteral("ASAN_OPTIONS"),
                                   QStringLiteral("detect_leaks=1:abort_on_error=0")}});
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 15000)) << Dump().toStdString();
        ASSERT_TRUE(server.Send(LocalPlayerBlock()));
        ASSERT_TRUE(WaitForTrace(
            TraceLine({QStringLiteral("picture"), QStringLiteral("Tou(0)"), QStringLiteral("242")}),
            5000));
        ASSERT_TRUE(x11.WaitForWindow(kTableCaption, true));
        table = x11.Window(kTableCaption);
        // The window manager may still place the frame: wait until the window stays put.
        QPoint last = x11.Origin(table);
        ASSERT_TRUE(peers::WaitUntil(
            [&] {
                peers::RunEventsFor(300);
                const QPoint now = x11.Origin(table);
                return std::exchange(last, now) == now;
            },
            10000));
    }

    // Read each time: a click must land where the window is now.
    QPoint OnTable(QPoint p) const { return x11.Origin(table) + p; }

    X11Session x11;
    qulonglong table = 0;
};

TEST_F(InputX11Test, ScoreBoardStartAwayModeAndLeavingWithRealClicksAndKeys)
{
    Seat();
    x11.Screenshot(QStringLiteral("01_seated"));

    // The score board opens and closes from its button. The button's hover picture shows the
    // client has the pointer over it before the press.
    ASSERT_TRUE(x11.MoveTo(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("picture"), QStringLiteral("AnNiu(5)"), QStringLiteral("163")}),
        5000))
        << Dump().toStdString();
    ASSERT_TRUE(x11.Click(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), true)) << Dump().toStdString();
    x11.Screenshot(QStringLiteral("02_score_board"));
    ASSERT_TRUE(x11.Click(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), false));
    x11.Screenshot(QStringLiteral("03_score_board_closed"));

    // Start: one ready block, however often the latched button is pressed.
    const qint64 pressedAt = server.ElapsedMs();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000)) << Dump().toStdString();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    peers::RunEventsFor(500);
    ASSERT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_EQ(server.ReceivedWith(16).front().bytes,
              peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    EXPECT_LT(server.ReceivedWith(16).front().atMs - pressedAt, 5000)
        << "the click sent it, not the 15-second countdown";
    x11.Screenshot(QStringLiteral("04_ready"));

    // F1 on the table: away mode minimises the table and the lobby.
    const int lobbyMinimisedBefore = SysCommandCount(kScMinimize);
    ASSERT_TRUE(x11.Click(OnTable(kBareTable)));
    ASSERT_TRUE(x11.Key("F1"));
    ASSERT_TRUE(x11.WaitForWindow(kTableCaption, false)) << Dump().toStdString();
    EXPECT_TRUE(WaitForSysCommand(kScMinimize, lobbyMinimisedBefore + 1, 5000));
    x11.Screenshot(QStringLiteral("05_away"));

    // Restoring the window ends away mode; the lobby goes down again behind it.
    const int lobbyMinimisedAway = SysCommandCount(kScMinimize);
    ASSERT_TRUE(x11.RunList({QStringLiteral("windowactivate"), QString::number(table)}));
    ASSERT_TRUE(x11.WaitForWindow(kTableCaption, true));
    EXPECT_TRUE(WaitForSysCommand(kScMinimize, lobbyMinimisedAway + 1, 5000));
    peers::RunEventsFor(500);
    x11.Screenshot(QStringLiteral("06_back"));

    // Esc opens the exit confirmation; its leave button leaves the table.
    ASSERT_TRUE(x11.Click(OnTable(kBareTable)));
    ASSERT_TRUE(x11.Key("Escape"));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("退出"), true)) << Dump().toStdString();
    x11.Screenshot(QStringLiteral("07_exit_dialog"));
    const qulonglong exitDialog = x11.Window(QStringLiteral("退出"));
    const int restoresBefore = SysCommandCount(kScRestore);
    ASSERT_TRUE(x11.Click(x11.Origin(exitDialog) + kLeaveButton));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(16).size() == 2; }, 5000))
        << Dump().toStdString();
    EXPECT_EQ(server.ReceivedWith(16).back().bytes,
              peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    EXPECT_TRUE(WaitForSysCommand(kScRestore, restoresBefore + 1, 5000));
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 5000));
    EXPECT_TRUE(x11.WaitForWindow(QStringLiteral("退出"), false));
    x11.Screenshot(QStringLiteral("08_left"));
    EXPECT_TRUE(ClientRunning()) << "the program waits for the lobby's next request";
}

TEST_F(InputX11Test, AHandPlayedWithClicksRaisingPlayingPassingAndAHint)
{
    Seat();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000));

    // Four triples of 4, 6, 8 and 10: any three neighbours of the sorted hand are one triple.
    std::vector<std::uint32_t> hand;
    for (int rank : {4, 6, 8, 10}) {
        for (int suit : {1, 2, 4})
            hand.push_back(CardValue(int(hand.size()), rank, suit));
    }
    ASSERT_TRUE(server.Send(Cards(peers::MakeBlock(1, {{6, kLocalSeat}, {8, 12}}), 16, hand)));
    // Seat 8 is the Vexar; aces are wild and nobody holds one.
    ASSERT_TRUE(server.Send(peers::MakeBlock(3, {{6, 8}, {14, 1}, {15, 14}})));
    ASSERT_TRUE(server.Send(Report(8, kLocalSeat, 0, 1)));
    peers::RunEventsFor(3000); // the deal's flights and the indicator card
    x11.Screenshot(QStringLiteral("10_dealt"));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(x11.Click(OnTable(HandCard(i))));
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("11_three_raised"));
    ASSERT_TRUE(x11.Click(OnTable(kBareTable), 3)); // the right button plays
    ASSERT_TRUE(server.WaitForInstruction(7, 5000)) << Dump().toStdString();
    const QByteArray play = server.ReceivedWith(7).back().bytes;
    EXPECT_EQ(int(std::uint8_t(play[15])), 2) << "a play";
    EXPECT_EQ(int(std::uint8_t(play[17])), 3);
    EXPECT_EQ(int(std::uint8_t(play[18])), 6) << "a triple";
    x11.Screenshot(QStringLiteral("12_played"));

    // Seat 2 answers with a bomb: the player passes with the pass button.
    ASSERT_TRUE(
        server.Send(Report(kLocalSeat, 2, 2, 0, 6, {CardValue(std::uint8_t(play[20]), 4, 1)})));
    ASSERT_TRUE(
        server.Send(Report(2, kLocalSeat, 2, 0, 8,
                           {CardValue(120, 13, 1), CardValue(121, 13, 2), CardValue(122, 13, 4)})));
    peers::RunEventsFor(1500);
    x11.Screenshot(QStringLiteral("13_bomb_to_beat"));
    ASSERT_TRUE(x11.Click(OnTable(kPassButton)));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(7).size() == 2; }, 5000))
        << Dump().toStdString();
    EXPECT_EQ(int(std::uint8_t(server.ReceivedWith(7).back().bytes[15])), 1) << "a pass";

    // A single 3 to beat: the hint raises a card that beats it and the play button plays it.
    ASSERT_TRUE(server.Send(Report(8, kLocalSeat, 2, 0, 1, {CardValue(123, 3, 8)})));
    peers::RunEventsFor(1500);
    ASSERT_TRUE(x11.Click(OnTable(kHintButton)));
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("14_hint"));
    ASSERT_TRUE(x11.Click(OnTable(kPlayButton)));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(7).size() == 3; }, 5000))
        << Dump().toStdString();
    const QByteArray single = server.ReceivedWith(7).back().bytes;
    EXPECT_EQ(int(std::uint8_t(single[15])), 2);
    EXPECT_EQ(int(std::uint8_t(single[17])), 1);
    EXPECT_EQ(int(std::uint8_t(single[18])), 1) << "a single";
    x11.Screenshot(QStringLiteral("15_hint_played"));
}

} // namespace
} // namespace app_test
