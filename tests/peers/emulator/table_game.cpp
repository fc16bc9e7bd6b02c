/*
 * Runs a four-seat card table against a client under test, turning each step of a hand into
 * fixed-size blocks sent through sendToClient and checking each block the client sends in Receive.
 * A hand moves through the phases in order: SeatPlayers seats everyone and waits for ready flags,
 * MaybeStartHand and DealHand deal, ClaimTurn and Answer run the claim round until one seat
 * becomes the Vexar, Played and Passed report every action through Report, and EndHand scores the
 * hand, sends the results and returns to WaitingReady. Computer seats take one step per
 * ActForComputer call, and ComputerToAct tells whether such a step is pending. Deals, computer
 * plays and malformed noise all draw from random_, seeded from Options.seed, while the new-game
 * screen flags use a generator of their own. The fault switches change the same shared state,
 * either between hands or during them.
 */
#include "table_game.h"

#include "block_bytes.h"
#include "blocks.h"
#include "gbk_text.h"

#include "rules/card_fields.h"

#include <QLatin1Char>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace peers {

namespace {

// Block fields (offsets of the client's wire format).
constexpr int kSeatByte = 6;
// The reconnect tag goes here in every block, low byte first, and SendMalformed's noise stops just
// before it.
constexpr int kTagByte = 260;
// The hand's thread number (1000 plus the hand number) is written here in the next-game block and
// again in the deal block.
constexpr int kThreadByte = 268;
// Cap on the card ids read from a watcher's play block.
constexpr int kMostPlayedCards = 17;

int Bit(int seat)
{
    // Seat bits: seat 0 is 1 and seat 3 is 8, so all four seats make the mask 15 and 16 names no
    // seat.
    return 1 << seat;
}

void PutLe64(QByteArray &block, int offset, std::uint64_t v)
{
    // Little-endian: byte i holds bits 8i to 8i+7, so 1300 (0x514) is written as 0x14, 0x05 and
    // six zero bytes.
    for (int i = 0; i < 8; ++i)
        PutByte(block, offset + i, static_cast<int>((v >> (8 * i)) & 0xFF));
}

// A text field of [first, last]: the bytes cut to the field, the rest left 0.
void PutField(QByteArray &block, int first, int last, const QByteArray &bytes)
{
    // A 32-byte field such as [16, 47] keeps only the first 32 bytes, so longer text is cut by
    // byte count, possibly inside a double-byte character.
    PutBytes(block, first, bytes.left(last - first + 1));
}

// Double-byte characters only, two bytes each: single-byte characters are left out.
QByteArray PairBytes(const QString &text)
{
    const QByteArray gbk = ToGbkBytes(text);
    QByteArray out;
    for (int i = 0; i < gbk.size(); ++i) {
        // A byte of 0x81 or more opens a double-byte character and takes the next byte with it; a
        // lead byte at the very end has no partner and is dropped.
        if (static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size()) {
            out.append(gbk[i]).append(gbk[i + 1]);
            ++i;
        }
    }
    return out;
}

QString LevelTitle(int level)
{
    static const QString kDigits = QStringLiteral("零一二三四五六七八九");
    // Level 23 gives tens 2 and ones 3, so 二十三; level 10 gives only 十 because a tens digit of 1
    // and a ones digit of 0 are both left out; level 5 gives only 五.
    const int tens = level / 10;
    const int ones = level % 10;
    QString n;
    if (tens > 1)
        n += kDigits[tens];
    if (tens > 0)
        n += QStringLiteral("十");
    if (ones > 0 || tens == 0)
        n += kDigits[ones];
    return QStringLiteral("第") + n + QStringLiteral("级");
}

int LevelOf(const SeatProfile &s)
{
    // Two wins per level: 0 or 1 wins give level 1, 5 wins give 3, and 78 wins or more stay at 40.
    return std::clamp(1 + s.wins / 2, 1, 40);
}

} // namespace

