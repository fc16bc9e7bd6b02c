// The dispatcher's table and the three replies of the connection: the login reply, the
// reconnection reply and the server's notice.
#include "connection_test_support.h"

#include "game/connection/connection_replies.h"
#include "game/connection/dispatcher.h"
#include "game/lobby_link.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"
#include "platform/window_link.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "table/controls/picture_ids.h"
#include "table/dialogs/other_exit_form.h"
#include "table/main_form.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Dispatcher : public TableTest
{
protected:
    // Collects the text of every row in one of the form's Sysmsg lists. The tests read list 0 for
    // status lines and list 1 for the welcome line.
    QStringList SysLines(int list)
    {
        QStringList lines;
        for (int i = 0; i < Form().Sysmsg[std::size_t(list)]->count(); ++i)
            lines << Form().Sysmsg[std::size_t(list)]->item(i)->text();
        return lines;
    }
};

// Builds a login reply tagged 7, 8. Byte 11 holds the turn length in seconds, byte 15 the result
// and bytes 16 onward the page name.
InstructionBlock LoginReply(std::uint8_t result, std::uint8_t turnSeconds = 20,
                            const QByteArray &page = {})
{
    InstructionBlock b = TaggedBlock(InstrLoginReply, 7, 8);
    b[11] = turnSeconds;
    b[15] = result;
    // Copies at most 100 bytes, into bytes 16 to 115. A longer page is cut, and byte 116 keeps its
    // default value unless a test sets it.
    for (int i = 0; i < page.size() && 16 + i <= 115; ++i)
        b[16 + i] = std::uint8_t(page[i]);
    return b;
}

// --- The table ---

TEST_F(Dispatcher, EveryBlockButTheReconnectionReplyLeavesItsTag)
{
    // Covers numbers inside and outside the dispatcher's table, including 255. After each block
    // the reconnection tag must hold the block's two tag bytes.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9, 16, 17, 19, 20, 21, 23, 24, 28, 30, 255}) {
        SCOPED_TRACE(n);
        g_ReconnectTag = {0, 0};
        // The first tag byte is n + 1, so each pass leaves a value that differs from the reset {0,
        // 0} and from the pass before.
        InstructionBlock b = TaggedBlock(std::uint8_t(n), std::uint8_t(n + 1), 0xA5);
        HandleInstruction(b);
        EXPECT_EQ(g_ReconnectTag[0], std::uint8_t(n + 1));
        EXPECT_EQ(g_ReconnectTag[1], 0xA5);
    }
    // A nonzero tag set beforehand, so the check can see that an accepted reconnection reply
    // leaves it unchanged.
    g_ReconnectTag = {0x11, 0x22};
    InstructionBlock reply = TaggedBlock(InstrReconnectReply, 0x99, 0x98);
    reply[15] = 1;
    HandleInstruction(reply);
    EXPECT_EQ(g_ReconnectTag[0], 0x11);
    EXPECT_EQ(g_ReconnectTag[1], 0x22);
}

TEST_F(Dispatcher, NumbersOutsideTheTableChangeNothingButTheTag)
{
    g_bInGame = true;
    g_bLoginPending = true;
    for (int n : {5, 17, 30}) {
        InstructionBlock b = TaggedBlock(std::uint8_t(n), 1);
        // Result byte 1 would count as an acceptance if one of these numbers were handled as a
        // login or reconnection reply. Since the state stays unchanged, none of them is.
        b[15] = 1;
        HandleInstruction(b);
    }
    EXPECT_TRUE(g_bInGame);
    EXPECT_TRUE(g_bLoginPending);
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    // On failure, prints the raw trace so the stray events can be seen.
    EXPECT_TRUE(trace_.Events().empty()) << trace_.Raw().constData();
}

// --- Login reply ---

