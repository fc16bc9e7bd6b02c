// The table emulator: its deck, its checks of the client's plays, whole hands against a
// minimal client in process, and the program over loopback with a drop and a reconnection.
#include "deck.h"
#include "plays.h"
#include "scripted_seat.h"
#include "table_emulator.h"
#include "table_game.h"

#include "blocks.h"
#include "rules/cards.h"
#include "wait.h"

#include "rules/card_fields.h"

#include <QByteArray>
#include <QHostAddress>
#include <QLatin1Char>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace peers {
namespace {

// Four seeds each check that the hands, bottom and indicator together hold all 54 ids once, with
// exactly two jokers and a non-joker indicator whose rank is the wild rank.
TEST(EmulatorDeck, DealsEveryCardOnceWithTheWildRankMarked)
{
    for (std::uint32_t seed : {1u, 2u, 77u, 4096u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const Deal d = DealShuffled(random);
        // A repeated id would leave the set short of 54, so the size check also catches
        // duplicates.
        std::set<int> ids;
        int jokers = 0;
        auto look = [&](CardValue v) {
            ids.insert(CardId(v));
            jokers += CardRank(v) == kRankJoker;
            // The wild flag must match the wild rank on every card, the indicator included, and no
            // card may carry a represented rank before it is played.
            EXPECT_EQ(IsWildCard(v), CardRank(v) == d.wildRank);
            EXPECT_EQ(CardRepresentedRank(v), 0);
        };
        for (const auto &h : d.hands) {
            EXPECT_EQ(h.size(), 12u);
            std::for_each(h.begin(), h.end(), look);
        }
        EXPECT_EQ(d.bottom.size(), 5u);
        std::for_each(d.bottom.begin(), d.bottom.end(), look);
        look(d.indicator);
        EXPECT_EQ(ids.size(), 54u);
        EXPECT_EQ(jokers, 2);
        EXPECT_NE(CardRank(d.indicator), kRankJoker);
        EXPECT_EQ(CardRank(d.indicator), d.wildRank);
    }
    std::mt19937 a(9), b(9);
    // Two generators with the same seed must give equal hands, which depends on DealShuffled using
    // only the generator's raw numbers.
    EXPECT_EQ(DealShuffled(a).hands, DealShuffled(b).hands);
}

// The client's play block of the card ids, wild count, type and represented ranks given.
QByteArray ClientPlay(std::vector<int> ids, int wilds, int type, std::vector<int> represented = {})
{
    // The client's play block is instruction 7 with seat bit 1 at byte 6, 2 at byte 15, the wild
    // count at 16, the card count at 17 and the type at 18. The card ids start at byte 20 and the
    // represented ranks at 37. For example ClientPlay({1, 40}, 1, PlayPair, {8}) puts ids 1 and 40
    // in bytes 20 and 21 and the rank 8 in byte 37.
    QByteArray b = MakeBlock(
        7, {{6, 1}, {15, 2}, {16, wilds}, {17, static_cast<int>(ids.size())}, {18, type}});
    for (std::size_t i = 0; i < ids.size(); ++i)
        PutByte(b, 20 + static_cast<int>(i), ids[i]);
    for (std::size_t j = 0; j < represented.size(); ++j)
        PutByte(b, 37 + static_cast<int>(j), represented[j]);
    return b;
}

TEST(EmulatorPlayCheck, ReadsLegalPlaysAndNamesWhatIsWrong)
{
    // Wild rank 5: ids 40 and 41 are wild fives.
    const std::vector<CardValue> hand = {
        MakeCard(40, 5, 1, true), MakeCard(41, 5, 2, true), MakeCard(1, 8, 4),
        MakeCard(2, 7, 1),        MakeCard(3, 6, 2),        MakeCard(4, 4, 8),
        MakeCard(5, 3, 1),        MakeCard(6, 9, 1),        MakeCard(7, 9, 2)};
    // A default TableToBeat has nothing to beat, which is the lead case.
    const TableToBeat lead;
    // Card ids 60 and 61 are not in the hand; they only fill the table's last play, which the pair
    // of 8 must beat (7s) or fail to beat (9s).
    const TableToBeat pairOf7{PlayPair, {MakeCard(60, 7, 1), MakeCard(61, 7, 2)}};
    const TableToBeat pairOf9{PlayPair, {MakeCard(60, 9, 4), MakeCard(61, 9, 8)}};
    struct Case
    {
        const char *name;
        QByteArray block;
        TableToBeat toBeat;
        bool legal;
        const char *why;
    };
    // Each illegal case is matched on a fragment of the refusal text. The straight cases show that
    // order matters: ids 5, 4, 40, 3, 2 read as 3, 4, wild-as-5, 6, 7, while the same ranks
    // starting with the 7 are refused. Ids 1 and 5 are an 8 and a 3, so no reading of them is a
    // pair.
    const Case cases[] = {
        {"natural 8 and a wild card as a pair of 8", ClientPlay({1, 40}, 1, PlayPair, {8}), lead,
         true, ""},
        {"the same pair beats a pair of 7", ClientPlay({1, 40}, 1, PlayPair, {8}), pairOf7, true,
         ""},
        {"but not a pair of 9", ClientPlay({1, 40}, 1, PlayPair, {8}), pairOf9, false, "beats"},
        {"straight 3-4-wild-6-7", ClientPlay({5, 4, 40, 3, 2}, 1, PlayStraight, {5}), lead, true,
         ""},
        {"a wrong represented rank", ClientPlay({1, 40}, 1, PlayPair, {9}), lead, false, "type 2"},
        {"a wrong type", ClientPlay({6, 7}, 0, PlaySingle), lead, false, "type 1"},
        {"a card not held", ClientPlay({99}, 0, PlaySingle), lead, false, "not in the hand"},
        {"a card twice", ClientPlay({6, 6}, 0, PlayPair), lead, false, "twice"},
        {"a wrong wild count", ClientPlay({1, 40}, 0, PlayPair, {8}), lead, false, "wild"},
        {"no legal play", ClientPlay({1, 5}, 0, PlayPair), lead, false, "no legal play"},
        {"a natural card out of its place", ClientPlay({2, 5, 4, 40, 3}, 1, PlayStraight, {5}),
         lead, false, "type 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const auto play = ReadClientPlay(c.block, hand, c.toBeat, &why);
        // On a mismatch the reason is printed to show why the check decided as it did.
        EXPECT_EQ(play.has_value(), c.legal) << why.toStdString();
        if (!c.legal) {
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.why))) << why.toStdString();
        }
    }
    QString why;
    // The legal pair is read again so its returned cards can be inspected: the second card is the
    // wild 40, which must now carry 8 as its represented rank.
    const auto pair = ReadClientPlay(ClientPlay({1, 40}, 1, PlayPair, {8}), hand, lead, &why);
    ASSERT_TRUE(pair);
    ASSERT_EQ(pair->cards.size(), 2u);
    EXPECT_EQ(CardRepresentedRank(pair->cards[1]), 8); // the report carries what the wild stood for
}