QString HandSummary::Text(const std::array<SeatProfile, kSeats> &seats) const
{
    // Positive scores get an explicit plus sign; zero and negative scores print as plain numbers.
    QStringList scoreText;
    for (int s = 0; s < kSeats; ++s)
        scoreText << (scores[static_cast<std::size_t>(s)] > 0 ? QStringLiteral("+") : QString()) +
                         QString::number(scores[static_cast<std::size_t>(s)]);
    QStringList bombText;
    for (int b : bombs)
        bombText << QString::number(b);
    // Before a claim the Vexar is -1 and its name is left empty.
    return QStringLiteral("hand %1: vexar seat %2 (%3), wild rank %4, plays %5, passes %6, "
                          "bombs %7 [%8], multiplier %9, %10 won, scores %11")
        .arg(number)
        .arg(vexar)
        .arg(vexar >= 0 ? seats[static_cast<std::size_t>(vexar)].nickname : QString())
        .arg(wildRank)
        .arg(plays)
        .arg(passes)
        .arg(bombs.size())
        .arg(bombText.join(QLatin1Char(',')))
        .arg(multiplier)
        .arg(vexarWon ? QStringLiteral("vexar") : QStringLiteral("farmers"))
        .arg(scoreText.join(QLatin1Char(',')));
}

// The screen generator is seeded apart from random_, so the new-game screen's draws never shift
// the deals or computer plays of a seed.
TableGame::TableGame(const Options &options)
    : options_(options), random_(options.seed), screenRandom_(options.seed ^ 0x5eedu)
{
    static const char *const kNames[] = {"张三", "李四", "王五", "赵六"};
    static const char *const kAvatars[] = {"m3", "w5", "m10", "w2"};
    // Default computer seats: sex follows the avatar's first letter, and coins rise by 10000 per
    // seat from 50000.
    for (int s = 0; s < kSeats; ++s) {
        SeatProfile &p = seats_[static_cast<std::size_t>(s)];
        p.account = QByteArray("bot") + QByteArray::number(s + 1);
        p.nickname = QString::fromUtf8(kNames[s]);
        p.avatar = kAvatars[s];
        p.sex = p.avatar.startsWith('m') ? 1 : 0;
        p.coins = 50000 + 10000 * s;
    }
}

QByteArray TableGame::Block(int instruction) const
{
    QByteArray b = MakeBlock(instruction);
    // Every block carries the reconnect tag, low byte first.
    PutByte(b, kTagByte, options_.reconnectTag & 0xFF);
    PutByte(b, kTagByte + 1, options_.reconnectTag >> 8);
    return b;
}

void TableGame::Send(QByteArray block)
{
    // Without a callback the block is dropped, but the table's state still moves on.
    if (sendToClient)
        sendToClient(block);
}

void TableGame::Log(const QString &line) const
{
    if (log)
        log(line);
}

void TableGame::Moment(const QString &name)
{
    if (onMoment)
        onMoment(name);
}

QByteArray TableGame::PlayerBlock(int s) const
{
    const SeatProfile &p = seats_[static_cast<std::size_t>(s)];
    QByteArray b = Block(20);
    // Byte 6 always carries the local seat's bit, whichever seat is described; the described
    // seat's own bit goes in byte 226.
    PutByte(b, kSeatByte, Bit(options_.localSeat));
    PutField(b, 16, 47, ToGbkBytes(p.nickname));
    PutField(b, 48, 63, p.avatar);
    PutByte(b, 64, p.sex);
    PutField(b, 72, 79, PairBytes(QStringLiteral("北京")));
    PutLe64(b, 80, 1200 + 100 * static_cast<std::uint64_t>(s));
    PutLe64(b, 88, 100);
    PutLe64(b, 96, static_cast<std::uint64_t>(p.coins));
    // The level title comes from the wins and is written in double-byte characters only.
    PutField(b, 112, 127, PairBytes(LevelTitle(LevelOf(p))));
    PutLe32(b, 152, 10 + static_cast<std::uint32_t>(s));
    PutLe32(b, 160, static_cast<std::uint32_t>(p.wins));
    PutLe32(b, 164, static_cast<std::uint32_t>(p.losses));
    PutField(b, 168, 183, p.account);
    // Computer seats and the client's seat get different labels; at a spectated table every seat
    // counts as a computer.
    PutField(b, 184, 207, PairBytes(Computer(s) ? QStringLiteral("电脑") : QStringLiteral("玩家")));
    PutField(b, 210, 217, "1");
    PutByte(b, 226, Bit(s));
    return b;
}

