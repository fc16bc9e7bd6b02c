#pragma once
// The table as the emulator runs it: four seats, the local player's and three computer seats,
// hand after hand: seating (20, 23), the next game (16) and the deal (1), the claim round (2
// and the answers, 3), every play and pass reported in turn order (6), the result (9 for each
// seat) and the new-game screen (16). It speaks to the client through sendToClient only and
// checks every block the client sends against the rules library; the computer seats act when
// the owner calls ActForComputer, so the owner sets the pace.
#include "deck.h"
#include "plays.h"
#include "rules/cards.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace peers {

struct SeatProfile
{
    QByteArray account; // single-byte text
    QString nickname;
    QByteArray avatar; // "m3", "w7"
    int sex = 1;
    std::int64_t coins = 0;
    int wins = 0;
    int losses = 0;
};

struct HandSummary
{
    int number = 0; // 1 for the first hand of the run
    int deals = 0;  // deals this hand needed (a deal nobody claimed is dealt again)
    int vexar = -1; // seat index
    int wildRank = 0;
    int plays = 0; // play reports with cards
    int passes = 0;
    std::vector<int> bombs; // cards * 256 + rank, as the client's bomb list
    int multiplier = 1;
    bool vexarWon = false;
    std::array<std::int64_t, kSeats> scores{}; // signed, by seat index; they sum to 0
    std::array<std::int64_t, kSeats> coins{};  // after the hand
    std::array<std::vector<CardValue>, kSeats> cardsLeft;
    QString Text(const std::array<SeatProfile, kSeats> &seats) const;
};

class TableGame
{
public:
    // Over: the table ended for the client (its own shortage of coins); Left: the client sent
    // its leave block. Nothing more happens at either until a new login seats it afresh.
    enum class Phase { Seating, WaitingReady, Claiming, Playing, Over, Left };

    struct Options
    {
        std::uint32_t seed = 1;
        int localSeat = 0; // seat index 0..3 of the client
        int stake = 100;
        std::uint16_t reconnectTag = 0x5a3c;
        // The new-game screen after a result announces a seat change (byte 11) or shows its
        // display at once (byte 13), each now and then.
        bool seatChanges = false;
        // A spectated table: a computer plays localSeat as well, the client only watches it.
        bool spectated = false;
    };

    explicit TableGame(const Options &options);

    std::function<void(const QByteArray &)> sendToClient;
    std::function<void(const QString &)> log;
    std::function<void(const HandSummary &)> onHandEnd;
    // Named moments for the owner's fault switches, each just before the table says it:
    // "seated", "deal", "claim", "play:<n>" (the n-th play or pass of the hand), "result";
    // and, just after the table did it, "departure" (a seat left) and "leave" (the table took
    // a block 16 of the client as its leave).
    std::function<void(const QString &)> onMoment;

    // After an accepted login: the four player blocks and the computer seats' ready reports.
    void SeatPlayers(const QByteArray &account);

    // A block the client sent (not login or reconnection). False with the reason when it
    // breaks the table's rules: out of turn, an illegal play, an unknown answer. At a spectated
    // table the watcher's claims, plays and passes change nothing at the table; its 16 is a
    // ready or a leave that the table cannot tell apart between games ("watcher-16"), its leave
    // in a hand.
    bool Receive(const QByteArray &block, QString *error);

    bool ComputerToAct() const;
    void ActForComputer();

    // Fault switches: the departure of a computer seat (21), a coin shortage of a seat (16),
    // a notice (22), malformed blocks the client must ignore. A departure ends a hand under
    // way, and the table waits for a newcomer (SeatNewcomer) before it deals again. A table
    // sends a shortage between games: another seat's leaves the table running (that seat tops
    // its coins up), the client's own ends the table for it.
    void SendDeparture(int seat);
    void SendShortage(int seat);
    // Instruction 16's report that players left (byte 15 = 1): the seats of gone are missing
    // from the mask. It ends the table for the client; with the client's own seat the highest
    // missing, the client ends.
    void SendPlayersLeft(int gone);
    // The report that the client's own player left (21 naming its account): the client ends.
    void SendLocalLeft();
    // A typed line of a seat to the table (19).
    void SendChatLine(int seat, const QString &text);
    // A computer player takes a seat left empty by a departure (20, then its ready in turn).
    void SeatNewcomer(int seat);
    bool Present(int seat) const { return present_[static_cast<std::size_t>(seat)]; }
    // Blocks 16 of the client taken as its leave at this table.
    int LeavesTaken() const { return leaves_; }
    void SendNotice(const QString &text);
    // A seat says stock phrase number of list (1 or 2), the phrase as its own client reads it.
    void SendStockPhrase(int seat, int list, int number, const QString &phrase);
    void SendMalformed();