TEST(EmulatorPlayCheck, MultiplierCountsBombsAsTheClientDoes)
{
    // A high triple of rank 11 and a four of 5 double the stake, a four of rank 14 quadruples it
    // and a pair leaves it at 1. This matches the rule recomputed in WholeHandsAgreeOnBothSides.
    EXPECT_EQ(MultiplierFactor(PlayHighTriple, MakeCard(1, 11, 1)), 2);
    EXPECT_EQ(MultiplierFactor(PlayFour, MakeCard(1, 5, 1)), 2);
    EXPECT_EQ(MultiplierFactor(PlayFour, MakeCard(1, 14, 1)), 4);
    EXPECT_EQ(MultiplierFactor(PlayPair, MakeCard(1, 14, 1)), 1);
}

// Runs the table against the scripted seat in process until `hands` hands are over.
struct InProcessTable
{
    TableGame game;
    ScriptedSeat seat;
    // The table's outgoing blocks are queued rather than handed on at once, so Run gives them to
    // the scripted seat one at a time and in order.
    std::deque<QByteArray> toClient;
    // Each refusal reason from TableGame::Receive lands here, and the first one stops Run.
    QStringList errors;
    int blocks = 0;

    InProcessTable(std::uint32_t seed, int localSeat)
        : game(TableGame::Options{seed, localSeat, 100, 0x1234}), seat(seed + 1)
    {
        game.sendToClient = [this](const QByteArray &b) { toClient.push_back(b); };
    }

    void Run(int hands)
    {
        game.SeatPlayers("local");
        // The loop keeps going while blocks are still queued after the last hand, so the seat also
        // takes the final results. The guard of 200000 steps stops a run that never ends.
        for (int guard = 0; guard < 200000 && (game.HandsFinished() < hands || !toClient.empty()) &&
                            errors.isEmpty();
             ++guard) {
            if (toClient.empty()) {
                // With nothing queued for the client, some computer seat must be able to act; if
                // none can, neither side will ever move again.
                ASSERT_TRUE(game.ComputerToAct()) << "the table stalls";
                game.ActForComputer();
                continue;
            }
            const QByteArray b = toClient.front();
            toClient.pop_front();
            ++blocks;
            // One block from the table may bring no answer or several, and each is fed back in
            // order.
            for (const QByteArray &answer : seat.Take(b)) {
                QString why;
                if (!game.Receive(answer, &why))
                    errors << why;
            }
        }
    }
};