void TableGame::SeatPlayers(const QByteArray &account)
{
    // A watcher takes no seat: the watched seat keeps its computer player.
    if (!options_.spectated) {
        // The client's account is cut to the 16 bytes of its field and doubles as its nickname.
        SeatProfile &local = seats_[static_cast<std::size_t>(options_.localSeat)];
        local.account = account.left(16);
        local.nickname = QString::fromLatin1(local.account);
        local.avatar = "m1";
        local.sex = 1;
        local.coins = 30000;
    }
    // Every seat starts present and unready; the computer seats' readies come later, one per
    // ActForComputer call.
    ready_.fill(false);
    present_.fill(true);
    for (int s = 0; s < kSeats; ++s)
        Send(PlayerBlock(s));
    phase_ = Phase::WaitingReady;
    Moment(QStringLiteral("seated"));
}

void TableGame::SeatNewcomer(int seat)
{
    // Only an empty, non-local seat at a table still in play can take a newcomer.
    if (IsLocal(seat) || Present(seat) || phase_ == Phase::Over || phase_ == Phase::Left)
        return;
    static const char *const kNames[] = {"孙七", "周八", "吴九", "郑十"};
    SeatProfile &p = seats_[static_cast<std::size_t>(seat)];
    // The newcomer count runs across the whole table: names cycle every four newcomers, and avatar
    // and sex alternate.
    const int n = newcomers_++;
    // A fresh profile resets wins and losses, so the newcomer's level title is level 1.
    p = SeatProfile{};
    p.account = QByteArray("new") + QByteArray::number(n + 1);
    p.nickname = QString::fromUtf8(kNames[n % 4]);
    p.avatar = n % 2 ? "w3" : "m4";
    p.sex = n % 2 ? 0 : 1;
    p.coins = 40000;
    present_[static_cast<std::size_t>(seat)] = true;
    ready_[static_cast<std::size_t>(seat)] = false;
    Send(PlayerBlock(seat));
    Log(QStringLiteral("a newcomer takes seat %1").arg(seat));
}

void TableGame::SendReady(int seat)
{
    // The ready is recorded before it is reported, so a readiness check made right afterwards
    // already sees it.
    ready_[static_cast<std::size_t>(seat)] = true;
    QByteArray b = Block(23);
    PutByte(b, 15, 1);
    PutField(b, 16, 31, seats_[static_cast<std::size_t>(seat)].account);
    Send(b);
}

bool TableGame::ComputerToAct() const
{
    switch (phase_) {
    case Phase::WaitingReady:
        for (int s = 0; s < kSeats; ++s)
            if (Computer(s) && Present(s) && !ready_[static_cast<std::size_t>(s)])
                return true;
        // Once no computer seat is left to ready, a step is pending only if a hand can start:
        // dealing allowed and all four seats present and ready, the client's seat included.
        return dealing_ && std::all_of(ready_.begin(), ready_.end(), [](bool r) { return r; }) &&
               std::all_of(present_.begin(), present_.end(), [](bool p) { return p; });
    case Phase::Claiming:
    case Phase::Playing:
        // turn_ is -1 after a result, which leaves no computer to act.
        return turn_ >= 0 && Computer(turn_);
    default:
        return false;
    }
}

void TableGame::ActForComputer()
{
    // Each call takes at most one step and returns, so the owner decides how fast the computer
    // seats move.
    if (!ComputerToAct())
        return;
    switch (phase_) {
    case Phase::WaitingReady:
        for (int s = 0; s < kSeats; ++s)
            if (Computer(s) && Present(s) && !ready_[static_cast<std::size_t>(s)]) {
                SendReady(s);
                return;
            }
        MaybeStartHand();
        return;
    case Phase::Claiming:
        // The last seat asked is told it is last, because its decline ends the round with a
        // redeal.
        Answer(turn_, ChooseComputerClaim(hands_[static_cast<std::size_t>(turn_)],
                                          claimsAsked_ == kSeats));
        return;
    case Phase::Playing: {
        const int seat = turn_;
        // The computer's choice sees the cards to beat and the seat's situation; no play means a
        // pass.
        const auto play = ChooseComputerPlay(hands_[static_cast<std::size_t>(seat)], toBeat_,
                                             SituationOf(seat), random_);
        if (play)
            Played(seat, *play);
        else
            Passed(seat);
        return;
    }
    default:
        return;
    }
}