TEST_F(Dispatcher, AnAcceptedLoginStartsTheLoggedInState)
{
    // Both flags are set so the accepted login can be seen clearing them.
    g_bLoginPending = true;
    g_bHoldLeave = true;
    // The operator address becomes part of the welcome line in list 1. It is set back at the end
    // of the test for the tests that follow.
    g_sOperatorAddress = QStringLiteral("www.example.org");
    // Result 1 accepts the login, with a 15-second turn.
    InstructionBlock reply = LoginReply(1, 15);
    HandleInstruction(reply);

    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_TRUE(g_bCanReconnect);
    EXPECT_TRUE(g_bNewGamePending);
    EXPECT_FALSE(g_bLoginPending);
    EXPECT_FALSE(g_bHoldLeave);
    EXPECT_EQ(g_nMaxTimeouts, 2);
    EXPECT_EQ(g_nTurnSeconds, 15);
    EXPECT_TRUE(Form().TimerKeepAlive->isActive());
    // The keep-alive timer starts on acceptance with a 5000 ms interval.
    EXPECT_EQ(Form().TimerKeepAlive->interval(), 5000);
    EXPECT_EQ(SysLines(0), QStringList{kLoginAcceptedLine});
    EXPECT_EQ(SysLines(1), QStringList{QStringLiteral("欢迎进入www.example.org")});
    // The lobby must receive the login-sent message.
    EXPECT_TRUE(Lobby().WaitFor(kLobbyLoginSent));
    // With no page name in the reply, the web pane stays hidden.
    EXPECT_TRUE(g_sPageName.isEmpty());
    EXPECT_TRUE(Form().WebBrowser1->isHidden());
    g_sOperatorAddress = QStringLiteral("www.morvask.net");
}

TEST_F(Dispatcher, AwayModeMakesTheTurnOneSecondWhateverTheReplySays)
{
    // In away mode the turn length becomes 1 second, even when the reply asks for 30.
    g_bHidden = true;
    InstructionBlock reply = LoginReply(1, 30);
    HandleInstruction(reply);
    EXPECT_EQ(g_nTurnSeconds, 1);
}

TEST_F(Dispatcher, AnEmptyPageNameLeavesThePanesAsTheyWere)
{
    // A preset ad page, so the test can see that an empty page name does not overwrite it.
    g_sAdPage = QStringLiteral("before");
    InstructionBlock reply = LoginReply(1);
    HandleInstruction(reply);
    EXPECT_TRUE(g_sPageName.isEmpty());
    EXPECT_EQ(g_sAdPage, QStringLiteral("before"));
    EXPECT_TRUE(Form().WebBrowser1->LocationURL().isEmpty());
}

TEST_F(Dispatcher, AWebPageNameIsShownInTheFirstPaneAndNamesTheSeatChangePage)
{
    const QByteArray page = "http://127.0.0.1:9/table.html";
    InstructionBlock reply = LoginReply(1, 20, page);
    HandleInstruction(reply);
    EXPECT_EQ(g_sPageName, QString::fromLatin1(page));
    // The seat-change page is the page name with ".gamead" appended.
    EXPECT_EQ(g_sAdPage, QString::fromLatin1(page + ".gamead"));
    EXPECT_EQ(Form().WebBrowser1->LocationURL(), QString::fromLatin1(page));
    EXPECT_FALSE(Form().WebBrowser1->isHidden());
}

TEST_F(Dispatcher, APageNameOfAnotherSchemeNeverReachesThePane)
{
    // Each page name is stored as received. None of these schemes, nor a bare relative name, may
    // be loaded into or shown in the first pane.
    for (const QByteArray &page : {QByteArray("file:///etc/passwd"), QByteArray("javascript:x()"),
                                   QByteArray("qrc:/pictures/150.gif"), QByteArray("table.html")}) {
        SCOPED_TRACE(page.constData());
        InstructionBlock reply = LoginReply(1, 20, page);
        HandleInstruction(reply);
        EXPECT_EQ(g_sPageName, QString::fromLatin1(page));
        EXPECT_TRUE(Form().WebBrowser1->LocationURL().isEmpty());
        EXPECT_TRUE(Form().WebBrowser1->isHidden());
    }
}

TEST_F(Dispatcher, APageNameWithoutAZeroByteRunsToByte115)
{
    // A 9-byte prefix plus 91 bytes makes exactly 100, filling bytes 16 to 115 with no zero byte.
    // The 'X' at byte 116 must not appear in the name.
    const QByteArray page = "http://h/" + QByteArray(91, 'p');
    ASSERT_EQ(page.size(), 100);
    InstructionBlock reply = LoginReply(1, 20, page);
    reply[116] = 'X';
    HandleInstruction(reply);
    EXPECT_EQ(g_sPageName, QString::fromLatin1(page));
}

// A refused result code paired with the reason line it must show.
struct Refusal
{
    std::uint8_t result;
    const char *line;
};