    Phase CurrentPhase() const { return phase_; }
    int Turn() const { return turn_; }
    int LocalSeat() const { return options_.localSeat; }
    int HandsFinished() const { return handsFinished_; }
    std::uint32_t ThreadNo() const { return threadNo_; }
    std::uint16_t ReconnectTag() const { return options_.reconnectTag; }
    const std::vector<CardValue> &Hand(int seat) const
    {
        return hands_[static_cast<std::size_t>(seat)];
    }
    // The hand the client shows: the local seat's, or at a spectated table the watched seat's
    // cards as dealt (with the bottom cards when it claims), less only what the watcher itself
    // played: a client takes the local seat's reported plays for its own, already played.
    const std::vector<CardValue> &ClientHand() const
    {
        return options_.spectated ? shown_ : Hand(options_.localSeat);
    }
    bool Spectated() const { return options_.spectated; }
    const TableToBeat &ToBeat() const { return toBeat_; }
    const std::array<SeatProfile, kSeats> &Seats() const { return seats_; }
    const HandSummary &Current() const { return summary_; }
    bool LocalReady() const { return ready_[static_cast<std::size_t>(options_.localSeat)]; }
    // The client's seat counts as ready without its ready block (the first hand of a run that
    // does not wait for the start button); a ready the client sends later in that hand is that
    // ready, not a leave.
    void ReadyLocalSeat()
    {
        SendReady(options_.localSeat);
        readyDue_ = true;
    }
    // Holds the next deal back (the owner's --hands limit).
    void SetDealing(bool on) { dealing_ = on; }

private:
    QByteArray Block(int instruction) const;
    QByteArray PlayerBlock(int seat) const;
    void TakeLeave();
    void Send(QByteArray block);
    void Log(const QString &line) const;
    void Moment(const QString &name);
    int Next(int seat) const { return (seat + 3) % kSeats; }
    bool IsLocal(int seat) const { return seat == options_.localSeat; }
    // A seat the table plays itself: every seat of a spectated table.
    bool Computer(int seat) const { return options_.spectated || !IsLocal(seat); }
    bool ReceiveWatcher(int instruction, const QByteArray &block);
    void SendReady(int seat);
    void MaybeStartHand();
    void DealHand();
    void ClaimTurn(int seat);
    void Answer(int seat, bool claim);
    void Played(int seat, const Play &play);
    void Passed(int seat);
    void Report(int actor, int next, int action, int trickState, const Play *play);
    void EndHand();
    Situation SituationOf(int seat) const;

    Options options_;
    std::mt19937 random_;
    std::array<SeatProfile, kSeats> seats_;
    Phase phase_ = Phase::Seating;
    bool dealing_ = true;
    std::array<bool, kSeats> ready_{};
    std::array<bool, kSeats> present_{};
    bool readyDue_ = false; // the client's seat was made ready without its block
    std::mt19937 screenRandom_;
    int leaves_ = 0;
    int newcomers_ = 0;
    std::array<std::vector<CardValue>, kSeats> hands_;
    std::vector<CardValue> shown_; // ClientHand() of a spectated table
    Deal deal_;
    int handsFinished_ = 0;
    std::uint32_t threadNo_ = 0;
    int turn_ = -1;
    int claimFirst_ = 0;
    int claimsAsked_ = 0;
    int lastPlayer_ = -1;
    int passesInRow_ = 0;
    int actions_ = 0;
    TableToBeat toBeat_;
    HandSummary summary_;
};

} // namespace peers
