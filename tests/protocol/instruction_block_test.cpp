/*
 * Checks the byte-level helpers of an instruction block against hand-built bytes. ReadLE32 and
 * WriteLE32 must round-trip, and ReadLE64 must fold eight unsigned bytes into a double. The stake
 * is read most significant byte first, and the instruction, seat and thread-number fields sit at
 * fixed positions. Reads outside the block give zeros, and writes outside it are dropped. The text
 * tests decode a field in single-byte and GBK modes, ending at a 0 byte or at the field's last
 * byte, and write single-byte text back. Parameterized cases carry their bytes in small structs
 * whose PrintTo overloads keep failure output short.
 */
#include "protocol/instruction_block.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Stores the listed values at consecutive positions from offset on, so BlockWith(8, {0, 0, 0x01,
// 0xF4}) sets bytes 8 to 11.
InstructionBlock BlockWith(int offset, std::initializer_list<int> bytes)
{
    InstructionBlock b;
    for (int v : bytes)
        b[offset++] = static_cast<std::uint8_t>(v);
    return b;
}

// Each value becomes two upper-case hex digits and a space, so {0x78, 0x0E} gives "78 0E ". Only
// the low 8 bits of a value are shown.
std::string Hex(const std::vector<int> &bytes)
{
    std::string s;
    for (int b : bytes) {
        static const char d[] = "0123456789ABCDEF";
        s += d[(b >> 4) & 15];
        s += d[b & 15];
        s += ' ';
    }
    return s;
}

struct Le32Case
{
    std::vector<int> bytes;
    std::int32_t value;
};
// gtest finds this overload through argument-dependent lookup. A failing case then prints as "78
// 56 34 12 -> 305419896" rather than as raw struct bytes.
void PrintTo(const Le32Case &c, std::ostream *os)
{
    *os << Hex(c.bytes) << "-> " << c.value;
}

class Le32 : public testing::TestWithParam<Le32Case>
{};

// The four bytes go to positions 100 to 103. The value written into a fresh block must then equal
// the whole of b, which shows that WriteLE32 touches no byte but those four.
TEST_P(Le32, ReadsLowByteFirstAndWritesBack)
{
    const Le32Case &c = GetParam();
    InstructionBlock b;
    for (int i = 0; i < 4; ++i)
        b[100 + i] = static_cast<std::uint8_t>(c.bytes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ReadLE32(b, 100), c.value);

    InstructionBlock w;
    WriteLE32(w, 100, c.value);
    EXPECT_EQ(w, b);
}

