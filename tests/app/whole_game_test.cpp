// Whole games of the real client against the table emulator's three computer players, the
// local seat left to its countdowns (the client switches itself to away mode after two play
// timeouts): every block the client sends is checked by the emulator's rules, and the score
// board the client records agrees with the table on every hand, across a dropped link.
#include "client_run.h"
#include "table_agreement.h"

#include "table_emulator.h"
#include "wait.h"

#include <QLatin1Char>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace app_test {
namespace {

class WholeGameTest : public AppTest
{
protected:
    void Play(peers::TableEmulator::Options options, int timeoutMs)
    {
        emulator = std::make_unique<peers::TableEmulator>(options);
        emulator->SetLog([this](const QString &l) { tableLog << l; });
        ASSERT_TRUE(emulator->Listen());
        PlayerLine line;
        line.serverPort = emulator->Port();
        StartClient(line.Text());
        ASSERT_TRUE(peers::WaitUntil([&] { return emulator->Done(); }, timeoutMs))
            << tableLog.join(QLatin1Char('\n')).toStdString() << "\n"
            << Dump().toStdString();
        EXPECT_TRUE(emulator->Errors().isEmpty())
            << tableLog.join(QLatin1Char('\n')).toStdString() << "\n"
            << Dump().toStdString();
    }

    void ExpectBothSidesAgree()
    {
        app_test::ExpectBothSidesAgree(dir.filePath(QStringLiteral("data/morvask/info.qdx")),
                                       *emulator);
    }

    std::unique_ptr<peers::TableEmulator> emulator;
    QStringList tableLog;
};

TEST_F(WholeGameTest, TwoHandsOnTheCountdownsAgreeOnBothSides)
{
    peers::TableEmulator::Options o;
    o.game.seed = 12;
    o.game.localSeat = 2;
    o.hands = 2;
    o.delayMs = 50;
    o.autoStart = true;
    Play(o, 400000);
    ASSERT_EQ(emulator->Hands().size(), 2u);
    ExpectBothSidesAgree();
}

TEST_F(WholeGameTest, ADropMidHandIsReconnectedAndTheHandCarriesOn)
{
    peers::TableEmulator::Options o;
    o.game.seed = 31;
    o.game.localSeat = 0;
    o.hands = 1;
    o.delayMs = 50;
    o.autoStart = true;
    o.dropAt = QStringLiteral("play:6");
    Play(o, 300000);
    EXPECT_EQ(emulator->Reconnections(), 1);
    ASSERT_EQ(emulator->Hands().size(), 1u);
    ExpectBothSidesAgree();
}

} // namespace
} // namespace app_test
