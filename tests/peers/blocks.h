#pragma once
// 272-byte instruction blocks built from raw bytes, so the peers stay independent of the
// client's own protocol code.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace peers {

inline constexpr int kBlockSize = 272;

// A zeroed block with byte 3 = instruction and the given (offset, byte) pairs.
QByteArray MakeBlock(int instruction, std::initializer_list<std::pair<int, int>> bytes = {});

void PutByte(QByteArray &block, int offset, int value);
void PutLe32(QByteArray &block, int offset, std::uint32_t value);
void PutBytes(QByteArray &block, int offset, const QByteArray &bytes);

int InstructionOf(const QByteArray &block);
std::uint32_t Le32At(const QByteArray &block, int offset);

// The server's accepting login reply: instruction 18, byte 11 the turn seconds, byte 15 = 1,
// bytes 16..115 the page name (at most 100 bytes), bytes 260..261 the reconnect tag.
QByteArray LoginReply(int turnSeconds = 20, const QByteArray &pageName = {}, int result = 1,
                      std::uint16_t reconnectTag = 0);
// The reconnection reply: instruction 29, byte 15 the result.
QByteArray ReconnectReply(int result = 1);

// A player at the table: instruction 20 as sent to the local seat localBit; byte 226 the
// player's seat bit, the nickname (GBK) at 16, the avatar text at 48, byte 64 = 1, the coins at
// 96 (LE32), the level title (GBK) at 112 and the account at 168.
struct PlayerInfoFields
{
    int localBit = 1;
    int seatBit = 1;
    QByteArray nicknameGbk;
    QByteArray avatar = "m1";
    std::uint32_t coins = 1000;
    QByteArray levelGbk{};
    QByteArray account;
};
QByteArray PlayerInfo(const PlayerInfoFields &fields);
// The deal: instruction 1, byte 6 the dealt seat, byte 8 the count (12), the cards as LE32
// from byte 16, a hand tag in bytes 268..271.
QByteArray DealBlock(int seatBit, const std::vector<std::uint32_t> &cards, std::uint32_t tag = 77);
// A card value: id in bits 24-31, wild flag in bits 16-19, rank in 8-15, the rank a played wild
// card stands for in 4-7, the suit bit in 0-3.
constexpr std::uint32_t CardCode(int rank, int suitBit, int id, bool wild = false,
                                 int standsFor = 0)
{
    return std::uint32_t(id) << 24 | std::uint32_t(wild ? 1 : 0) << 16 | std::uint32_t(rank) << 8 |
           std::uint32_t(standsFor) << 4 | std::uint32_t(suitBit);
}

// A claim turn: instruction 2, byte 6 the seat whose turn begins.
QByteArray BidTurn(int seatBit);
// The end of the claiming: instruction 3, byte 6 the Vexar's seat bit (16: nobody claimed),
// byte 14 the indicator's suit bit, byte 15 the wild rank, bytes 16.. the bottom cards as
// little-endian card values (at most five).
QByteArray VexarReport(int seatBit, int indicatorSuit, int wildRank,
                       std::initializer_list<std::uint32_t> bottom = {});
// The play report: instruction 6, byte 6 the actor's seat bit, byte 11 the next seat's, byte 12
// the action (0 none, 1 pass, 2 play), byte 13 the trick state (0 beat, 1 lead, 10 trick over),
// byte 17 the number of cards, byte 18 the play type, the cards as LE32 from byte 20.
QByteArray PlayReport(int actor, int next, int action, int trick, int type = 0,
                      const std::vector<std::uint32_t> &cards = {});
// A seat's result at the end of a hand: instruction 9, byte 6 the seat bit, bytes 8..11 the room
// stake (most significant first), byte 15 the money unit (1 coins), byte 16 the count of the
// cards left with their values from byte 20, byte 75 the level, byte 90 = 1 for a win, the
// subtotal (bytes 91..98) and the final score (bytes 99..106), little-endian 64-bit.
struct SeatResultFields
{
    int seatBit = 1;
    bool won = false;
    std::uint64_t subtotal = 0;
    std::uint64_t finalScore = 0;
    std::uint32_t stake = 0;
    int unit = 1;
    int level = 0;
    std::vector<std::uint32_t> cards{};
};
QByteArray SeatResult(const SeatResultFields &fields);

// Parses a block written as text (the script format, see BlockSpecHelp()). Empty with an
// error message when the text is not a block.
std::optional<QByteArray> ParseBlockSpec(const QString &spec, QString *error);
const char *BlockSpecHelp();

} // namespace peers