// Low byte first: {0xFF, 1, 0, 0} is 0xFF + 1 * 256 = 511.
INSTANTIATE_TEST_SUITE_P(
    Values, Le32,
    testing::Values(Le32Case{{0, 0, 0, 0}, 0}, Le32Case{{0xFF, 1, 0, 0}, 511},
                    Le32Case{{0x78, 0x56, 0x34, 0x12}, 0x12345678},
                    Le32Case{{0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
                    // A top byte of 0x80 or more keeps its bit pattern: two's complement.
                    Le32Case{{0, 0, 0, 0x80}, INT32_MIN}, Le32Case{{0xFF, 0xFF, 0xFF, 0xFF}, -1},
                    Le32Case{{0x01, 0x0E, 0x00, 0x85}, static_cast<std::int32_t>(0x85000E01u)}));

TEST(InstructionBlockNumbers, TopByteSetStillYieldsTheCardIdByte)
{
    // A card with id 0x85 (outside 0..127, never sent) still gives its id back through the mask.
    const InstructionBlock b = BlockWith(20, {0x01, 0x0E, 0x00, 0x85});
    // The read value 0x85000E01 is negative, so the shift brings in sign bits above the id. The &
    // 0xFF removes them, and the next byte down, 0x0E, gives 14.
    EXPECT_EQ((ReadLE32(b, 20) >> 24) & 0xFF, 0x85);
    EXPECT_EQ((ReadLE32(b, 20) >> 8) & 0xFF, 14);
}

TEST(InstructionBlockNumbers, Le64FoldsFromTheHighestByte)
{
    // 0x10 + 0x27 * 256 = 16 + 9984 = 10000.
    EXPECT_EQ(ReadLE64(BlockWith(96, {0x10, 0x27, 0, 0, 0, 0, 0, 0}), 96), 10000.0);
    // 2^53 + 1 is not a double: the fold rounds it as double arithmetic does.
    EXPECT_EQ(ReadLE64(BlockWith(96, {1, 0, 0, 0, 0, 0, 0x20, 0}), 96), 9007199254740992.0);
    // 0x80 in the eighth byte is 0x80 * 2^56 = 2^63.
    EXPECT_EQ(ReadLE64(BlockWith(96, {0, 0, 0, 0, 0, 0, 0, 0x80}), 96), std::ldexp(1.0, 63));
    // Unsigned: all ones is about 2^64, not -1.
    EXPECT_EQ(ReadLE64(BlockWith(96, {255, 255, 255, 255, 255, 255, 255, 255}), 96),
              std::ldexp(1.0, 64));
}

// ReadStake takes no offset and reads bytes 8 to 11 high byte first: 0x01 * 256 + 0xF4 = 500. The
// same bytes read low byte first give 0xF4010000.
TEST(InstructionBlockNumbers, StakeIsMostSignificantFirst)
{
    const InstructionBlock b = BlockWith(8, {0, 0, 0x01, 0xF4});
    EXPECT_EQ(ReadStake(b), 500);
    EXPECT_EQ(ReadLE32(b, 8), static_cast<std::int32_t>(0xF4010000u));
    EXPECT_EQ(ReadBE32(BlockWith(8, {0x80, 0, 0, 0}), 8), INT32_MIN);
}

TEST(InstructionBlockNumbers, FixedFields)
{
    InstructionBlock b;
    b[kInstrByte] = InstrPlayerLeft;
    b[kSeatByte] = 4;
    WriteLE32(b, kThreadNoByte, 511);
    EXPECT_EQ(b.Instruction(), 21);
    EXPECT_EQ(b.Seat(), 4);
    EXPECT_EQ(ThreadNo(b), 511);
    // 511 is 0x01FF, so its low byte 255 lands at 268 and 1 at 269, which places kThreadNoByte at
    // 268.
    EXPECT_EQ(b[268], 255);
    EXPECT_EQ(b[269], 1);
}

// Bytes 270 and 271 are 0xFF, and everything past them reads as 0. So the read at 270 gives
// 0x0000FFFF, the read at -2 gives 0xFFFF0000, and the big-endian read at 269 ends in one zero
// byte. A write at 270 keeps only its two low bytes, and a write at -3 keeps only its top byte,
// which lands at 0.
TEST(InstructionBlockNumbers, PositionsOutsideTheBlockReadAsZeroAndAreNotWritten)
{
    InstructionBlock b;
    b.Bytes.fill(0xFF);
    EXPECT_EQ(ReadLE32(b, 270), 0xFFFF);
    EXPECT_EQ(ReadLE32(b, 272), 0);
    EXPECT_EQ(ReadLE32(b, -2), static_cast<std::int32_t>(0xFFFF0000u));
    EXPECT_EQ(ReadLE64(b, 1000), 0.0);
    EXPECT_EQ(ReadBE32(b, 269), static_cast<std::int32_t>(0xFFFFFF00u));

    InstructionBlock w;
    WriteLE32(w, 270, 0x04030201);
    EXPECT_EQ(w[270], 1);
    EXPECT_EQ(w[271], 2);
    WriteLE32(w, -3, 0x04030201);
    EXPECT_EQ(w[0], 4);
}

struct TextCase
{
    const char *name;
    std::vector<int> bytes; // from byte 16 on
    int last;               // the field's last byte
    const char *single;     // SingleByteText, UTF-8
    const char *gbk;        // GbkText, UTF-8
};
// Prints at most 12 bytes and then "...", so the 200-byte chat case stays on one short line.
void PrintTo(const TextCase &c, std::ostream *os)
{
    const std::size_t shown = std::min<std::size_t>(c.bytes.size(), 12);
    *os << c.name << ": " << Hex({c.bytes.begin(), c.bytes.begin() + static_cast<long>(shown)})
        << (shown < c.bytes.size() ? "... " : "") << "last " << c.last;
}

class TextField : public testing::TestWithParam<TextCase>
{};

// The bytes go in from position 16, and both decoders read from 16 through c.last inclusive.
// Either decoder stops earlier at a 0 byte.
TEST_P(TextField, Decodes)
{
    const TextCase &c = GetParam();
    InstructionBlock b;
    int at = 16;
    for (int v : c.bytes)
        b[at++] = static_cast<std::uint8_t>(v);
    EXPECT_EQ(SingleByteText(b, 16, c.last), QString::fromUtf8(c.single));
    EXPECT_EQ(GbkText(b, 16, c.last), QString::fromUtf8(c.gbk));
}

// In "pair of no character", GBK takes 0xC4 0x20 as one pair and gives a single '?', while the
// single-byte decoder gives '?' and then the space. "full field, no 0" ends at 19, so it covers
// exactly the four bytes 16 to 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextField,
    testing::Values(
        TextCase{"ascii ends at 0", {'a', 'b', 0, 'c'}, 31, "ab", "ab"},
        TextCase{"empty", {0, 'x'}, 31, "", ""},
        TextCase{"full field, no 0", {'a', 'b', 'c', 'd'}, 19, "abcd", "abcd"},
        TextCase{"field ends before the 0", {'a', 'b', 'c', 'd'}, 18, "abc", "abc"},
        TextCase{"chinese", {0xC4, 0xE3, 0xBA, 0xC3, 0}, 31, "????", "你好"},
        TextCase{"mixed",
                 {'h', 'i', 0xC4, 0xE3, '!', 0},
                 31,
                 "hi?"
                 "?!",
                 "hi你!"},
        // 0x80 and 0xFF are no lead bytes of code page 936: they stand alone.
        TextCase{"euro is one byte", {0x80, 'a', 0}, 31, "€a", "€a"},
        TextCase{"0xFF is one byte", {0xFF, 'a', 0}, 31, "?a", "?a"},
        // A lead byte in the field's last position stands alone.
        TextCase{"lead byte last", {'a', 0xC4, 0xE3}, 17, "a?", "a?"},
        TextCase{"euro last", {'a', 0x80}, 17, "a€", "a€"},
        // A lead byte before the ending 0 must not swallow it and run on into what follows.
        TextCase{"lead byte before the 0", {'a', 0xC4, 0, 'b', 'c'}, 31, "a?", "a?"},
        TextCase{"pair of no character", {0xC4, 0x20, 0}, 31, "? ", "?"},
        TextCase{
            "whole chat field", std::vector<int>(200, 'x'), 215,
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}),
    [](const testing::TestParamInfo<TextCase> &info) {
        // gtest accepts only letters, digits and underscores in a test name. Every other character
        // becomes '_', so "ascii ends at 0" is named ascii_ends_at_0.
        std::string n;
        for (const char *p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// Fields are clipped to positions 0 to 271. The range 268 to 400 reads 'z', 'z' and the 0xC4 0xE3
// pair, giving "zz你". The range 269 to 270 ends on the lead byte, which stands alone as '?'. The
// range 266 to 300 gives 6 characters, and -5 to 1 reads bytes 0 and 1. A last byte before the
// first, or a field wholly outside the block, gives an empty string.
TEST(TextFieldBounds, FieldsAreCutToTheBlock)
{
    InstructionBlock b;
    b.Bytes.fill('z');
    b[270] = 0xC4; // a lead byte at the block's end stands alone, no read past 271
    b[271] = 0xE3;
    EXPECT_EQ(GbkText(b, 268, 400), QStringLiteral("zz你"));
    EXPECT_EQ(GbkText(b, 269, 270), QStringLiteral("z?"));
    EXPECT_EQ(SingleByteText(b, 266, 300).size(), 6);
    EXPECT_EQ(GbkText(b, -5, 1), QStringLiteral("zz"));
    EXPECT_TRUE(GbkText(b, 20, 19).isEmpty());
    EXPECT_TRUE(SingleByteText(b, 272, 300).isEmpty());
    EXPECT_TRUE(GbkText(b, -10, -1).isEmpty());
}

// The return value is the number of bytes written. Text longer than the field is cut, so 19
// characters into 16 to 31 give 16, with 'f' at 31. A character with no single-byte code becomes
// one '?', a surrogate pair counts once, and '€' becomes 0x80. At 270 only two bytes fit before
// the block's end.
TEST(SingleByteTextWriter, WritesOneBytePerCharacterWithinTheField)
{
    InstructionBlock b;
    b[20] = 0x55;
    EXPECT_EQ(WriteSingleByteText(b, 16, 31, QStringLiteral("abc")), 3);
    EXPECT_EQ(SingleByteText(b, 16, 31), QStringLiteral("abc"));
    EXPECT_EQ(b[19], 0);
    EXPECT_EQ(b[20], 0x55); // beyond the text: left as it was

    InstructionBlock l;
    EXPECT_EQ(WriteSingleByteText(l, 16, 31, QStringLiteral("0123456789abcdefXYZ")), 16);
    EXPECT_EQ(l[31], 'f');
    EXPECT_EQ(l[32], 0);

    // Characters without a single-byte code: one '?' each (a surrogate pair is one character).
    InstructionBlock g;
    EXPECT_EQ(WriteSingleByteText(g, 32, 259, QString::fromUtf8("a你€😀b")), 5);
    EXPECT_EQ(g[32], 'a');
    EXPECT_EQ(g[33], '?');
    EXPECT_EQ(g[34], 0x80);
    EXPECT_EQ(g[35], '?');
    EXPECT_EQ(g[36], 'b');

    InstructionBlock e;
    EXPECT_EQ(WriteSingleByteText(e, 270, 400, QStringLiteral("abcd")), 2);
    EXPECT_EQ(e[271], 'b');
}

} // namespace
