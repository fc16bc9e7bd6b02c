#include "platform/gbk_text.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using platform::FromGbk;
using platform::GbkCodeToChar;
using platform::ToGbk;

namespace {

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

struct GbkCase
{
    const char *utf8;
    std::string gbk;
};

void PrintTo(const GbkCase &c, std::ostream *os)
{
    *os << '"' << c.utf8 << "\" -> " << Hex(c.gbk);
}

class GbkRoundTrip : public testing::TestWithParam<GbkCase>
{};

TEST_P(GbkRoundTrip, EncodesAndDecodes)
{
    const GbkCase &c = GetParam();
    const QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(Hex(ToGbk(text)), Hex(c.gbk)) << c.utf8;
    EXPECT_EQ(FromGbk(c.gbk), text) << c.utf8;
}

INSTANTIATE_TEST_SUITE_P(Texts, GbkRoundTrip,
                         testing::Values(GbkCase{"", ""}, GbkCase{"abc 123", "abc 123"},
                                         GbkCase{"你好", "\xC4\xE3\xBA\xC3"},
                                         GbkCase{"a你b", "a\xC4\xE3"
                                                         "b"},
                                         GbkCase{"警告", "\xBE\xAF\xB8\xE6"},
                                         // Code page 936 has the euro sign as the single byte 0x80.
                                         GbkCase{"€", "\x80"}));

TEST(GbkText, CharacterOutsideGbkBecomesQuestionMark)
{
    // U+1F600 exists only in GB18030 (as a four-byte sequence); U+0E01 (Thai) not at all.
    EXPECT_EQ(ToGbk(QString::fromUtf8("a😀b")), "a?b");
    EXPECT_EQ(ToGbk(QString::fromUtf8("\u0E01")), "?");
    // A lone surrogate is one unknown character.
    QString lone;
    lone.append(QChar(0xD800));
    EXPECT_EQ(ToGbk(lone), "?");
}

TEST(GbkText, DecodingBadBytesGivesQuestionMarks)
{
    EXPECT_EQ(FromGbk("a\xC4"), QStringLiteral("a?")); // lead byte at the end
    EXPECT_EQ(FromGbk("\xFF"
                      "a"),
              QStringLiteral("?a"));
    EXPECT_EQ(FromGbk("\x81\x20"), QStringLiteral("?")); // trail byte out of range
}

TEST(GbkText, SingleCodes)
{
    EXPECT_EQ(GbkCodeToChar(0x41), QChar('A'));
    EXPECT_EQ(GbkCodeToChar(0xC4E3), QChar(0x4F60));
    EXPECT_EQ(GbkCodeToChar(0xC4), QChar('?'));
}

} // namespace