Situation TableGame::SituationOf(int seat) const
{
    Situation s;
    const int vexar = summary_.vexar;
    // Only two farmers can be partners: the flag is set when the last player is a different seat
    // and neither of them is the Vexar.
    s.partnerPlayedLast =
        lastPlayer_ >= 0 && lastPlayer_ != seat && seat != vexar && lastPlayer_ != vexar;
    for (int o = 0; o < kSeats; ++o) {
        // The Vexar's opponents are all three other seats; a farmer's only opponent is the Vexar.
        // With Vexar 2 and seat 0, only seat 2's hand is counted.
        const bool opponent = (seat == vexar) != (o == vexar);
        if (o != seat && opponent)
            s.fewestOpponentCards =
                std::min(s.fewestOpponentCards,
                         static_cast<int>(hands_[static_cast<std::size_t>(o)].size()));
    }
    return s;
}

void TableGame::MaybeStartHand()
{
    // The guard repeats ComputerToAct's test, so a direct call cannot deal while a seat is missing
    // or unready.
    if (!dealing_ || !std::all_of(ready_.begin(), ready_.end(), [](bool r) { return r; }) ||
        !std::all_of(present_.begin(), present_.end(), [](bool p) { return p; }))
        return;
    summary_ = HandSummary{};
    summary_.number = handsFinished_ + 1;
    // Hand 3 gets thread number 1003.
    threadNo_ = 1000 + static_cast<std::uint32_t>(summary_.number);
    QByteArray next = Block(16);
    // Byte 15 of block 16 gives its kind: 2 announces the next game here, 0 is the new-game screen
    // after a result, 1 reports players who left, and 3 a coin shortage.
    PutByte(next, 15, 2);
    PutLe32(next, kThreadByte, threadNo_);
    Send(next);
    DealHand();
}

void TableGame::DealHand()
{
    // A redeal also comes back here, so summary_.deals counts every deal of the hand, and the
    // hands and shown_ are replaced whole.
    deal_ = DealShuffled(random_);
    ++summary_.deals;
    summary_.wildRank = deal_.wildRank;
    for (int s = 0; s < kSeats; ++s)
        hands_[static_cast<std::size_t>(s)] = deal_.hands[static_cast<std::size_t>(s)];
    shown_ = hands_[static_cast<std::size_t>(options_.localSeat)];
    Moment(QStringLiteral("deal"));
    QByteArray b = Block(1);
    PutByte(b, kSeatByte, Bit(options_.localSeat));
    // The deal block holds only the local seat's cards, four bytes each from byte 16; the other
    // seats' cards never reach the client here.
    PutByte(b, 8, kDealtCards);
    const auto &mine = hands_[static_cast<std::size_t>(options_.localSeat)];
    for (int i = 0; i < kDealtCards; ++i)
        PutLe32(b, 16 + 4 * i, static_cast<std::uint32_t>(mine[static_cast<std::size_t>(i)]));
    PutLe32(b, kThreadByte, threadNo_);
    Send(b);
    Log(QStringLiteral("hand %1 dealt, wild rank %2").arg(summary_.number).arg(deal_.wildRank));
    phase_ = Phase::Claiming;
    // The first seat asked moves on by one with every hand and every redeal: the first hand's
    // first deal starts at 0, its redeal at 1, and the second hand's first deal at 1.
    claimFirst_ = (handsFinished_ + summary_.deals - 1) % kSeats;
    claimsAsked_ = 0;
    ClaimTurn(claimFirst_);
}

void TableGame::ClaimTurn(int seat)
{
    turn_ = seat;
    // claimsAsked_ counts the first ask too, so it reaches 4 when the last seat is asked.
    ++claimsAsked_;
    QByteArray b = Block(2);
    PutByte(b, kSeatByte, Bit(seat));
    Send(b);
}

