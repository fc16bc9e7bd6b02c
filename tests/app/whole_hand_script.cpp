/*
 * Builds the raw blocks of one scripted hand from the block helpers; the per-seat result and
 * player blocks walk the four seats in kPlayers order, alice first.
 */
#include "whole_hand_script.h"

#include "blocks.h"

#include <cstddef>

namespace whole_hand {
namespace {

// One seat of the table: its seat bit, its account, and its nickname as raw bytes passed on
// unchanged.
struct Player
{
    int bit;
    QByteArray account;
    QByteArray nicknameGbk;
};
const Player kPlayers[] = {
    {kAlice, "alice", QByteArray::fromHex("b6abb7e7")},
    {kBob, "bob", QByteArray::fromHex("c4cfb7e7")},
    {kCarol, "carol", QByteArray::fromHex("cef7b7e7")},
    {kDave, "dave", QByteArray::fromHex("b1b1b7e7")},
};

using peers::CardCode;

} // namespace

// The third argument runs 1 to 12, so PlayBlock ids name these cards; e.g. {2, 1} plays the first
// two.
std::vector<std::uint32_t> DealtCards()
{
    return {CardCode(3, 1, 1),  CardCode(3, 2, 2),   CardCode(4, 1, 3),   CardCode(5, 1, 4),
            CardCode(6, 2, 5),  CardCode(8, 4, 6),   CardCode(9, 8, 7),   CardCode(10, 1, 8),
            CardCode(11, 2, 9), CardCode(12, 4, 10), CardCode(14, 8, 11), CardCode(15, 1, 12)};
}

std::vector<std::uint32_t> BottomCards()
{
    return {CardCode(4, 2, 13), CardCode(6, 1, 14), CardCode(8, 8, 15), CardCode(9, 1, 16),
            CardCode(12, 8, 17)};
}

QByteArray PlayBlock(int type, const std::vector<int> &ids)
{
    // Ids go in the order given, one PutByte each from position 20, so {2, 1} and {1, 2} give
    // different blocks; the value paired with 17 is their count.
    QByteArray b = peers::MakeBlock(7, {{6, kAlice}, {15, 2}, {17, int(ids.size())}, {18, type}});
    for (std::size_t i = 0; i < ids.size(); ++i)
        peers::PutByte(b, 20 + int(i), ids[i]);
    return b;
}

QByteArray PassBlock()
{
    return peers::MakeBlock(7, {{6, kAlice}, {15, 1}});
}

QByteArray ReadyBlock()
{
    return peers::MakeBlock(16, {{6, kAlice}, {15, 1}});
}

QByteArray Played(int actor, int next, int type, const std::vector<std::uint32_t> &cards)
{
    return peers::PlayReport(actor, next, kPlay, kBeat, type, cards);
}

QByteArray Passed(int actor, int next, int trick)
{
    return peers::PlayReport(actor, next, kPass, trick);
}

// An empty account stays empty; otherwise only the first byte moves up by one, so "bob" goes out
// as "cob".
QByteArray Departure(const QByteArray &account)
{
    QByteArray shifted = account;
    if (!shifted.isEmpty())
        shifted[0] = char(shifted[0] + 1);
    QByteArray b = peers::MakeBlock(21, {{8, 1}, {11, 1}});
    peers::PutBytes(b, 16, shifted);
    return b;
}

// With seat bits 1, 2, 4 and 8, 15 minus one bit sets the other three: dave's 2 gives 13.
QByteArray GameEndingDeparture(int seatBit)
{
    return peers::MakeBlock(16, {{15, 1}, {6, 15 - seatBit}});
}

QByteArray CoinShortage(int seatBits)
{
    return peers::MakeBlock(16, {{15, 3}, {6, 15 - seatBits}});
}

// Only the seat whose bit equals winnerBit is marked won with 300; the others get 100, all with
// stake 50, and a winnerBit matching no seat gives four losers.
std::vector<QByteArray> Results(int winnerBit)
{
    std::vector<QByteArray> out;
    for (const Player &p : kPlayers) {
        const bool won = p.bit == winnerBit;
        out.push_back(peers::SeatResult({.seatBit = p.bit,
                                         .won = won,
                                         .subtotal = won ? 300u : 100u,
                                         .finalScore = won ? 300u : 100u,
                                         .stake = 50}));
    }
    return out;
}

std::vector<QByteArray> SeatedPlayers()
{
    std::vector<QByteArray> out;
    for (const Player &p : kPlayers)
        out.push_back(peers::PlayerInfo({.localBit = kAlice,
                                         .seatBit = p.bit,
                                         .nicknameGbk = p.nicknameGbk,
                                         .account = p.account}));
    return out;
}

} // namespace whole_hand
