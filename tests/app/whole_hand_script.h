#pragma once
// The blocks a scripted server sends for a whole hand at a four-seat table, and the blocks the
// client answers with; raw bytes, shared by the black-box and the in-process whole-hand tests.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace whole_hand {

// alice sits on seat 4: bob (seat 8, "南风") on her left, carol (1, "西风") opposite, dave (2,
// "北风") on her right.
inline constexpr int kAlice = 4;
inline constexpr int kBob = 8;
inline constexpr int kCarol = 1;
inline constexpr int kDave = 2;

// Play report actions and trick states.
inline constexpr int kNoAction = 0;
inline constexpr int kPass = 1;
inline constexpr int kPlay = 2;
inline constexpr int kBeat = 0;
inline constexpr int kLead = 1;

// The wild rank of the scripted hands (kings); no scripted hand holds one.
inline constexpr int kWildRank = 13;

// alice's twelve dealt cards, ids 1..12: 3♦ 3♣ 4♦ 5♦ 6♣ 8♥ 9♠ 10♦ J♣ Q♥ A♠ 2♦.
std::vector<std::uint32_t> DealtCards();
// The five bottom cards, ids 13..17: 4♣ 6♦ 8♠ 9♦ Q♠.
std::vector<std::uint32_t> BottomCards();

// The blocks the client sends: a play of the cards with these ids as type, and a pass.
QByteArray PlayBlock(int type, const std::vector<int> &ids);
QByteArray PassBlock();
QByteArray ReadyBlock();

// The server's report of a play by seat actor, handing the turn to next.
QByteArray Played(int actor, int next, int type, const std::vector<std::uint32_t> &cards);
QByteArray Passed(int actor, int next, int trick = kBeat);

// A departure report (instruction 21) for the account, its name shifted by one as on the wire.
QByteArray Departure(const QByteArray &account);
// The table state's departure (16, byte 15 = 1) of the seat, which ends the game.
QByteArray GameEndingDeparture(int seatBit);
// The table state's coin shortage (16, byte 15 = 3) of the seats.
QByteArray CoinShortage(int seatBits);

// The four result blocks of a hand the winner's side won.
std::vector<QByteArray> Results(int winnerBit);

// The player blocks of the four seats as sent to alice.
std::vector<QByteArray> SeatedPlayers();

} // namespace whole_hand
