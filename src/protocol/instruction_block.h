#pragma once
// The instruction block: the fixed 272-byte unit of the table protocol in both directions. The
// byte stream is cut every 272 bytes from the first byte of the connection on; there is no
// length, separator or checksum. Numbers are little-endian unless a field says otherwise.
//
// The readers below take field positions from the handlers' own constants, but they never read
// outside the block: a byte position outside 0..271 reads as 0, and a text field is cut to the
// block.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kBlockSize = 272;

// Fixed fields.
inline constexpr int kInstrByte = 3;          // the instruction number, the dispatch key
inline constexpr int kSeatByte = 6;           // a seat bit; the local seat in every block we build
inline constexpr int kReconnectTagByte = 260; // two bytes, 260..261
inline constexpr int kThreadNoByte = 268;     // LE32, 268..271

// Server to client.
inline constexpr std::uint8_t InstrDeal = 1;
inline constexpr std::uint8_t InstrBidTurn = 2;
inline constexpr std::uint8_t InstrVexar = 3;
inline constexpr std::uint8_t InstrPlayReport = 6;
inline constexpr std::uint8_t InstrSeatResult = 9;
inline constexpr std::uint8_t InstrTableState = 16;
inline constexpr std::uint8_t InstrLoginReply = 18;
inline constexpr std::uint8_t InstrChat = 19; // both directions
inline constexpr std::uint8_t InstrPlayerInfo = 20;
inline constexpr std::uint8_t InstrPlayerLeft = 21;
inline constexpr std::uint8_t InstrNotice = 22;
inline constexpr std::uint8_t InstrPlayerReady = 23;
inline constexpr std::uint8_t InstrReconnectReply = 29;
// Client to server.
inline constexpr std::uint8_t InstrBid = 2;
inline constexpr std::uint8_t InstrPlay = 7;   // a play or a pass
inline constexpr std::uint8_t InstrReady = 16; // ready; the leave block has the same bytes
inline constexpr std::uint8_t InstrLogin = 18;
inline constexpr std::uint8_t InstrReconnect = 28;
inline constexpr std::uint8_t InstrKeepAlive = 24;

struct InstructionBlock
{
    std::array<std::uint8_t, kBlockSize> Bytes{};

    std::uint8_t &operator[](int i) { return Bytes[static_cast<std::size_t>(i)]; }
    std::uint8_t operator[](int i) const { return Bytes[static_cast<std::size_t>(i)]; }
    std::uint8_t *data() { return Bytes.data(); }
    const std::uint8_t *data() const { return Bytes.data(); }

    std::uint8_t Instruction() const { return Bytes[kInstrByte]; }
    std::uint8_t Seat() const { return Bytes[kSeatByte]; }

    friend bool operator==(const InstructionBlock &, const InstructionBlock &) = default;
};

// Four bytes, lowest first, as a signed 32-bit number. The server keeps the top byte below
// 0x80; a top byte of 0x80 or more keeps its bit pattern and gives the two's-complement
// (negative) value, so masks such as the card id (bits 24-31) still read the bytes as sent.
std::int32_t ReadLE32(const InstructionBlock &block, int offset);

// The same for the one number that is sent most significant byte first (the room stake).
std::int32_t ReadBE32(const InstructionBlock &block, int offset);

// The room stake of a result block: bytes 8..11, most significant first.
inline constexpr int kStakeByte = 8;
inline std::int32_t ReadStake(const InstructionBlock &block)
{
    return ReadBE32(block, kStakeByte);
}

// Eight bytes, lowest first, as an unsigned number in a double: d = d * 256 + byte from the
// highest byte down. Exact up to 2^53; larger amounts round as the double arithmetic does.
double ReadLE64(const InstructionBlock &block, int offset);

// Writes value as four bytes, lowest first. Positions outside the block are not written.
void WriteLE32(InstructionBlock &block, int offset, std::int32_t value);

// The ThreadNo field.
inline std::int32_t ThreadNo(const InstructionBlock &block)
{
    return ReadLE32(block, kThreadNoByte);
}

// A text field of one character per byte (a single-byte code of code page 936), from byte first
// up to the first 0 byte or up to and including byte last.
QString SingleByteText(const InstructionBlock &block, int first, int last);

// A GBK text field from byte first to byte last: a 0 byte ends the text; a byte below 0x80, and
// 0x80 and 0xFF, are one character each; a lead byte (0x81..0xFE) makes one double-byte
// character with the next byte, except in the field's last position or when the next byte is the
// 0 that ends the text: there it stands alone (as '?'), and the 0 still ends the text.
QString GbkText(const InstructionBlock &block, int first, int last);

// Writes text one byte per character from byte first, never beyond byte last (the rest of the
// text is cut). A character without a single-byte code is written as '?'. Returns the number of
// bytes written; the bytes after them are left as they were.
int WriteSingleByteText(InstructionBlock &block, int first, int last, const QString &text);