class LoginRefused : public Dispatcher, public testing::WithParamInterface<Refusal>
{};

TEST_P(LoginRefused, ShowsTheReasonRestoresTheLobbyAndEnds)
{
    // The handler runs in a death-test child process. It must end with status 1 and a
    // standard-error line matching the pattern. If HandleInstruction returns instead, _Exit(3)
    // makes the status check fail.
    EXPECT_EXIT(
        {
            InstructionBlock reply = LoginReply(GetParam().result);
            HandleInstruction(reply);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the table server .* refused the login");
    // The trace and the lobby are read after the child has ended, so their contents were recorded
    // by the child. The reason must appear once as a system line and once in a message box.
    const QString reason = QString::fromUtf8(GetParam().line);
    const auto sys = trace_.Events(QStringLiteral("sysmsg"));
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].value(2), reason);
    const auto boxes = trace_.Events(QStringLiteral("msgbox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].value(2), reason);
    const auto end = trace_.Events(QStringLiteral("end"));
    ASSERT_EQ(end.size(), 1u);
    // The lobby must be told "connecting" and must receive a WM_SYSCOMMAND. It must never receive
    // the login-sent message.
    EXPECT_TRUE(Lobby().WaitFor(kLobbyConnecting));
    EXPECT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 1, true));
    EXPECT_EQ(Lobby().Count(kLobbyLoginSent), 0);
}