// Three seeds with the local seat at 0 and at 2 each play six hands. The table's summary and the
// scripted seat's own view must agree on every count, card and score.
TEST(EmulatorGame, WholeHandsAgreeOnBothSides)
{
    // A hand needs more than one deal when nobody claimed, so deals - 1 counts the redeals in it.
    int redeals = 0; // deals nobody claimed, dealt again
    for (std::uint32_t seed : {3u, 11u, 2024u}) {
        for (int localSeat : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " seat " << localSeat);
            std::vector<HandSummary> summaries;
            InProcessTable t(seed, localSeat);
            t.game.onHandEnd = [&](const HandSummary &s) { summaries.push_back(s); };
            t.Run(6);
            ASSERT_TRUE(t.errors.isEmpty()) << t.errors.join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(summaries.size(), 6u);
            ASSERT_EQ(t.seat.Hands().size(), 6u);
            for (std::size_t h = 0; h < summaries.size(); ++h) {
                const HandSummary &s = summaries[h];
                const SeenHand &seen = t.seat.Hands()[h];
                SCOPED_TRACE(s.Text(t.game.Seats()).toStdString());
                redeals += s.deals - 1;
                // The four scores must sum to zero.
                EXPECT_EQ(std::accumulate(s.scores.begin(), s.scores.end(), std::int64_t{0}), 0);
                // The Vexar's score is 300 times the multiplier, positive for a win. With two
                // doubling bombs that is 300 * 4 = 1200 or -1200.
                EXPECT_EQ(s.scores[static_cast<std::size_t>(s.vexar)],
                          (s.vexarWon ? 300 : -300) * s.multiplier);
                int m = 1;
                // A bomb is recorded as its card count * 256 + its rank. A four of rank r is 1024
                // + r and quadruples the multiplier when r is at least kRankJack; every other bomb
                // doubles it.
                for (int bomb : s.bombs)
                    m *= bomb / 256 == 4 && bomb % 256 >= kRankJack ? 4 : 2;
                EXPECT_EQ(s.multiplier, m);
                // The seat reports the Vexar as a seat bit, so Vexar index 2 must appear as bit 4.
                EXPECT_EQ(seen.vexarBit, 1 << s.vexar);
                EXPECT_EQ(seen.multiplier, s.multiplier);
                EXPECT_EQ(seen.bombs, s.bombs);
                EXPECT_EQ(seen.plays, s.plays);
                EXPECT_EQ(seen.passes, s.passes);
                EXPECT_EQ(seen.scores, s.scores);
                // Hands are compared as sorted id lists, so card order and the other fields of the
                // values do not matter.
                auto ids = [](std::vector<CardValue> v) {
                    std::vector<int> out;
                    for (CardValue c : v)
                        out.push_back(CardId(c));
                    std::sort(out.begin(), out.end());
                    return out;
                };
                EXPECT_EQ(ids(seen.cardsLeft),
                          ids(s.cardsLeft[static_cast<std::size_t>(localSeat)]));
                // Exactly one side emptied its hand.
                const bool vexarOut = s.cardsLeft[static_cast<std::size_t>(s.vexar)].empty();
                EXPECT_EQ(vexarOut, s.vexarWon);
            }
        }
    }
    // Over all 36 hands at least one redeal must happen, so the path where nobody claims is
    // exercised.
    EXPECT_GT(redeals, 0) << "these seeds include a deal nobody claimed";
}

TEST(EmulatorGame, RefusesOutOfTurnAndIllegalBlocks)
{
    InProcessTable t(5, 0);
    t.game.SeatPlayers("local");
    QString why;
    // A play block before any deal is refused as out of turn.
    EXPECT_FALSE(t.game.Receive(MakeBlock(7, {{6, 1}, {15, 1}}), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("out of turn")));
    // A claim block is refused outside the claiming.
    EXPECT_FALSE(t.game.Receive(MakeBlock(2, {{6, 1}, {11, 2}}), &why));
    // Local seat 0 has bit 1, so a 16 naming bit 2 is refused.
    EXPECT_FALSE(t.game.Receive(MakeBlock(16, {{6, 2}, {15, 1}}), &why)) << "another seat's bit";
    EXPECT_TRUE(why.contains(QStringLiteral("seat bit")));
    EXPECT_FALSE(t.game.Receive(MakeBlock(19, {{6, 4}}), &why)) << "a chat of another seat";
    // Instruction 42 is one the table does not take.
    EXPECT_FALSE(t.game.Receive(MakeBlock(42, {{6, 1}}), &why));
    // A chat line typed before the client knew its seat names none: the table relays it.
    t.toClient.clear();
    EXPECT_TRUE(t.game.Receive(MakeBlock(19, {{6, 0}}), &why)) << why.toStdString();
    EXPECT_EQ(t.toClient.size(), 1u);

    // Up to the local seat's first turn to play, then a card it does not hold.
    t.game.Receive(MakeBlock(16, {{6, 1}, {15, 1}}), &why);
    // Claims are answered whenever the local seat is asked; the checks below show seat 0 then
    // holds 17 cards, its 12 plus the 5 bottom.
    for (int guard = 0; guard < 10000; ++guard) {
        if (t.game.CurrentPhase() == TableGame::Phase::Claiming && t.game.Turn() == 0) {
            ASSERT_TRUE(t.game.Receive(MakeBlock(2, {{6, 1}, {11, 2}}), &why)) << why.toStdString();
        }
        if (t.game.CurrentPhase() == TableGame::Phase::Playing && t.game.Turn() == 0)
            break;
        if (t.game.ComputerToAct())
            t.game.ActForComputer();
    }
    ASSERT_EQ(t.game.Turn(), 0);
    // Byte 15 = 1 is a pass, which the lead turn does not allow.
    EXPECT_FALSE(t.game.Receive(MakeBlock(7, {{6, 1}, {15, 1}}), &why)) << "a pass on a lead";
    EXPECT_TRUE(why.contains(QStringLiteral("lead")));
    // The deck's ids only run 0..53, so id 120 cannot be in the hand.
    EXPECT_FALSE(t.game.Receive(ClientPlay({120}, 0, PlaySingle), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("illegal play")));
    EXPECT_EQ(t.game.Hand(0).size(), 17u) << "the Vexar holds the bottom cards";
}

