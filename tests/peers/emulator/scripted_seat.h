#pragma once
// A minimal client for the emulator's tests: it reads the table's blocks as the client's
// handlers do (its own cards, the play to beat, the bomb multiplier, the results), answers its
// turns with the computer players' choices, and keeps what it saw so a test can compare both
// sides.
#include "plays.h"
#include "rules/cards.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace peers {

struct SeenHand
{
    int vexarBit = 0;
    int multiplier = 1;
    std::vector<int> bombs;
    int plays = 0;
    int passes = 0;
    std::array<std::int64_t, 4> scores{}; // signed, by seat index
    std::vector<CardValue> cardsLeft;     // own, from the deal, bottom cards and own plays
};

class ScriptedSeat
{
public:
    explicit ScriptedSeat(std::uint32_t seed) : random_(seed) {}

    // The blocks to send in answer to one block of the server.
    std::vector<QByteArray> Take(const QByteArray &block);

    int SeatBit() const { return seatBit_; }
    const std::vector<SeenHand> &Hands() const { return hands_; }
    std::uint16_t Tag() const { return tag_; }
    std::uint32_t ThreadNo() const { return threadNo_; }
    // Blocks of an instruction it did not expect (another seat's deal, unknown numbers).
    int Ignored() const { return ignored_; }
    // Blocks of each instruction received.
    int Count(int instruction) const
    {
        return counts_[static_cast<std::size_t>(instruction & 0xFF)];
    }
    const QByteArray &Last(int instruction) const
    {
        return last_[static_cast<std::size_t>(instruction & 0xFF)];
    }

    // Instruction 7 for a play in play order, as the client's play operation builds it.
    static QByteArray PlayBlock(int seatBit, const Play &play);
    static QByteArray PassBlock(int seatBit);

private:
    std::mt19937 random_;
    int seatBit_ = 0;
    int playerBlocks_ = 0;
    std::uint16_t tag_ = 0;
    std::uint32_t threadNo_ = 0;
    std::vector<CardValue> hand_;
    TableToBeat toBeat_;
    SeenHand current_;
    int results_ = 0;
    std::vector<SeenHand> hands_;
    int ignored_ = 0;
    std::array<int, 256> counts_{};
    std::array<QByteArray, 256> last_{};
};

} // namespace peers