void TableGame::Answer(int seat, bool claim)
{
    if (!claim) {
        // While fewer than four seats have been asked, the next seat in turn order, (seat + 3) %
        // 4, is asked.
        if (claimsAsked_ < kSeats) {
            ClaimTurn(Next(seat));
            return;
        }
        QByteArray b = Block(3);
        // 16 is no seat's bit, so this block names nobody as the claimer before the redeal.
        PutByte(b, kSeatByte, 16);
        Send(b);
        Log(QStringLiteral("nobody claimed; dealt again"));
        DealHand();
        return;
    }
    summary_.vexar = seat;
    auto &hand = hands_[static_cast<std::size_t>(seat)];
    // The Vexar takes the bottom cards into its hand and re-sorts it; shown_ only has them
    // appended, and only when the local seat claims.
    hand.insert(hand.end(), deal_.bottom.begin(), deal_.bottom.end());
    SortHand(hand);
    if (IsLocal(seat))
        shown_.insert(shown_.end(), deal_.bottom.begin(), deal_.bottom.end());
    Moment(QStringLiteral("claim"));
    QByteArray b = Block(3);
    PutByte(b, kSeatByte, Bit(seat));
    PutByte(b, 14, CardSuitBit(deal_.indicator));
    PutByte(b, 15, deal_.wildRank);
    // The bottom cards go to every client; only the Vexar's reads them.
    for (int i = 0; i < kBottomCards; ++i)
        PutLe32(b, 16 + 4 * i,
                static_cast<std::uint32_t>(deal_.bottom[static_cast<std::size_t>(i)]));
    Send(b);
    Log(QStringLiteral("seat %1 is the Vexar").arg(seat));
    phase_ = Phase::Playing;
    lastPlayer_ = -1;
    passesInRow_ = 0;
    actions_ = 0;
    toBeat_ = {};
    // Reports a fresh trick led by the Vexar: actor and next are both the Vexar, so turn_ becomes
    // its seat.
    Report(seat, seat, 0, 1, nullptr);
}

void TableGame::Report(int actor, int next, int action, int trickState, const Play *play)
{
    // Byte 12 is the action: 0 for the opening report after a claim, 1 for a pass, 2 for a play.
    // Byte 13 is 1 for a fresh trick, 0 for one under way, 10 for the end of the hand.
    QByteArray b = Block(6);
    PutByte(b, kSeatByte, Bit(actor));
    PutByte(b, 11, Bit(next));
    PutByte(b, 12, action);
    PutByte(b, 13, trickState);
    if (play) {
        PutByte(b, 17, static_cast<int>(play->cards.size()));
        PutByte(b, 18, play->type);
        for (std::size_t k = 0; k < play->cards.size(); ++k)
            PutLe32(b, 20 + 4 * static_cast<int>(k), static_cast<std::uint32_t>(play->cards[k]));
    }
    Send(b);
    // A trick state of 10 ends the hand, so no seat keeps the turn.
    turn_ = trickState == 10 ? -1 : next;
}

void TableGame::Played(int seat, const Play &play)
{
    auto &hand = hands_[static_cast<std::size_t>(seat)];
    // play.cards must not be empty, because the multiplier and the bomb entry both read its first
    // card.
    RemoveCards(hand, play.cards);
    ++summary_.plays;
    ++actions_;
    const int factor = MultiplierFactor(play.type, play.cards.front());
    // Only PlayHighTriple and PlayFour plays are listed as bombs and raise the multiplier. A four
    // of rank 9 is listed as 4 * 256 + 9 = 1033.
    if (play.type == PlayHighTriple || play.type == PlayFour) {
        summary_.bombs.push_back(static_cast<int>(play.type == PlayFour ? 4 : 3) * 256 +
                                 CardRank(play.cards.front()));
        summary_.multiplier *= factor;
    }
    Log(QStringLiteral("seat %1 plays %2 (%3 left)")
            .arg(seat)
            .arg(PlayText(play))
            .arg(hand.size()));
    lastPlayer_ = seat;
    passesInRow_ = 0;
    toBeat_.type = play.type;
    toBeat_.cards = play.cards;
    Moment(QStringLiteral("play:%1").arg(actions_));
    // The last card ends the hand: the play is reported with trick state 10 before the result
    // blocks are sent.
    if (hand.empty()) {
        Report(seat, Next(seat), 2, 10, &play);
        EndHand();
        return;
    }
    Report(seat, Next(seat), 2, 0, &play);
}

void TableGame::Passed(int seat)
{
    ++summary_.passes;
    ++actions_;
    ++passesInRow_;
    Log(QStringLiteral("seat %1 passes").arg(seat));
    Moment(QStringLiteral("play:%1").arg(actions_));
    // Three passes in a row give the lead back to the last player with nothing to beat, so that
    // seat may play any combination.
    if (passesInRow_ >= kSeats - 1) {
        passesInRow_ = 0;
        toBeat_ = {};
        const int leader = lastPlayer_;
        lastPlayer_ = -1;
        Report(seat, leader, 1, 1, nullptr);
    } else {
        Report(seat, Next(seat), 1, 0, nullptr);
    }
}