// Plays the table in process up to a phase, the client answering nothing but claims.
void PlayUntil(TableGame &game, TableGame::Phase phase)
{
    // The client answers only claims, with byte 11 = 1, and otherwise lets a computer act. The
    // loop stops at the phase, after 10000 steps, or when nobody can act, and the assertion tells
    // these cases apart.
    for (int guard = 0; guard < 10000 && game.CurrentPhase() != phase; ++guard) {
        if (game.CurrentPhase() == TableGame::Phase::Claiming && game.Turn() == 0) {
            QString why;
            ASSERT_TRUE(game.Receive(MakeBlock(2, {{6, 1}, {11, 1}}), &why)) << why.toStdString();
        } else if (game.ComputerToAct()) {
            game.ActForComputer();
        } else {
            break;
        }
    }
    ASSERT_EQ(game.CurrentPhase(), phase);
}

TEST(EmulatorGame, TheClientsSixteenIsItsReadyWhileTheTableWaitsForItAndItsLeaveElse)
{
    // The same 16 block, seat bit 1 with byte 15 = 1, is sent in every phase below, and the phase
    // alone decides what it means.
    const QByteArray sixteen = MakeBlock(16, {{6, 1}, {15, 1}});
    QString why;
    InProcessTable t(7, 0);
    t.game.SeatPlayers("local");
    ASSERT_TRUE(t.game.Receive(sixteen, &why));
    EXPECT_TRUE(t.game.LocalReady());
    PlayUntil(t.game, TableGame::Phase::Claiming);

    // A departure in a hand ends it: the client's ready countdown then sends a ready, and a
    // newcomer lets the table deal again.
    t.game.SendDeparture(2);
    EXPECT_EQ(t.game.CurrentPhase(), TableGame::Phase::WaitingReady);
    EXPECT_FALSE(t.game.Present(2));
    // Back in WaitingReady the same bytes count as a ready again, not as a leave.
    ASSERT_TRUE(t.game.Receive(sixteen, &why));
    EXPECT_EQ(t.game.LeavesTaken(), 0);
    EXPECT_TRUE(t.game.LocalReady());
    // Up to ten computer steps are allowed. After them nobody may act, because the table cannot
    // deal while seat 2 is empty.
    for (int guard = 0; guard < 10 && t.game.ComputerToAct(); ++guard)
        t.game.ActForComputer();
    EXPECT_FALSE(t.game.ComputerToAct());
    EXPECT_EQ(t.game.CurrentPhase(), TableGame::Phase::WaitingReady) << "no deal, a seat empty";
    t.game.SeatNewcomer(2);
    PlayUntil(t.game, TableGame::Phase::Claiming);

    // During a hand the same bytes are the leave; nothing more happens at the table.
    ASSERT_TRUE(t.game.Receive(sixteen, &why));
    EXPECT_EQ(t.game.LeavesTaken(), 1);
    EXPECT_EQ(t.game.CurrentPhase(), TableGame::Phase::Left);
    EXPECT_FALSE(t.game.ComputerToAct());
}

TEST(EmulatorGame, AnotherSeatsShortageLeavesTheTableRunningTheClientsEndsIt)
{
    QString why;
    // A shortage of seat 2 sends the table back to WaitingReady and play resumes after a ready. A
    // shortage of the local seat 0 ends the table in Over.
    for (const int shortSeat : {2, 0}) {
        SCOPED_TRACE(shortSeat);
        InProcessTable t(9, 0);
        t.game.SeatPlayers("local");
        t.game.SendShortage(shortSeat);
        EXPECT_EQ(t.game.CurrentPhase(),
                  shortSeat == 0 ? TableGame::Phase::Over : TableGame::Phase::WaitingReady);
        if (shortSeat != 0) {
            ASSERT_TRUE(t.game.Receive(MakeBlock(16, {{6, 1}, {15, 1}}), &why));
            PlayUntil(t.game, TableGame::Phase::Claiming);
        }
    }
}

