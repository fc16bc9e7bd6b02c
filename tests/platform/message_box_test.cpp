// Message boxes: the real box, the test recorder, and the trace mode (run as a process).
#include "platform/message_box.h"

#include "probe_runner.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Clears the hook when the test ends, even after a failed ASSERT. Without it, later tests would
// keep calling a recorder whose captured vector no longer exists.
struct HookGuard
{
    ~HookGuard() { platform::SetMessageBoxHookForTesting(nullptr); }
};

TEST(MessageBox, RecorderGetsTextAndTitleWithTheApplicationsTitleByDefault)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Morvask"));
    HookGuard guard;
    std::vector<std::pair<QString, QString>> shown;
    // The hook takes each call in place of a box. The second call below passes no title, so the
    // recorder should see the display name set above as its title.
    platform::SetMessageBoxHookForTesting(
        [&](const QString &text, const QString &title) { shown.emplace_back(text, title); });
    platform::ShowMessageBox(QStringLiteral("Morvask已经运行！"), QStringLiteral("警告"));
    platform::ShowMessageBox(QStringLiteral("通过代理连接主站失败！"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              std::make_pair(QStringLiteral("Morvask已经运行！"), QStringLiteral("警告")));
    EXPECT_EQ(shown[1],
              std::make_pair(QStringLiteral("通过代理连接主站失败！"), QStringLiteral("Morvask")));
}

TEST(MessageBox, RealBoxShowsPlainTextWithOkOnlyAndWaitsForIt)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Morvask"));
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QList<QAbstractButton *> buttons;
    bool clicked = false;
    // ShowMessageBox returns only after its modal box closes. A timer firing inside the box's own
    // event loop is therefore the only way to read the box and answer it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Once clicked is set, later ticks do nothing, so a box that is still closing is not read
        // twice.
        if (!box || clicked)
            return;
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->buttons();
        clicked = true;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    // Never hang: whatever is modal goes after a while.
    QTimer::singleShot(10000, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    // The text holds markup. It must come back unchanged but be shown as plain text, which is
    // checked below.
    platform::ShowMessageBox(QStringLiteral("<b>重连服务器失败，退出后请重新入座！</b>"));
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(title, QStringLiteral("Morvask"));
    EXPECT_EQ(text, QStringLiteral("<b>重连服务器失败，退出后请重新入座！</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    // A single button means the box offers OK and nothing else.
    EXPECT_EQ(buttons.size(), 1);
}

// Runs the probe with the trace on and returns its trace lines. A box that waited for a click
// would keep the probe from ending.
std::vector<QStringList> RunProbe(const char *what)
{
    const probe::Result r = probe::Run(QString::fromLatin1(what), {}, true);
    EXPECT_TRUE(r.finished) << "the probe hangs";
    EXPECT_EQ(r.exitCode, 0);
    return r.trace;
}

TEST(MessageBox, TracedAndAnsweredAtOnceWhileTheTraceIsOn)
{
    // The probe shows one box with a title and one without. The second trace line must carry the
    // display name the probe sets as its title.
    const std::vector<QStringList> lines = RunProbe("msgbox");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (QStringList{QStringLiteral("msgbox"), QStringLiteral("警告"),
                                     QStringLiteral("本游戏需从游戏大厅中启动！")}));
    EXPECT_EQ(lines[1], (QStringList{QStringLiteral("msgbox"), QStringLiteral("Morvask"),
                                     QStringLiteral("请求代理失败！")}));
}

TEST(TraceEvents, EveryKindWritesItsFieldsInOrder)
{
    // The probe calls TraceLobby(In, 0x112, 0xF120, 7). The message code is written in hex and the
    // two parameters in decimal, so 0xF120 becomes 61728. A call without parameters writes 0 0,
    // and a sound call without a name or value leaves those fields empty.
    const std::vector<QStringList> lines = RunProbe("kinds");
    const std::vector<QStringList> expected = {
        {"sysmsg", "0", "正在连接服务器..."},
        {"notice", "网络已断开"},
        {"window", "normal"},
        {"window", "minimized"},
        {"window", "hidden"},
        {"lobby", "out", "0x303", "0", "0"},
        {"lobby", "in", "0x112", "61728", "7"},
        {"sound", "init", "", ""},
        {"sound", "wave", "music/majiang.wav", "loop"},
        {"sound", "wave", "music/tishi.wav", "once"},
        {"sound", "stop", "", ""},
        {"sound", "volume", "", "3000"},
        {"sound", "effect", "orvel/zhadan.wav", "3"},
        {"picture", "AnNiu(2)", "46"},
        {"end", "lobby window gone"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

} // namespace