void TableGame::EndHand()
{
    const int vexar = summary_.vexar;
    // EndHand runs only when some hand is empty, so a Vexar with cards left means a farmer went
    // out first.
    summary_.vexarWon = hands_[static_cast<std::size_t>(vexar)].empty();
    // The Vexar stakes 3 units against each farmer's 1, so the scores sum to 0: stake 100 and
    // multiplier 4 give a unit of 400, +1200 for a winning Vexar and -400 for each farmer.
    const std::int64_t unit = static_cast<std::int64_t>(options_.stake) * summary_.multiplier;
    for (int s = 0; s < kSeats; ++s) {
        const bool isVexar = s == vexar;
        const std::int64_t amount = isVexar ? 3 * unit : unit;
        const bool won = isVexar == summary_.vexarWon;
        summary_.scores[static_cast<std::size_t>(s)] = won ? amount : -amount;
        SeatProfile &p = seats_[static_cast<std::size_t>(s)];
        // Coins never drop below 0, so a seat's coins can change by less than its score.
        p.coins = std::max<std::int64_t>(0, p.coins + (won ? amount : -amount));
        (won ? p.wins : p.losses) += 1;
        summary_.coins[static_cast<std::size_t>(s)] = p.coins;
        summary_.cardsLeft[static_cast<std::size_t>(s)] = hands_[static_cast<std::size_t>(s)];
    }
    Moment(QStringLiteral("result"));
    for (int s = 0; s < kSeats; ++s) {
        const SeatProfile &p = seats_[static_cast<std::size_t>(s)];
        const auto &left = hands_[static_cast<std::size_t>(s)];
        const std::int64_t score = summary_.scores[static_cast<std::size_t>(s)];
        QByteArray b = Block(9);
        PutByte(b, kSeatByte, Bit(s));
        for (int i = 0; i < 4; ++i) // the stake, most significant byte first
            PutByte(b, 8 + i, (options_.stake >> (8 * (3 - i))) & 0xFF);
        PutByte(b, 15, 1);
        // At most 17 cards left are listed, four bytes each from byte 20.
        const int count = std::min<int>(static_cast<int>(left.size()), 17);
        PutByte(b, 16, count);
        // A 14th card left shares byte 75 with the level: the level is written only when the
        // cards leave it free.
        if (count <= 13)
            PutByte(b, 75, LevelOf(p));
        for (int i = 0; i < count; ++i)
            PutLe32(b, 20 + 4 * i, static_cast<std::uint32_t>(left[static_cast<std::size_t>(i)]));
        // The sign gets a byte of its own, and the magnitude is written twice as a 64-bit value.
        PutByte(b, 90, score > 0 ? 1 : 0);
        PutLe64(b, 91, static_cast<std::uint64_t>(score > 0 ? score : -score));
        PutLe64(b, 99, static_cast<std::uint64_t>(score > 0 ? score : -score));
        Send(b);
    }
    QByteArray screen = Block(16);
    PutByte(screen, 15, 0);
    if (options_.seatChanges) {
        // The seat change shows after about one result in three and the immediate display after
        // about one in four, both drawn from screenRandom_.
        PutByte(screen, 11, screenRandom_() % 3 == 0 ? 1 : 0);
        PutByte(screen, 13, screenRandom_() % 4 == 0 ? 1 : 0);
    }
    Send(screen);
    ++handsFinished_;
    phase_ = Phase::WaitingReady;
    turn_ = -1;
    // Every seat must ready again before the next hand; clearing readyDue_ makes any later 16 from
    // the client a real ready or a leave.
    ready_.fill(false);
    readyDue_ = false;
    // The summary is handed over only after all the result blocks and the screen have been sent.
    if (onHandEnd)
        onHandEnd(summary_);
}

