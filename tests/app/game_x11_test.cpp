// Whole hands against the table emulator with the real program on a private X server, the local
// seat played only by real mouse clicks (xdotool): the start button, a claim button, and on
// every play turn the hint button, then the play button or the pass button. A click is made
// only once the client shows that button under the pointer (its hover picture), so the turn is
// decided from what the player sees. No countdown may act for the player: every answer the
// table timed is one a click sent, well inside its countdown. Both sides agree on every hand.
#include "client_run.h"
#include "client_texts.h"
#include "table_agreement.h"
#include "x11_app_test.h"

#include "table_emulator.h"
#include "table_game.h"
#include "wait.h"
#include "x11_session.h"

#include <QElapsedTimer>
#include <QLatin1Char>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <vector>

namespace app_test {
namespace {

// The hover pictures of the buttons the player clicks.
struct Button
{
    QPoint at;
    QString control;
    int hoverPicture;
};
const Button kStart{kStartButton, QStringLiteral("AnNiu(2)"), -1}; // any picture of its own
const Button kClaim{kClaimButton, QStringLiteral("btnJiaofen(0)"), 213};
const Button kDecline{kDeclineButton, QStringLiteral("btnJiaofen(1)"), 215};
const Button kPlay{kPlayButton, QStringLiteral("Operation(0)"), 179};
const Button kHint{kHintButton, QStringLiteral("Operation(1)"), 182};
const Button kPass{kPassButton, QStringLiteral("Operation(2)"), 185};

// Bare spots of the table surface for the pointer between turns, the first clear of every
// seat's played cards, bubbles and bottom cards; the others for when something covers it (a
// move over a card gives no button its normal picture back).
const QPoint kBareSpots[] = {{230, 140}, {760, 140}, kBareTable};

// The countdowns a late answer would have run into: ready and claim 15 s, play 10 s. A click
// answers in a few seconds even in the sanitizer build on a loaded machine.
constexpr qint64 kPlayCountdownMs = 10000;
constexpr qint64 kClaimCountdownMs = 15000;

// What the player's clicks answered a turn with, in the order the table timed the answers.
enum class Answer { Claim, Decline, Play, Pass, Ready };

QString Joined(const std::vector<qint64> &values)
{
    QStringList texts;
    for (const qint64 v : values)
        texts << QString::number(v);
    return texts.join(QLatin1Char(' '));
}

class GameX11Test : public X11AppTest
{
protected:
    GameX11Test() : X11AppTest(QStringLiteral("game_x11")) {}

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "--- table log ---\n"
                      << tableLog.join(QLatin1Char('\n')).toStdString() << "\n--- driver ---\n"
                      << driverLog.join(QLatin1Char('\n')).toStdString() << "\n";
        X11AppTest::TearDown();
    }

