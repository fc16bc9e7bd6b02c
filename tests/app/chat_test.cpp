// Chat lines from the scripted server reaching the running program: the history, the message
// strip and the chat button's blink.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace app_test {
namespace {

constexpr int kChatAliceSeat = 4; // alice; seat 8 sits on her left, 1 opposite

// Player information of a seat as the server sends it to alice.
QByteArray SeatedPlayer(int seat, const QByteArray &account, const QByteArray &nicknameGbk)
{
    return peers::PlayerInfo({.localBit = kChatAliceSeat,
                              .seatBit = seat,
                              .nicknameGbk = nicknameGbk,
                              .account = account});
}

QByteArray ChatFrom(int sender, const QByteArray &textGbk, int target = 0)
{
    QByteArray b = peers::MakeBlock(19, {{6, sender}, {11, target}});
    peers::PutBytes(b, 16, textGbk);
    return b;
}

const QByteArray kChatEast = QByteArray::fromHex("b6abb7e7");       // 东风, alice's nickname
const QByteArray kChatSouth = QByteArray::fromHex("c4cfb7e7");      // 南风
const QByteArray kChatWest = QByteArray::fromHex("cef7b7e7");       // 西风
const QByteArray kChatSaid = QByteArray::fromHex("cbb5b5c0a3ba20"); // 说道：and a blank
const QByteArray kChatHello = QByteArray::fromHex("c4e3bac3");      // 你好

class ChatLines : public AppTest
{
protected:
    int ButtonPictures() const
    {
        int n = 0;
        for (const QString &l : Trace())
            n += l.startsWith(QStringLiteral("picture\tAnNiu(1)\t")) ? 1 : 0;
        return n;
    }
};

TEST_F(ChatLines, LinesOfOthersAndTheOwnEchoReachHistoryStripAndButton)
{
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
    ASSERT_TRUE(server.Send(SeatedPlayer(kChatAliceSeat, "alice", kChatEast)));
    ASSERT_TRUE(server.Send(SeatedPlayer(8, "bob", kChatSouth)));
    ASSERT_TRUE(server.Send(SeatedPlayer(1, "carol", kChatWest)));
    ASSERT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("picture"), QStringLiteral("Tou(2)"), QStringLiteral("240")}),
        5000))
        << Dump().toStdString();

    // bob to the table, naming alice: shown as said, and the chat button blinks.
    const int before = ButtonPictures();
    ASSERT_TRUE(server.Send(ChatFrom(8, kChatSouth + kChatSaid + kChatHello + kChatEast)));
    const QString fromBob = QStringLiteral("南风说道： 你好东风");
    ASSERT_TRUE(WaitForTrace(TraceLine({QStringLiteral("chat"), fromBob}), 5000))
        << Dump().toStdString();
    EXPECT_TRUE(WaitForTrace(SysMsg(1, fromBob), 1000));
    // Eight blink steps, the button's two pictures in turn.
    EXPECT_TRUE(peers::WaitUntil([&] { return ButtonPictures() >= before + 8; }, 10000))
        << Dump().toStdString();

    // alice's own line comes back with "你" for her name; carol whispers to her.
    ASSERT_TRUE(server.Send(ChatFrom(kChatAliceSeat, kChatEast + kChatSaid + kChatHello)));
    ASSERT_TRUE(server.Send(ChatFrom(1, kChatHello, kChatAliceSeat)));
    const QString own = QStringLiteral("你说道： 你好");
    const QString whisper = QStringLiteral("西风对你说道： 你好");
    ASSERT_TRUE(WaitForTrace(TraceLine({QStringLiteral("chat"), whisper}), 5000))
        << Dump().toStdString();
    EXPECT_EQ(TraceCount(TraceLine({QStringLiteral("chat"), own})), 1);
    // The strip holds the last two lines, the newest below (traced just after the chat line).
    EXPECT_TRUE(WaitForTrace(SysMsg(1, whisper), 1000));
    EXPECT_EQ(TraceCount(SysMsg(0, own)), 1);
    EXPECT_EQ(TraceCount(SysMsg(1, whisper)), 1);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