bool TableGame::Receive(const QByteArray &block, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int instruction = InstructionOf(block);
    // Instruction 24 is accepted without any check, not even of its seat byte.
    if (instruction == 24)
        return true;
    // A client that leaves before the players' information has told it its seat names none;
    // the leave is the link's, whoever sits there.
    if (instruction == 16 && ByteAt(block, kSeatByte) == 0) {
        Log(QStringLiteral("before it knows its seat:"));
        TakeLeave();
        return true;
    }
    // A chat line typed before then names none too; the table relays it.
    if (instruction == 19 && ByteAt(block, kSeatByte) == 0) {
        Send(block);
        return true;
    }
    // Every other block must carry the client's own seat bit.
    if (ByteAt(block, kSeatByte) != Bit(options_.localSeat) && instruction != 24)
        return fail(QStringLiteral("instruction %1 names seat bit %2, the client sits at %3")
                        .arg(instruction)
                        .arg(ByteAt(block, kSeatByte))
                        .arg(Bit(options_.localSeat)));
    // A watcher block that ReceiveWatcher does not take falls through to the ordinary handling
    // below.
    if (options_.spectated && ReceiveWatcher(instruction, block))
        return true;
    switch (instruction) {
    case 19:
        Send(block); // the sender sees its own line from the echo
        return true;
    case 16:
        // The same bytes mean ready and leaving: a ready while the table waits for the
        // client's (or owes it the ready it counted without its block), a leave at any other
        // time, after which the client's link ends.
        if (phase_ == Phase::WaitingReady && !LocalReady()) {
            SendReady(options_.localSeat);
            return true;
        }
        // The ready the table already counted without a block arrives now and is absorbed once.
        if (readyDue_) {
            readyDue_ = false;
            return true;
        }
        TakeLeave();
        return true;
    case 2: {
        if (phase_ != Phase::Claiming || !IsLocal(turn_))
            return fail(QStringLiteral("a claim answer out of turn"));
        // Byte 11 is the answer: 2 claims and 1 declines; any other value is rejected.
        const int answer = ByteAt(block, 11);
        if (answer != 1 && answer != 2)
            return fail(QStringLiteral("claim answer %1").arg(answer));
        Answer(turn_, answer == 2);
        return true;
    }
    case 7: {
        if (phase_ != Phase::Playing || !IsLocal(turn_))
            return fail(QStringLiteral("a play out of turn"));
        const int action = ByteAt(block, 15);
        if (action == 1) {
            // The leader of a trick must play, so a pass is refused when there is nothing to beat.
            if (toBeat_.type == PlayNone)
                return fail(QStringLiteral("a pass on a lead"));
            Passed(turn_);
            return true;
        }
        if (action != 2)
            return fail(QStringLiteral("play action %1").arg(action));
        QString why;
        // ReadClientPlay checks the cards against the seat's hand and the play to beat; its reason
        // is passed on in the error.
        const auto play =
            ReadClientPlay(block, hands_[static_cast<std::size_t>(turn_)], toBeat_, &why);
        if (!play)
            return fail(QStringLiteral("an illegal play: ") + why);
        Played(turn_, *play);
        return true;
    }
    default:
        return fail(QStringLiteral("unexpected instruction %1").arg(instruction));
    }
}

bool TableGame::ReceiveWatcher(int instruction, const QByteArray &block)
{
    switch (instruction) {
    case 2:
        Log(QStringLiteral("the watcher's claim answer changes nothing"));
        return true;
    case 7:
        // The watcher's client moved the cards it played off its hand; the table did not.
        if (ByteAt(block, 15) == 2) {
            // The count byte is capped at 17, and each card is a one-byte id from byte 20; an id
            // missing from shown_ is skipped, and each id removes at most one card.
            const int n = std::clamp(ByteAt(block, 17), 0, kMostPlayedCards);
            for (int i = 0; i < n; ++i) {
                const int id = ByteAt(block, 20 + i);
                const auto at = std::find_if(shown_.begin(), shown_.end(),
                                             [id](CardValue v) { return CardId(v) == id; });
                if (at != shown_.end())
                    shown_.erase(at);
            }
        }
        Log(QStringLiteral("the watcher's play changes nothing"));
        return true;
    case 16:
        // Between games a watcher's ready and its leave are the same bytes, and the table seats
        // no watcher: neither changes anything.
        if (phase_ == Phase::WaitingReady || phase_ == Phase::Seating) {
            Log(QStringLiteral("the watcher's 16 between games"));
            Moment(QStringLiteral("watcher-16"));
            return true;
        }
        // During a hand the 16 falls through to the ordinary handling, where it counts as a leave
        // unless a counted ready is still due.
        return false;
    default:
        return false;
    }
}

void TableGame::TakeLeave()
{
    ++leaves_;
    Log(QStringLiteral("the client leaves the table"));
    // ComputerToAct reports no step in this phase, and SeatNewcomer refuses to seat anyone.
    phase_ = Phase::Left;
    turn_ = -1;
    Moment(QStringLiteral("leave"));
}