    void Seat(const peers::TableEmulator::Options &options)
    {
        sinceStart.start();
        emulator = std::make_unique<peers::TableEmulator>(options);
        emulator->SetLog([this](const QString &l) { tableLog << l; });
        ASSERT_TRUE(emulator->Listen());
        PlayerLine line;
        line.serverPort = emulator->Port();
        StartClient(line.Text(), x11.ClientEnvironment());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 20000)) << Dump().toStdString();
        table = x11.WaitForSettledWindow(kTableCaption);
        ASSERT_NE(table, 0u) << Dump().toStdString();
    }

    int HoverCount(const Button &b) const
    {
        const QString prefix = TraceLine({QStringLiteral("picture"), b.control, QString()});
        const QString exact =
            TraceLine({QStringLiteral("picture"), b.control, QString::number(b.hoverPicture)});
        int n = 0;
        for (const QString &l : Trace())
            n += b.hoverPicture < 0 ? l.startsWith(prefix) : l == exact;
        return n;
    }

    // Points at the button until the client shows its hover picture: the button is on the
    // table and the client has the pointer over it. From the bare table each time, which gives
    // every highlighted button its normal picture back.
    bool Hover(const Button &b, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        int attempts = 0;
        do {
            const QPoint bare = kBareSpots[attempts++ % std::size(kBareSpots)];
            if (!x11.MoveTo(OnTable(bare))) {
                Note(QStringLiteral("no move to the bare table"));
                return false;
            }
            peers::RunEventsFor(100);
            const int before = HoverCount(b);
            if (!x11.MoveTo(OnTable(b.at))) {
                Note(QStringLiteral("no move to ") + b.control);
                return false;
            }
            if (peers::WaitUntil([&] { return HoverCount(b) > before; }, 800)) {
                Note(QStringLiteral("%1 under the pointer after %2 tries")
                         .arg(b.control)
                         .arg(attempts));
                return true;
            }
        } while (t.elapsed() < timeoutMs && !emulator->Done());
        Note(QStringLiteral("%1 never under the pointer (%2 tries)").arg(b.control).arg(attempts));
        return false;
    }

    // The driver's steps, for a failure's report.
    void Note(const QString &step)
    {
        driverLog << QStringLiteral("%1 ms %2").arg(sinceStart.elapsed()).arg(step);
    }

    int TraceStartsWith(const QString &prefix) const
    {
        int n = 0;
        for (const QString &l : Trace())
            n += l.startsWith(prefix);
        return n;
    }

    std::size_t Answers() const { return emulator->AnswerTimes().size(); }
    bool Answered(std::size_t before, int timeoutMs)
    {
        return peers::WaitUntil([&] { return Answers() > before; }, timeoutMs);
    }

    // The table's last line about the local seat's play.
    QString LastLocalAction() const
    {
        const QString seat = QStringLiteral("seat %1 ").arg(emulator->Game().LocalSeat());
        for (auto it = tableLog.crbegin(); it != tableLog.crend(); ++it)
            if (it->startsWith(seat + QStringLiteral("plays")) ||
                it->startsWith(seat + QStringLiteral("passes")))
                return *it;
        return {};
    }

    bool Press(const Button &b, int hoverTimeoutMs)
    {
        const std::size_t before = Answers();
        if (!Hover(b, hoverTimeoutMs))
            return false;
        // A late answer to the click before this one: this click would act on the next turn.
        if (Answers() != before) {
            Note(QStringLiteral("answered before the click on ") + b.control);
            return false;
        }
        return x11.Click(OnTable(b.at));
    }

    void ClaimTurn(bool claim)
    {
        const std::size_t before = Answers();
        // The claim buttons come once the deal has flown in.
        ASSERT_TRUE(Press(claim ? kClaim : kDecline, 20000)) << Dump().toStdString();
        ASSERT_TRUE(Answered(before, 5000)) << Dump().toStdString();
        answers.push_back(claim ? Answer::Claim : Answer::Decline);
        if (++claimShots <= 1)
            x11.Screenshot(QStringLiteral("claimed"));
    }

    // The hint, then play what it raised; pass when the client refuses the play. A hint that
    // finds nothing to beat the table passes by itself.
    void PlayTurn()
    {
        const std::size_t before = Answers();
        const QString hintSound = TraceLine({QStringLiteral("sound"), QStringLiteral("wave"),
                                             QStringLiteral("\\..\\common\\kest\\sys110.wav")});
        const int hints = TraceStartsWith(hintSound);
        // The client shows the play buttons once it has shown what the table played: that can
        // take a while in the sanitizer build, but its countdown starts only then.
        ASSERT_TRUE(Press(kHint, 20000)) << Dump().toStdString();
        // The hint's sound says the client took the click.
        ASSERT_TRUE(peers::WaitUntil([&] { return TraceStartsWith(hintSound) > hints; }, 5000))
            << Dump().toStdString();
        // A hint that found nothing has passed; else play what it raised, or pass when the
        // client refuses the play.
        if (!Answered(before, 500)) {
            if (++playShots == 2)
                x11.Screenshot(QStringLiteral("hint_raised"));
            if (Press(kPlay, 2000))
                Answered(before, 3000);
            if (Answers() == before && Press(kPass, 3000))
                Answered(before, 3000);
        }
        ASSERT_GT(Answers(), before) << "no click answered the turn\n" << Dump().toStdString();
        const bool played = LastLocalAction().contains(QStringLiteral("plays"));
        answers.push_back(played ? Answer::Play : Answer::Pass);
        if (played && playShots == 2)
            x11.Screenshot(QStringLiteral("played"));
    }

    // The start button, once the player is asked to press it after a hand: pressed while the
    // client still shows the hand's last plays, it does nothing.
    void ReadyTurn(bool first)
    {
        ASSERT_FALSE(emulator->Game().LocalReady());
        if (!first) {
            ASSERT_TRUE(WaitForTrace(SysMsg(0, kContinueText), 10000, handsSeen))
                << Dump().toStdString();
            x11.Screenshot(QStringLiteral("result_%1").arg(handsSeen));
        }
        const std::size_t before = Answers();
        ASSERT_TRUE(Press(kStart, 15000)) << Dump().toStdString();
        ASSERT_TRUE(peers::WaitUntil(
            [&] { return emulator->Done() || emulator->Game().LocalReady(); }, 5000))
            << Dump().toStdString();
        // The first ready is not a timed answer: the table did not ask for it.
        if (!first) {
            ASSERT_TRUE(Answered(before, 1000));
            answers.push_back(Answer::Ready);
        }
    }

    // Plays hands until the table is done, acting whenever the table waits for the local seat;
    // the local seat claims on its first claim turn and declines after.
    void PlayUntilDone(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        const peers::TableGame &game = emulator->Game();
        const int local = game.LocalSeat();
        bool first = true;
        int claimTurns = 0;
        while (!emulator->Done() && !HasFatalFailure()) {
            ASSERT_LT(t.elapsed(), timeoutMs) << Dump().toStdString();
            using Phase = peers::TableGame::Phase;
            if (game.CurrentPhase() == Phase::WaitingReady && !game.LocalReady() &&
                (first || game.HandsFinished() > handsSeen)) {
                if (!first)
                    handsSeen = game.HandsFinished();
                Note(QStringLiteral("ready turn"));
                ReadyTurn(first);
                first = false;
            } else if (game.CurrentPhase() == Phase::Claiming && game.Turn() == local) {
                Note(QStringLiteral("claim turn"));
                ClaimTurn(claimTurns++ == 0);
            } else if (game.CurrentPhase() == Phase::Playing && game.Turn() == local) {
                Note(QStringLiteral("play turn"));
                PlayTurn();
            } else {
                peers::RunEventsFor(50);
            }
        }
    }

    std::unique_ptr<peers::TableEmulator> emulator;
    QStringList tableLog;
    QStringList driverLog;
    QElapsedTimer sinceStart;
    std::vector<Answer> answers;
    int handsSeen = 0;
    int claimShots = 0;
    int playShots = 0;
};