// A spectated table plays itself, the watched seat included: the watcher's claims and plays
// change nothing at the table, only the hand its own client shows; its 16 is nothing between
// games and its leave in a hand.
TEST(EmulatorGame, ASpectatedTablePlaysItselfWhateverItsWatcherSends)
{
    // Seed 21 with the watched seat at index 1; its seat bit is 2, as in the blocks below.
    TableGame::Options o{21, 1, 100, 0x1234};
    o.spectated = true;
    TableGame game(o);
    std::vector<QByteArray> sent;
    std::vector<QString> moments;
    game.sendToClient = [&](const QByteArray &b) { sent.push_back(b); };
    game.onMoment = [&](const QString &m) { moments.push_back(m); };
    game.SeatPlayers("watcher");
    // The watched seat keeps its computer account instead of taking the watcher's.
    EXPECT_EQ(game.Seats()[1].account, QByteArray("bot2")) << "the watched seat keeps its player";
    const QByteArray sixteen = MakeBlock(16, {{6, 2}, {15, 1}});
    QString why;
    // Between games the watcher's 16 is taken without counting a leave, and it is reported once as
    // the moment "watcher-16".
    ASSERT_TRUE(game.Receive(sixteen, &why));
    EXPECT_EQ(game.LeavesTaken(), 0);
    EXPECT_EQ(std::count(moments.begin(), moments.end(), QStringLiteral("watcher-16")), 1);

    bool played = false;
    for (int guard = 0; guard < 10000 && game.HandsFinished() < 2; ++guard) {
        // Only on the first Playing turn of the watched seat does the watcher send a single of its
        // first shown card, a pass and a claim. All three are accepted, yet the table's hand for
        // seat 1 and its turn stay the same, and only the client's shown hand loses the card.
        if (!played && game.CurrentPhase() == TableGame::Phase::Playing && game.Turn() == 1) {
            // The watcher plays its first card on the watched seat's turn, and passes.
            const std::vector<CardValue> before = game.Hand(1);
            const CardValue first = game.ClientHand().front();
            ASSERT_TRUE(game.Receive(MakeBlock(7, {{6, 2},
                                                   {15, 2},
                                                   {17, 1},
                                                   {18, PlaySingle},
                                                   {20, static_cast<int>(CardId(first))}}),
                                     &why))
                << why.toStdString();
            ASSERT_TRUE(game.Receive(MakeBlock(7, {{6, 2}, {15, 1}}), &why));
            ASSERT_TRUE(game.Receive(MakeBlock(2, {{6, 2}, {11, 2}}), &why));
            EXPECT_EQ(game.Hand(1), before);
            EXPECT_EQ(std::count(game.ClientHand().begin(), game.ClientHand().end(), first), 0);
            EXPECT_EQ(game.Turn(), 1) << "the table waits for its own player";
            played = true;
        }
        // The table must always have a computer to act, the watched seat included, since the
        // watcher's blocks never move it.
        ASSERT_TRUE(game.ComputerToAct()) << "the table stalls";
        game.ActForComputer();
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(game.HandsFinished(), 2);
    EXPECT_EQ(game.LeavesTaken(), 0);

    // In a hand the 16 is the watcher's leave.
    for (int guard = 0; guard < 100 && game.CurrentPhase() != TableGame::Phase::Claiming; ++guard)
        game.ActForComputer();
    ASSERT_TRUE(game.Receive(sixteen, &why));
    EXPECT_EQ(game.LeavesTaken(), 1);
    EXPECT_EQ(game.CurrentPhase(), TableGame::Phase::Left);
}

// The emulator program's object over loopback, the scripted seat on a real socket.
struct LoopbackClient
{
    QTcpSocket socket;
    ScriptedSeat seat{41};
    // Bytes read but not yet forming a full 272-byte block wait here.
    QByteArray inbox;
    int logins = 0;
    QByteArray lastLogin;

    void Connect(quint16 port, const QByteArray &login)
    {
        lastLogin = login;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(login);
    }
    void Pump()
    {
        // A short tail stays in the inbox until the rest of its block arrives; each full block
        // goes to the scripted seat and its answers are written at once.
        inbox.append(socket.readAll());
        while (inbox.size() >= kBlockSize) {
            const QByteArray b = inbox.left(kBlockSize);
            inbox.remove(0, kBlockSize);
            for (const QByteArray &answer : seat.Take(b))
                socket.write(answer);
        }
    }
};

TEST(EmulatorLoopback, DropMidHandThenReconnectionCarriesOn)
{
    TableEmulator::Options o;
    o.game.seed = 8;
    o.game.localSeat = 1;
    o.game.reconnectTag = 0x4321;
    o.hands = 2;
    o.delayMs = 0;
    // The emulator cuts the connection at the point named by dropAt; the checks below show it
    // comes in the first hand.
    o.dropAt = QStringLiteral("play:6");
    TableEmulator emulator(o);
    QStringList lines;
    emulator.SetLog([&](const QString &l) { lines << l; });
    ASSERT_TRUE(emulator.Listen());

    LoopbackClient client;
    // The login is instruction 18 with the account text at byte 16 and the password text at 32.
    QByteArray login = MakeBlock(18);
    PutBytes(login, 16, "player");
    PutBytes(login, 32, "secret");
    client.Connect(emulator.Port(), login);
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] { client.Pump(); });

    // The test waits for the emulator to close the connection, then pumps once more for what was
    // already read.
    ASSERT_TRUE(
        WaitUntil([&] { return client.socket.state() != QAbstractSocket::ConnectedState; }, 20000))
        << lines.join(QLatin1Char('\n')).toStdString();
    client.Pump();
    const auto handsBefore = client.seat.Hands().size();
    EXPECT_EQ(handsBefore, 0u) << "the drop came in the middle of the first hand";

    // The reconnect block: instruction 28 with the tag and thread number last received.
    QByteArray again = login;
    // The reconnect block is the login with instruction 28, the last tag received low byte at 260
    // and high byte at 261, and the thread number as LE32 at 268. A tag of 0x4321 is written as
    // 0x21 then 0x43.
    PutByte(again, 3, 28);
    PutByte(again, 260, client.seat.Tag() & 0xFF);
    PutByte(again, 261, client.seat.Tag() >> 8);
    PutLe32(again, 268, client.seat.ThreadNo());
    client.socket.abort();
    // The inbox is cleared so a partial block from the dropped connection cannot join the new
    // stream.
    client.inbox.clear();
    client.Connect(emulator.Port(), again);
    ASSERT_TRUE(WaitUntil([&] { return emulator.Done(); }, 60000))
        << lines.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(emulator.Errors().isEmpty())
        << emulator.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(emulator.Reconnections(), 1);
    ASSERT_EQ(emulator.Hands().size(), 2u);
    ASSERT_EQ(client.seat.Hands().size(), 2u);
    // Both hands, including the one cut short, must match the emulator's record in scores,
    // multiplier and plays.
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_EQ(client.seat.Hands()[h].scores, emulator.Hands()[h].scores);
        EXPECT_EQ(client.seat.Hands()[h].multiplier, emulator.Hands()[h].multiplier);
        EXPECT_EQ(client.seat.Hands()[h].plays, emulator.Hands()[h].plays);
    }
}