void TableGame::SendDeparture(int seat)
{
    QByteArray b = Block(21);
    PutByte(b, 11, 1);
    PutField(b, 16, 31, seats_[static_cast<std::size_t>(seat)].account);
    Send(b);
    Log(QStringLiteral("seat %1 left the table").arg(seat));
    // A seat marked absent keeps MaybeStartHand from dealing until SeatNewcomer fills it.
    present_[static_cast<std::size_t>(seat)] = false;
    ready_[static_cast<std::size_t>(seat)] = false;
    // The hand under way ends with it; the client resets its table and counts down to its
    // ready again. Between games the others stay ready.
    if (phase_ == Phase::Claiming || phase_ == Phase::Playing) {
        ready_.fill(false);
        readyDue_ = false;
        turn_ = -1;
        phase_ = Phase::WaitingReady;
    }
    Moment(QStringLiteral("departure"));
}

void TableGame::SendShortage(int seat)
{
    QByteArray b = Block(16);
    // The seat byte lists every seat except the short one: seat 1 gives 15 & ~2 = 13.
    PutByte(b, kSeatByte, 15 & ~Bit(seat));
    PutByte(b, 15, 3);
    Send(b);
    Log(QStringLiteral("seat %1 is short of coins").arg(seat));
    if (IsLocal(seat))
        phase_ = Phase::Over;
    else
        seats_[static_cast<std::size_t>(seat)].coins += 50000;
}

void TableGame::SendPlayersLeft(int gone)
{
    QByteArray b = Block(16);
    // gone is a seat mask, not a seat index: gone 6 (seats 1 and 2) leaves 9.
    PutByte(b, kSeatByte, 15 & ~gone);
    PutByte(b, 15, 1);
    Send(b);
    Log(QStringLiteral("players left: seats of mask %1").arg(gone));
    phase_ = Phase::Over;
    turn_ = -1;
}

void TableGame::SendLocalLeft()
{
    QByteArray b = Block(21);
    // The seat byte stays as Block left it; only the account names who left.
    PutField(b, 16, 31, seats_[static_cast<std::size_t>(options_.localSeat)].account);
    Send(b);
    Log(QStringLiteral("the client's own player left"));
    phase_ = Phase::Over;
    turn_ = -1;
}

void TableGame::SendChatLine(int seat, const QString &text)
{
    QByteArray b = Block(19);
    PutByte(b, kSeatByte, Bit(seat));
    const QString line =
        seats_[static_cast<std::size_t>(seat)].nickname + QStringLiteral("说道： ") + text;
    // After GBK conversion the line is cut to the 200-byte field [16, 215].
    PutField(b, 16, 215, ToGbkBytes(line));
    Send(b);
}

void TableGame::SendNotice(const QString &text)
{
    QByteArray b = Block(22);
    PutField(b, 16, 215, ToGbkBytes(text));
    Send(b);
}

void TableGame::SendStockPhrase(int seat, int list, int number, const QString &phrase)
{
    QByteArray b = Block(19);
    PutByte(b, kSeatByte, Bit(seat));
    PutByte(b, 9, list);
    PutByte(b, 10, number);
    if (list == 2)
        PutByte(b, 13, 97);
    const QString line =
        seats_[static_cast<std::size_t>(seat)].nickname + QStringLiteral("说道： ") + phrase;
    PutField(b, 16, 215, ToGbkBytes(line));
    Send(b);
    Log(QStringLiteral("seat %1 says phrase %2 of list %3").arg(seat).arg(number).arg(list));
}

void TableGame::SendMalformed()
{
    // An instruction the client does not know, full of noise, and a deal for another seat.
    QByteArray noise = Block(99);
    // Noise fills bytes 4 to 259 and spares the reconnect tag. It draws from random_, so every
    // call shifts the seed's later deals and computer plays.
    for (int i = 4; i < kTagByte; ++i)
        PutByte(noise, i, static_cast<int>(random_() & 0xFF));
    Send(noise);
    QByteArray other = Block(1);
    // A deal block for the seat after the client's, with a card count but no cards written.
    PutByte(other, kSeatByte, Bit(Next(options_.localSeat)));
    PutByte(other, 8, kDealtCards);
    Send(other);
}

} // namespace peers
