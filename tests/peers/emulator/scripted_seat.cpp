/*
 * Plays one client seat against the emulator from raw blocks. Take reads each block's instruction,
 * counts it, and keeps the last block of each kind and its tag. It updates the seat's state: seat
 * bit, thread number, own cards, the play to beat and the hand being seen. Blocks that give this
 * seat a turn are answered at once with blocks that PlayBlock or PassBlock build from the computer
 * players' choices. A hand is stored in Hands after its fourth result and answered with a ready
 * block, as is the fourth player block.
 */
#include "scripted_seat.h"

#include "block_bytes.h"
#include "blocks.h"
#include "deck.h"
#include "rules/bit_index.h"

#include "rules/card_fields.h"

#include <algorithm>

namespace peers {

namespace {

// Card values are 4-byte fields read through Le32At, so callers step 4 bytes from one card to the
// next.
CardValue CardAt(const QByteArray &b, int offset)
{
    return static_cast<CardValue>(Le32At(b, offset));
}

// Assembles eight bytes low byte first by walking from the highest offset down: bytes 01 02
// followed by zeros give 0x0201 = 513.
std::int64_t Le64(const QByteArray &b, int offset)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<std::uint64_t>(ByteAt(b, offset + i));
    return static_cast<std::int64_t>(v);
}

} // namespace

QByteArray ScriptedSeat::PlayBlock(int seatBit, const Play &play)
{
    // Byte 15 is 2 for a play and 1 for a pass (PassBlock). The cards follow one byte each from
    // offset 20, and each wild card's represented rank goes in order from offset 37, so the second
    // wild lands at 38.
    QByteArray b = MakeBlock(7, {{6, seatBit}, {15, 2}});
    PutByte(b, 16, play.Wilds());
    PutByte(b, 17, static_cast<int>(play.cards.size()));
    PutByte(b, 18, play.type);
    int w = 0;
    for (std::size_t i = 0; i < play.cards.size(); ++i) {
        PutByte(b, 20 + static_cast<int>(i), CardId(play.cards[i]));
        if (IsWildCard(play.cards[i]))
            PutByte(b, 37 + w++, CardRepresentedRank(play.cards[i]));
    }
    return b;
}

QByteArray ScriptedSeat::PassBlock(int seatBit)
{
    return MakeBlock(7, {{6, seatBit}, {15, 1}});
}

std::vector<QByteArray> ScriptedSeat::Take(const QByteArray &b)
{
    const int instruction = InstructionOf(b);
    // Indexed by the instruction's low byte so any value fits the 256-entry arrays.
    ++counts_[static_cast<std::size_t>(instruction & 0xFF)];
    last_[static_cast<std::size_t>(instruction & 0xFF)] = b;
    // Instruction 29 is skipped so tag_ keeps the tag of the last other block.
    if (instruction != 29)
        tag_ = static_cast<std::uint16_t>(ByteAt(b, 260) | ByteAt(b, 261) << 8);
    switch (instruction) {
    case 20:
        // The seat bit comes from the first player block only, and the fourth such block is
        // answered with a ready.
        if (seatBit_ == 0)
            seatBit_ = ByteAt(b, 6) & 15;
        if (++playerBlocks_ == 4)
            return {MakeBlock(16, {{6, seatBit_}, {15, 1}})};
        return {};
    case 16:
        if (ByteAt(b, 15) == 2)
            threadNo_ = Le32At(b, 268);
        return {};
    case 1:
        // Another seat's deal, or one without 12 in byte 8, is counted as ignored. A deal for this
        // seat restarts the hand's record.
        if (ByteAt(b, 6) != seatBit_ || ByteAt(b, 8) != 12) {
            ++ignored_;
            return {};
        }
        threadNo_ = Le32At(b, 268);
        current_ = SeenHand{};
        hand_.clear();
        for (int i = 0; i < 12; ++i)
            hand_.push_back(CardAt(b, 16 + 4 * i));
        toBeat_ = {};
        results_ = 0;
        return {};
    case 2:
        if ((ByteAt(b, 6) & 15) != seatBit_)
            return {};
        // Byte 11 of the answer is 2 when the computer's claim choice says yes, else 1.
        return {MakeBlock(2, {{6, seatBit_}, {11, ChooseComputerClaim(hand_, false) ? 2 : 1}})};
    case 3:
        // A value of 16 in byte 6 is skipped. Only when the named seat is this one are the five
        // following cards added, taking the hand from 12 to 17.
        if (ByteAt(b, 6) == 16)
            return {};
        current_.vexarBit = ByteAt(b, 6) & 15;
        if (current_.vexarBit == seatBit_)
            for (int i = 0; i < 5; ++i)
                hand_.push_back(CardAt(b, 16 + 4 * i));
        return {};
    case 6: {
        const int actor = ByteAt(b, 6) & 15;
        const int action = ByteAt(b, 12);
        const int trick = ByteAt(b, 13);
        const int n = ByteAt(b, 17);
        const int type = ByteAt(b, 18);
        if (action == 1)
            ++current_.passes;
        // A block counts as a play when its action is 2 or it carries cards. A bomb is kept as
        // size times 256 plus byte 21, so a four with 9 there gives 1033.
        if (action == 2 || n > 0) {
            ++current_.plays;
            if (type == PlayHighTriple || type == PlayFour) {
                current_.bombs.push_back((type == PlayFour ? 4 : 3) * 256 + ByteAt(b, 21));
                current_.multiplier *= MultiplierFactor(type, CardAt(b, 20));
            }
            // Only other seats' plays become the play to beat, and trick values 1 and 10 clear it.
            if (actor != seatBit_) {
                toBeat_.type = type;
                toBeat_.cards.clear();
                for (int k = 0; k < n; ++k)
                    toBeat_.cards.push_back(CardAt(b, 20 + 4 * k));
            }
        }
        if (trick == 1 || trick == 10)
            toBeat_ = {};
        // The seat answers only when byte 11 names it and the trick value is not 10. Having no
        // playable choice yields a pass.
        if (ByteAt(b, 11) != seatBit_ || trick == 10)
            return {};
        SortHand(hand_);
        const auto play = ChooseComputerPlay(hand_, toBeat_, {}, random_);
        if (!play)
            return {PassBlock(seatBit_)};
        RemoveCards(hand_, play->cards);
        return {PlayBlock(seatBit_, *play)};
    }
    case 9: {
        const int seat = BitToIndex(ByteAt(b, 6) & 15);
        const std::int64_t score = Le64(b, 99);
        // Byte 90 equal to 1 keeps the score's sign; anything else negates it.
        current_.scores[static_cast<std::size_t>(seat)] = ByteAt(b, 90) == 1 ? score : -score;
        // The hand closes on the fourth result: the cards still held are kept and a ready goes
        // back.
        if (++results_ < 4)
            return {};
        current_.cardsLeft = hand_;
        hands_.push_back(current_);
        return {MakeBlock(16, {{6, seatBit_}, {15, 1}})};
    }
    case 18:
    case 19:
    case 21:
    case 22:
    case 23:
    case 29:
        return {};
    default:
        ++ignored_;
        return {};
    }
}

} // namespace peers