TEST_F(GameX11Test, TwoHandsPlayedByClicksAgreeOnBothSides)
{
    peers::TableEmulator::Options o;
    o.game.seed = 7;
    o.game.localSeat = 0; // asked first to claim in the first hand
    o.hands = 2;
    o.delayMs = 150;
    Seat(o);
    x11.Screenshot(QStringLiteral("seated"));
    const int minimisedBefore = SysCommandCount(kScMinimize);

    PlayUntilDone(150000);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(emulator->Errors().isEmpty()) << Dump().toStdString();
    ASSERT_EQ(emulator->Hands().size(), 2u);
    x11.Screenshot(QStringLiteral("done"));

    // The first hand was the local seat's: it claimed and led. In the second, asked after a
    // computer seat that declined, it declined.
    EXPECT_EQ(emulator->Hands().front().vexar, emulator->Game().LocalSeat());
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers[0], Answer::Claim);
    EXPECT_EQ(answers[1], Answer::Play) << "the lead";
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Answer::Decline), 1);
    EXPECT_NE(std::count(answers.begin(), answers.end(), Answer::Pass), 0);

    // Every answer the table timed was one of the clicks, each well inside its countdown.
    const std::vector<qint64> &times = emulator->AnswerTimes();
    ASSERT_EQ(times.size(), answers.size());
    RecordProperty("answer_times_ms", Joined(times).toStdString());
    for (std::size_t i = 0; i < times.size(); ++i) {
        const bool play = answers[i] == Answer::Play || answers[i] == Answer::Pass;
        EXPECT_LT(times[i], (play ? kPlayCountdownMs : kClaimCountdownMs) * 7 / 10)
            << "answer " << i;
    }
    // Two play countdowns running out would have put the player in away mode.
    EXPECT_EQ(SysCommandCount(kScMinimize), minimisedBefore);
    EXPECT_EQ(TraceCount(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")})), 0);

    ExpectBothSidesAgree(dir.filePath(QStringLiteral("data/morvask/info.qdx")), *emulator);
}

} // namespace
} // namespace app_test
