// The play reports against the scripted server: another seat's bomb shown with its bubble,
// cards and voice, the play countdown passing once for the local player, and the report of
// that pass sounding.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace app_test {
namespace {

// The local player "alice" sits on seat 4; seat 8 is on her left and seat 2 on her right. With
// three players the ready countdown does not start.
constexpr int kAlice = 4;
constexpr int kBob = 8;
constexpr int kDave = 2;

QByteArray PlayerBlock(int seat, const QByteArray &account, const QByteArray &avatar)
{
    return peers::PlayerInfo({.localBit = kAlice,
                              .seatBit = seat,
                              .nicknameGbk = account,
                              .avatar = avatar,
                              .coins = 5000,
                              .account = account});
}

std::uint32_t Card(int rank, int suitBit, int id)
{
    return std::uint32_t(id) << 24 | std::uint32_t(rank) << 8 | std::uint32_t(suitBit);
}

class PlayReportsTest : public AppTest
{
protected:
    void SeatThree()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
        ASSERT_TRUE(server.Send(PlayerBlock(kAlice, "alice", "m3")));
        ASSERT_TRUE(server.Send(PlayerBlock(kBob, "bob", "w10")));
        ASSERT_TRUE(server.Send(PlayerBlock(kDave, "dave", "w2")));
        ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("Tou(3)"), 251), 5000));
    }
    static QString Picture(const QString &control, int id)
    {
        return TraceLine({QStringLiteral("picture"), control, QString::number(id)});
    }
    static QString Sound(const QString &operation, const QString &file, const QString &extra)
    {
        return TraceLine({QStringLiteral("sound"), operation, file, extra});
    }
};

TEST_F(PlayReportsTest, ABombThenTheCountdownPassesOnceForThePlayer)
{
    SeatThree();
    // Bob, on the left, plays four aces; alice must beat them.
    ASSERT_TRUE(server.Send(
        peers::PlayReport(kBob, kAlice, 2, 0, 9,
                          {Card(14, 1, 40), Card(14, 2, 41), Card(14, 4, 42), Card(14, 8, 43)})));
    // The aces' faces in the large and the small card set; the cards are drawn last.
    const int large[] = {14, 30, 46, 62};
    const int small[] = {301, 314, 327, 340};
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            return TraceCount(Picture(QStringLiteral("cardImage1(3)"), large[3])) +
                       TraceCount(Picture(QStringLiteral("cardImage1(3)"), small[3])) ==
                   1;
        },
        5000));
    EXPECT_EQ(
        TraceCount(Sound(QStringLiteral("effect"),
                         QStringLiteral("\\..\\common\\orvel\\zhadan.wav"), QStringLiteral("3"))),
        1);
    EXPECT_EQ(TraceCount(Picture(QStringLiteral("Speak(1)"), 220)), 1);
    for (int k = 0; k < 4; ++k) {
        const QString card = QStringLiteral("cardImage1(%1)").arg(k);
        EXPECT_EQ(TraceCount(Picture(card, large[k])) + TraceCount(Picture(card, small[k])), 1)
            << k;
    }
    EXPECT_EQ(
        TraceCount(Sound(QStringLiteral("wave"), QStringLiteral("\\..\\common\\kest\\sys070.wav"),
                         QStringLiteral("once"))),
        1);

    // Ten seconds on, the countdown passes for her: one pass, byte for byte.
    ASSERT_TRUE(peers::WaitUntil([&] { return !server.ReceivedWith(7).empty(); }, 15000))
        << Dump().toStdString();
    const QByteArray pass = peers::MakeBlock(7, {{6, kAlice}, {15, 1}});
    ASSERT_EQ(server.ReceivedWith(7).size(), 1u);
    EXPECT_EQ(server.ReceivedWith(7)[0].bytes, pass);

    // The server reports her pass and hands the turn to dave: the pass sound, and no bubble at
    // the local seat.
    ASSERT_TRUE(server.Send(peers::PlayReport(kAlice, kDave, 1, 0)));
    ASSERT_TRUE(WaitForTrace(Sound(QStringLiteral("wave"),
                                   QStringLiteral("\\..\\common\\dravik\\sys080.wav"),
                                   QStringLiteral("once")),
                             5000));
    for (const QString &l : Trace())
        EXPECT_FALSE(l.startsWith(QStringLiteral("picture\tSpeak(0)"))) << l.toStdString();
    EXPECT_EQ(server.ReceivedWith(7).size(), 1u);
}

} // namespace
} // namespace app_test