TEST(EmulatorLoopback, AReconnectionWithAnotherTagIsRefused)
{
    TableEmulator::Options o;
    o.delayMs = 0;
    o.dropAt = QStringLiteral("deal");
    o.autoStart = true;
    TableEmulator emulator(o);
    ASSERT_TRUE(emulator.Listen());
    LoopbackClient client;
    client.Connect(emulator.Port(), MakeBlock(18));
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] { client.Pump(); });
    ASSERT_TRUE(
        WaitUntil([&] { return client.socket.state() != QAbstractSocket::ConnectedState; }, 20000));
    QByteArray again = MakeBlock(28);
    PutLe32(again, 268, client.seat.ThreadNo());
    // Only the low byte is set to one more than the seat's tag and byte 261 stays 0, so the tag
    // cannot match. The emulator ends with exit code 1 and a single error naming the reconnection.
    PutByte(again, 260, (client.seat.Tag() + 1) & 0xFF);
    client.socket.abort();
    client.Connect(emulator.Port(), again);
    ASSERT_TRUE(WaitUntil([&] { return emulator.Done(); }, 10000));
    EXPECT_EQ(emulator.ExitCode(), 1);
    ASSERT_EQ(emulator.Errors().size(), 1);
    EXPECT_TRUE(emulator.Errors()[0].contains(QStringLiteral("reconnection")));
}