// Result 2 has its own text, while results 0 and 3 share the verification-error text.
INSTANTIATE_TEST_SUITE_P(Results, LoginRefused,
                         testing::Values(Refusal{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
                                         Refusal{0, "验证错误，请重新在大厅就座后进入游戏！"},
                                         Refusal{3, "验证错误，请重新在大厅就座后进入游戏！"}),
                         [](const testing::TestParamInfo<Refusal> &info) {
                             // Names the instances result2, result0 and result3.
                             return "result" + std::to_string(info.param.result);
                         });

// --- Reconnection reply ---

TEST_F(Dispatcher, AnAcceptedReconnectionRestoresTheLoggedInStateOnly)
{
    // A page name set beforehand, to show that a reconnection leaves it alone.
    g_sPageName = QStringLiteral("kept");
    g_bLoginPending = true; // set when the reconnect block went out
    InstructionBlock reply = TaggedBlock(InstrReconnectReply, 0);
    reply[15] = 1;
    HandleInstruction(reply);
    // A pending login must be cleared even though reconnecting does not go through the login
    // reply.
    EXPECT_FALSE(g_bLoginPending)
        << "the lobby's close request must not be told a login is pending";
    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_TRUE(g_bReconnected);
    // The send timer slot is turned on again after the reconnection.
    EXPECT_TRUE(g_TimerOn[kSlotSend]);
    EXPECT_FALSE(g_bCanReconnect) << "kept as it was";
    EXPECT_FALSE(Form().TimerKeepAlive->isActive()) << "kept as it was";
    EXPECT_EQ(g_sPageName, QStringLiteral("kept"));
    EXPECT_EQ(SysLines(0), QStringList{kReconnectAcceptedLine});
    EXPECT_TRUE(SysLines(1).isEmpty());
}

TEST_F(Dispatcher, ARefusedReconnectionShowsItsBoxRestoresTheLobbyAndEnds)
{
    // Same pattern as the refused login. Result 2 refuses the reconnection, and the child must
    // exit with status 1.
    EXPECT_EXIT(
        {
            InstructionBlock reply = TaggedBlock(InstrReconnectReply, 0);
            reply[15] = 2;
            HandleInstruction(reply);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the table server .* refused the reconnection");
    const auto boxes = trace_.Events(QStringLiteral("msgbox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].value(2), kReconnectRefusedText);
    EXPECT_EQ(trace_.Events(QStringLiteral("end")).size(), 1u);
    EXPECT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 1, true));
}

// --- Notice ---

InstructionBlock Notice(const QByteArray &text)
{
    // Copies the text from byte 16 up to the end of the block. Any byte the text does not reach
    // stays at its default.
    InstructionBlock b = TaggedBlock(InstrNotice, 0);
    for (int i = 0; i < text.size() && 16 + i < kBlockSize; ++i)
        b[16 + i] = std::uint8_t(text[i]);
    return b;
}

TEST_F(Dispatcher, ANoticeWaitsTwoSecondsWithNothingRunningThenShowsItsBox)
{
    g_bInGame = true;
    Form().setGeometry(100, 50, 1024, 768);
    Form().show();
    bool timerRan = false;
    // A 10 ms single-shot timer. It could only run if the two-second pause processed events.
    QTimer::singleShot(10, [&] { timerRan = true; });
    const QByteArray gbk("\xb1\xbe\xd7\xc0\xd2\xd1\xbd\xe2\xc9\xa2"); // 本桌已解散
    InstructionBlock notice = Notice(gbk);
    QElapsedTimer clock;
    clock.start();
    HandleInstruction(notice);
    const qint64 took = clock.elapsed();
    // The lower bound leaves 10 ms of slack for timer granularity. The upper bound shows the pause
    // happens once.
    EXPECT_GE(took, 1990);
    EXPECT_LT(took, 10000) << "one 2 s pause, not several";
    EXPECT_FALSE(timerRan) << "the wait runs no message loop";

    EXPECT_FALSE(g_bInGame);
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    OtherExitForm *box = Form().frmOtherExit.IfLoaded();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->Label1->text(), QStringLiteral("本桌已解散"));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // The box is centred on the form. With the form at x 100 and 1024 wide, a box of width w lands
    // at (1024 − w) / 2 + 100.
    EXPECT_EQ(box->x(), (Form().width() - box->width()) / 2 + Form().x());
    EXPECT_EQ(box->y(), (Form().height() - box->height()) / 2 + Form().y());
    ASSERT_TRUE(Form().Hero.IsLoaded());
    EXPECT_TRUE(Form().Hero.IfLoaded()->isVisible());
    // Exactly one picture change for AnNiu(2), to picture 6 of g_ButtonRes.
    const auto pictures = trace_.Events(QStringLiteral("picture"), QStringLiteral("AnNiu(2)"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].value(2).toInt(), PictureId(g_ButtonRes, 6));
    const auto notices = trace_.Events(QStringLiteral("notice"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].value(1), QStringLiteral("本桌已解散"));
    EXPECT_EQ(Form().Winsock1->State(), 0) << "the socket and the seat stay as they are";
}

TEST_F(Dispatcher, ANoticeInAwayModeShowsNoHallOfFame)
{
    // Automatic away mode still shows the notice box, but not the Hero window.
    g_bHiddenAuto = true;
    InstructionBlock notice = Notice("bye");
    HandleInstruction(notice);
    EXPECT_FALSE(Form().Hero.IsLoaded() && Form().Hero.IfLoaded()->isVisible());
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    EXPECT_EQ(Form().frmOtherExit.IfLoaded()->Label1->text(), QStringLiteral("bye"));
}

// Bytes 16 to 215 give 200 bytes of text. A double-byte GBK character whose lead byte sits at 215
// may take its second byte from 216.
TEST(NoticeText, ReadsBytes16To215AndLetsTheLastCharacterTakeByte216)
{
    // 0xD6 0xD0 is 中.
    struct Case
    {
        const char *name;
        QByteArray bytes; // from byte 16 on
        QString text;
    };
    const QByteArray fill(198, 'a'); // bytes 16..213
    // With the fill covering bytes 16 to 213, the cases work as follows. In pairAt214, the pair
    // sits at 214 and 215 and the 'z' at 216 is dropped. In leadAt215JoinsByte216, the lead at 215
    // takes 216 and the 'z' at 217 is dropped. In nothingStartsAt216, 216 is never read. In
    // leadAt215BeforeAZero, a lead followed by a zero gives '?'. In fullAscii, only 200 of the 201
    // bytes are kept.
    const std::vector<Case> cases = {
        {"zeroEnds", QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {"pairAt214", fill + "\xd6\xd0" + "z", QString(fill) + QStringLiteral("中")},
        {"leadAt215JoinsByte216", fill + "b\xd6\xd0" + "z", QString(fill) + "b中"},
        {"nothingStartsAt216", fill + "bc" + "z", QString(fill) + "bc"},
        {"leadAt215BeforeAZero", fill + "b\xd6" + QByteArray(1, '\0'), QString(fill) + "b?"},
        {"fullAscii", QByteArray(201, 'q'), QString(200, QLatin1Char('q'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is wrapped into a notice block, and its text is decoded from that block.
        EXPECT_EQ(NoticeText(Notice(c.bytes)), c.text);
    }
}

} // namespace
