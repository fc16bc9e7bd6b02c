// The login block and its rewrite into the reconnect block.
#include "protocol/login_block.h"
#include "state/data.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

// Checks bytes first to last inclusive. last defaults to the block's final byte, so AllZeroFrom(b,
// 260) covers the whole reconnect tail. Callers must pass indexes inside the block.
bool AllZeroFrom(const InstructionBlock &b, int first, int last = kBlockSize - 1)
{
    return std::all_of(b.Bytes.begin() + first, b.Bytes.begin() + last + 1,
                       [](std::uint8_t v) { return v == 0; });
}

class LoginBlockTest : public testing::Test
{
protected:
    // The login block, reconnect tag and thread number are globals shared by every test, so each
    // test starts from zeros.
    void SetUp() override
    {
        g_LoginBlock = {};
        g_ReconnectTag = {};
        g_nThreadNo = 0;
    }
};

TEST_F(LoginBlockTest, AccountAndCredentialGoOneBytePerCharacter)
{
    ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("s3cr:t")),
              LoginBlockResult::Built);
    // Byte 3 holds the login instruction, 18. The account takes bytes 16 to 31, the credential
    // starts at 32, and every other byte stays 0.
    EXPECT_EQ(g_LoginBlock[3], 18);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(g_LoginBlock.data() + 16), 5), "alice");
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 21, 31));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(g_LoginBlock.data() + 32), 6), "s3cr:t");
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 38));
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 0, 2));
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 4, 15));
}

// A 16-character account fills 16 to 31 exactly. A 228-character credential fills 32 to 259, since
// 32 + 228 - 1 = 259, and leaves no room for a 0 before the reconnect fields at 260.
TEST_F(LoginBlockTest, FieldsFilledToTheirLastByteStayInside)
{
    const QString account(16, QLatin1Char('a'));
    const QString credential(228, QLatin1Char('c'));
    ASSERT_EQ(BuildLoginBlock(account, credential), LoginBlockResult::Built);
    EXPECT_EQ(g_LoginBlock[31], 'a');
    EXPECT_EQ(g_LoginBlock[32], 'c');
    EXPECT_EQ(g_LoginBlock[259], 'c');
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 260));
}

struct Refusal
{
    const char *name;
    QString account;
    QString credential;
    LoginBlockResult result;
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.name;
}

class LoginBlockRefusal : public LoginBlockTest, public testing::WithParamInterface<Refusal>
{};

// The block is pre-filled with 0xEE. A refused build must still leave all 272 bytes zero, so
// neither an old nor a half-written credential survives.
TEST_P(LoginBlockRefusal, RefusesWhatCannotBeWrittenWholeAndLeavesNoCredential)
{
    g_LoginBlock.Bytes.fill(0xEE);
    EXPECT_EQ(BuildLoginBlock(GetParam().account, GetParam().credential), GetParam().result);
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 0));
}

// The cases sit one past each limit, a 17-character account and a 229-character credential.
// Characters without a single-byte code are refused in either field, 'é' among them.
INSTANTIATE_TEST_SUITE_P(
    Values, LoginBlockRefusal,
    testing::Values(Refusal{"account17", QString(17, QLatin1Char('a')), QStringLiteral("x"),
                            LoginBlockResult::AccountTooLong},
                    Refusal{"credential229", QStringLiteral("a"), QString(229, QLatin1Char('c')),
                            LoginBlockResult::CredentialTooLong},
                    Refusal{"chineseAccount", QStringLiteral("玩家"), QStringLiteral("x"),
                            LoginBlockResult::NotSingleByte},
                    Refusal{"chineseCredential", QStringLiteral("a"), QStringLiteral("密码"),
                            LoginBlockResult::NotSingleByte},
                    Refusal{"outsideCodePage", QStringLiteral("a\u00e9"), QStringLiteral("x"),
                            LoginBlockResult::NotSingleByte},
                    Refusal{"emoji", QStringLiteral("a"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                            LoginBlockResult::NotSingleByte}),
    [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// The rewrite sets instruction byte 3 to 28, puts the two tag bytes at 260 and 261, and writes the
// thread number low byte first at 268 to 271. For 511 that is FF 01 00 00. Every other byte of the
// login stays.
TEST_F(LoginBlockTest, ReconnectRewriteKeepsTheLoginAndAddsTagAndThreadNumber)
{
    ASSERT_EQ(BuildLoginBlock(QStringLiteral("bob"), QStringLiteral("pw")),
              LoginBlockResult::Built);
    const InstructionBlock login = g_LoginBlock;
    g_ReconnectTag = {0x12, 0xAB};
    g_nThreadNo = 511;
    RewriteAsReconnectBlock(g_LoginBlock);

    InstructionBlock expected = login;
    expected[3] = 28;
    expected[260] = 0x12;
    expected[261] = 0xAB;
    expected[268] = 255;
    expected[269] = 1;
    expected[270] = 0;
    expected[271] = 0;
    EXPECT_EQ(g_LoginBlock, expected);

    // A later rewrite takes the newer tag and number; the block stays a reconnect block.
    g_ReconnectTag = {1, 2};
    g_nThreadNo = 0x01020304;
    RewriteAsReconnectBlock(g_LoginBlock);
    EXPECT_EQ(g_LoginBlock[3], 28);
    EXPECT_EQ(g_LoginBlock[260], 1);
    EXPECT_EQ(g_LoginBlock[261], 2);
    // 0x01020304 is written low byte first, so 04 lands at 268 and 01 at 271.
    EXPECT_EQ(g_LoginBlock[268], 4);
    EXPECT_EQ(g_LoginBlock[271], 1);
    EXPECT_EQ(g_LoginBlock[16], 'b');
    EXPECT_EQ(g_LoginBlock[32], 'p');
}

// A full-length credential runs up to the reconnect fields: the restore keeps every byte of it.
TEST_F(LoginBlockTest, RestoreGivesBackTheBuiltLoginAndForgetsTagAndThreadNumber)
{
    ASSERT_EQ(BuildLoginBlock(QStringLiteral("bob"), QString(228, QLatin1Char('c'))),
              LoginBlockResult::Built);
    const InstructionBlock login = g_LoginBlock;
    g_ReconnectTag = {0x12, 0xAB};
    g_nThreadNo = 511;
    RewriteAsReconnectBlock(g_LoginBlock);

    // The restore puts back the block exactly as BuildLoginBlock left it and zeroes the tag and
    // the thread number.
    RestoreLoginBlock();
    EXPECT_EQ(g_LoginBlock, login);
    EXPECT_EQ(g_ReconnectTag[0], 0);
    EXPECT_EQ(g_ReconnectTag[1], 0);
    EXPECT_EQ(g_nThreadNo, 0);
    // With tag and number now 0, a rewrite writes zeros from 260 on.
    RewriteAsReconnectBlock(g_LoginBlock);
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 260)) << "a later rewrite names nothing of the old table";

    // A block never built stays empty: nothing would log in with an empty account.
    g_LoginBlock = {};
    g_ReconnectTag = {1, 2};
    RestoreLoginBlock();
    EXPECT_TRUE(AllZeroFrom(g_LoginBlock, 0));
    EXPECT_EQ(g_ReconnectTag[0], 0);
}

} // namespace