TEST(EmulatorLoopback, AReconnectionMayMissOnlyTheBlocksWrittenJustBeforeTheDrop)
{
    struct Case
    {
        const char *name;
        int roomMs;
        // untakenRoomMs is the emulator's allowance for blocks written but not taken. A 3000 ms
        // allowance with no wait is accepted; a 200 ms allowance after a 1000 ms wait is refused.
        int quietMs; // between the last block written and the drop
        bool accepted;
    };
    const Case cases[] = {
        {"the last block came just before the drop", 3000, 0, true},
        {"the last block came long before the drop", 200, 1000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableEmulator::Options o;
        o.delayMs = 0;
        o.autoStart = true;
        o.stepTags = true;
        o.untakenRoomMs = c.roomMs;
        TableEmulator emulator(o);
        ASSERT_TRUE(emulator.Listen());
        LoopbackClient client;
        const QByteArray login = MakeBlock(18);
        client.Connect(emulator.Port(), login);
        // The deal and what follows it reach the socket, but the client takes none of it.
        ASSERT_TRUE(
            WaitUntil([&] { return client.socket.bytesAvailable() >= 8 * kBlockSize; }, 10000));
        int last = emulator.LastTagWritten();
        // Polls until two reads of LastTagWritten agree, which means the table has stopped writing
        // for now.
        WaitUntil(
            [&] {
                const bool quiet = emulator.LastTagWritten() == last;
                last = emulator.LastTagWritten();
                return quiet;
            },
            2000);
        // A condition that is never true makes WaitUntil simply wait quietMs.
        WaitUntil([] { return false; }, c.quietMs);
        ASSERT_NE(emulator.WrittenWithTag(last - 1), nullptr);
        client.socket.abort();
        ASSERT_TRUE(WaitUntil([&] { return !emulator.LinkUp(); }, 5000));

        // The client dispatched every block but the last one.
        QByteArray again = login;
        PutByte(again, 3, 28);
        // The client claims last - 1 as its last tag, so only the final block written before the
        // drop counts as missed.
        PutByte(again, 260, (last - 1) & 0xFF);
        PutByte(again, 261, (last - 1) >> 8);
        PutLe32(again, 268, emulator.Game().ThreadNo());
        LoopbackClient back;
        back.Connect(emulator.Port(), again);
        ASSERT_TRUE(WaitUntil(
            [&] { return emulator.Reconnections() == 1 || !emulator.Errors().isEmpty(); }, 5000));
        EXPECT_EQ(emulator.Reconnections(), c.accepted ? 1 : 0);
        EXPECT_EQ(emulator.Errors().isEmpty(), c.accepted)
            << emulator.Errors().join(QLatin1Char('\n')).toStdString();
    }
}

// A client that never took the next game's start knows the thread number of the game before.
TEST(EmulatorLoopback, AReconnectionCarriesTheThreadOfTheBlocksTheClientTook)
{
    struct Case
    {
        const char *name;
        int tagFromDeal; // the tag the client gives, counted from the deal's
        bool threadOfGame;
        bool accepted;
    };
    const Case cases[] = {
        {"took the blocks before the next game, thread of before", -2, false, true},
        {"took the blocks before the next game, thread of the game", -2, true, true},
        {"took the deal, thread of before", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableEmulator::Options o;
        o.delayMs = 0;
        o.autoStart = true;
        o.stepTags = true;
        o.untakenRoomMs = 60000;
        TableEmulator emulator(o);
        ASSERT_TRUE(emulator.Listen());
        LoopbackClient client;
        const QByteArray login = MakeBlock(18);
        client.Connect(emulator.Port(), login);
        ASSERT_TRUE(
            WaitUntil([&] { return client.socket.bytesAvailable() >= 8 * kBlockSize; }, 10000));
        // Tags are scanned from 0x1000 for the first recorded block with instruction 1, the deal.
        int deal = -1;
        for (int tag = 0x1000; tag <= emulator.LastTagWritten() && deal < 0; ++tag)
            if (const auto *w = emulator.WrittenWithTag(tag); w && w->instruction == 1)
                deal = tag;
        // The deal must sit at least two tags above 0x1000, so deal - 2 is still a written tag.
        ASSERT_GE(deal, 0x1002);
        // The game's thread number must be nonzero, so the 0 sent in the "thread of before" cases
        // differs from it.
        ASSERT_NE(emulator.Game().ThreadNo(), 0u);
        client.socket.abort();
        ASSERT_TRUE(WaitUntil([&] { return !emulator.LinkUp(); }, 5000));

        QByteArray again = login;
        PutByte(again, 3, 28);
        // A tag of deal - 2 means the client never took the deal. Giving the deal's own tag with
        // the old thread is refused.
        const int tag = deal + c.tagFromDeal;
        PutByte(again, 260, tag & 0xFF);
        PutByte(again, 261, tag >> 8);
        PutLe32(again, 268, c.threadOfGame ? emulator.Game().ThreadNo() : 0);
        LoopbackClient back;
        back.Connect(emulator.Port(), again);
        ASSERT_TRUE(WaitUntil(
            [&] { return emulator.Reconnections() == 1 || !emulator.Errors().isEmpty(); }, 5000));
        EXPECT_EQ(emulator.Reconnections(), c.accepted ? 1 : 0);
        EXPECT_EQ(emulator.Errors().isEmpty(), c.accepted)
            << emulator.Errors().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(EmulatorLoopback, ALoginOnANewConnectionSeatsThePlayerAfresh)
{
    TableEmulator::Options o;
    o.delayMs = 0;
    TableEmulator emulator(o);
    QStringList lines;
    emulator.SetLog([&](const QString &l) { lines << l; });
    ASSERT_TRUE(emulator.Listen());
    LoopbackClient client;
    client.Connect(emulator.Port(), MakeBlock(18));
    const auto pump =
        QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] { client.Pump(); });
    // The seat's ready lets the table deal; then its leave in the hand.
    ASSERT_TRUE(WaitUntil([&] { return client.seat.Count(1) == 1; }, 10000));
    QObject::disconnect(pump);
    // A 16 with the seat's own bit during the hand is its leave.
    client.socket.write(MakeBlock(16, {{6, client.seat.SeatBit()}, {15, 1}}));
    ASSERT_TRUE(WaitUntil([&] { return emulator.Game().LeavesTaken() == 1; }, 10000));
    client.socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return !emulator.LinkUp(); }, 10000));

    // The lobby's next table: a login seats the player, and its ready lets the table deal.
    LoopbackClient next;
    next.Connect(emulator.Port(), MakeBlock(18));
    QObject::connect(&next.socket, &QTcpSocket::readyRead, [&] { next.Pump(); });
    // On the new connection the login seats the player again. The seat sees four player blocks
    // (instruction 20) and a deal, and the leave count starts again at 0.
    ASSERT_TRUE(WaitUntil([&] { return next.seat.Count(1) == 1; }, 10000))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(next.seat.Count(20), 4);
    EXPECT_EQ(emulator.Game().LeavesTaken(), 0);
    EXPECT_TRUE(emulator.Errors().isEmpty())
        << emulator.Errors().join(QLatin1Char('\n')).toStdString();
}

TEST(EmulatorLoopback, ABlockHeldBackPastItsConnectionsCloseBringsNoLinkUp)
{
    // A silent table takes a login, the client gives up and closes; when the table answers
    // again it handles the login it held, and the link stays down.
    TableEmulator::Options o;
    o.delayMs = 0;
    TableEmulator emulator(o);
    ASSERT_TRUE(emulator.Listen());
    // While silent the emulator holds the login it reads without answering it.
    emulator.SetSilent(true);
    LoopbackClient client;
    client.Connect(emulator.Port(), MakeBlock(18));
    // The wait ends once the emulator has taken connection 1.
    ASSERT_TRUE(WaitUntil([&] { return emulator.CurrentConnection() == 1; }, 10000));
    // RunEventsFor keeps the event loop running, so the close and the later answer are handled in
    // between.
    RunEventsFor(200);
    client.socket.disconnectFromHost();
    RunEventsFor(300);
    emulator.SetSilent(false);
    RunEventsFor(300);
    // The held login belonged to the closed connection, so answering it must not bring the link
    // up.
    EXPECT_FALSE(emulator.LinkUp());
}

TEST(EmulatorLoopback, AReconnectBlockAtTheLobbysConnectResumesTheSeatedTable)
{
    TableEmulator::Options o;
    o.game.seed = 5;
    o.game.localSeat = 2;
    o.delayMs = 0;
    o.autoStart = true;
    TableEmulator emulator(o);
    QStringList lines;
    emulator.SetLog([&](const QString &l) { lines << l; });
    ASSERT_TRUE(emulator.Listen());
    LoopbackClient client;
    QByteArray login = MakeBlock(18);
    client.Connect(emulator.Port(), login);
    const auto pump =
        QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] { client.Pump(); });
    // The test waits for the first deal, then stops pumping so the tag and thread number stay
    // those of that block.
    ASSERT_TRUE(WaitUntil([&] { return client.seat.Count(1) == 1; }, 10000));
    QObject::disconnect(pump);

    // The lobby asks the seated client to connect again; it comes back with its reconnect
    // block, so it resumes the seat it held rather than the seat a fresh table would give.
    TableGame::Options other = o.game;
    other.seed = 6;
    other.localSeat = 0;
    // The next login would seat a fresh table with seed 6 at seat 0; the reconnect block must
    // resume the existing table at seat 2 instead.
    emulator.NewTableAtNextLogin(other, true);
    QByteArray again = login;
    PutByte(again, 3, 28);
    PutByte(again, 260, client.seat.Tag() & 0xFF);
    PutByte(again, 261, client.seat.Tag() >> 8);
    PutLe32(again, 268, client.seat.ThreadNo());
    client.socket.abort();
    client.inbox.clear();
    client.Connect(emulator.Port(), again);
    ASSERT_TRUE(WaitUntil([&] { return client.socket.bytesAvailable() >= kBlockSize; }, 10000))
        << lines.join(QLatin1Char('\n')).toStdString();
    // The first block back is the reconnection reply, instruction 29.
    EXPECT_EQ(InstructionOf(client.socket.read(kBlockSize)), 29);
    EXPECT_EQ(emulator.Reconnections(), 1);
    EXPECT_EQ(emulator.Game().LocalSeat(), 2);
    EXPECT_TRUE(emulator.Errors().isEmpty())
        << emulator.Errors().join(QLatin1Char('\n')).toStdString();
}

TEST(EmulatorLoopback, FaultSwitchesSendWhatTheyName)
{
    struct Case
    {
        const char *name;
        void (*set)(TableEmulator::Options &);
        int instruction;
        // Only these bytes of the matched block are checked. For the shortage, byte 6 is 15 & ~1 =
        // 14, bits 2, 4 and 8 without bit 1.
        std::vector<std::pair<int, int>> bytes; // (offset, value) of the block sent
    };
    const Case cases[] = {
        {"a departure after hand 1",
         [](TableEmulator::Options &o) { o.departAfter = 1; },
         21,
         {{11, 1}, {16, 'b'}, {19, '2'}}},
        {"the client short of coins after hand 1",
         [](TableEmulator::Options &o) { o.shortageAfter = 1; },
         16,
         {{6, 15 & ~1}, {15, 3}}},
        {"a notice after hand 1", [](TableEmulator::Options &o) { o.noticeAfter = 1; }, 22, {}},
        {"malformed blocks after the deal",
         [](TableEmulator::Options &o) { o.malformed = true; },
         99,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableEmulator::Options o;
        o.delayMs = 0;
        o.hands = 2;
        c.set(o);
        TableEmulator emulator(o);
        ASSERT_TRUE(emulator.Listen());
        LoopbackClient client;
        client.Connect(emulator.Port(), MakeBlock(18));
        QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] { client.Pump(); });
        // The table's own 16 blocks (next game, new-game screen) are not the shortage.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // The table also sends 16 blocks of its own, so for that case the wait is for a 16
                // whose byte 15 is 3.
                return client.seat.Count(c.instruction) > 0 &&
                       (c.instruction != 16 || client.seat.Last(16)[15] == 3);
            },
            20000));
        const QByteArray &b = client.seat.Last(c.instruction);
        for (const auto &[offset, value] : c.bytes)
            EXPECT_EQ(static_cast<unsigned char>(b[offset]), value) << "byte " << offset;
        if (c.instruction == 99) {
            // Both the unknown block and the deal for another seat leave the hand as it was.
            EXPECT_EQ(client.seat.Ignored(), 2);
            ASSERT_TRUE(WaitUntil([&] { return emulator.Done(); }, 30000));
            EXPECT_EQ(client.seat.Hands().size(), 2u);
        }
        EXPECT_TRUE(emulator.Errors().isEmpty());
    }
}

} // namespace
} // namespace peers
