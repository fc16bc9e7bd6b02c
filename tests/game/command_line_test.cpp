// The lobby's command line: cutting the fields, reading numbers, the checks that refuse a line
// before anything is sent, and what an accepted line sets.
#include "game/start/command_line.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One parse case: the line, whether it must parse as a spectator's, the fields expected set, and
// the seat value expected from the trailing number.
struct ParseCase
{
    const char *name;
    QString line;
    bool spectator;
    // The fields expected set, in order; every later field must be unset.
    std::vector<QString> fields;
    // Defaults to 0, which is what a line without a readable trailing number gives.
    double seatValue = 0;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase>
{};

TEST_P(ParseCommandLineTest, CutsFieldsFromTheFront)
{
    // Checks every field index from 1 to kCommandLineFields. The first fields.size() must be set
    // and equal; every later one must be unset and read back as empty. ASSERT stops at a field
    // expected set but missing, since comparing its value would only repeat the failure.
    const ParseCase &c = GetParam();
    const CommandLine line = ParseCommandLine(c.line);
    EXPECT_FALSE(line.empty);
    EXPECT_EQ(line.spectator, c.spectator);
    for (int k = 1; k <= kCommandLineFields; ++k) {
        SCOPED_TRACE(testing::Message() << "field " << k);
        if (k <= int(c.fields.size())) {
            ASSERT_TRUE(line.IsSet(k));
            EXPECT_EQ(line.Field(k), c.fields[std::size_t(k - 1)]);
        } else {
            EXPECT_FALSE(line.IsSet(k));
            EXPECT_TRUE(line.Field(k).isEmpty());
        }
    }
    EXPECT_DOUBLE_EQ(line.seatValue, c.seatValue);
}

// A player line of thirteen fields, each closed by a dollar: mode 0 in field six, four empty proxy
// fields, the caption switch 1, then the two captions.
const QString kPlayerLine =
    QStringLiteral("alice$secret$10.1.2.3$9000$一号桌$0$$$$$1$Lobby X$Table A$");

// As these cases show, a trimmed line that does not end in a dollar is a spectator's. The text
// after its last dollar is read as the seat value, and only the fields before it are set, so
// "justtext" is a spectator with no field. A line ending in a dollar sets one field per dollar, up
// to thirteen.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    testing::Values(ParseCase{"player_13_fields",
                              kPlayerLine,
                              false,
                              {"alice", "secret", "10.1.2.3", "9000", "一号桌", "0", "", "", "", "",
                               "1", "Lobby X", "Table A"}},
                    ParseCase{"blanks_around_the_line_are_trimmed",
                              "  " + kPlayerLine + "   ",
                              false,
                              {"alice", "secret", "10.1.2.3", "9000", "一号桌", "0", "", "", "", "",
                               "1", "Lobby X", "Table A"}},
                    ParseCase{"spectator_five_fields_and_a_number",
                              "bob$pw$127.0.0.1$4000$看桌$3",
                              true,
                              {"bob", "pw", "127.0.0.1", "4000", "看桌"},
                              3},
                    ParseCase{"spectator_number_read_up_to_its_end",
                              "bob$pw$h$1$t$ 2.5x",
                              true,
                              {"bob", "pw", "h", "1", "t"},
                              2.5},
                    ParseCase{"spectator_without_a_number_reads_zero",
                              "bob$pw$h$1$t$abc",
                              true,
                              {"bob", "pw", "h", "1", "t"},
                              0},
                    ParseCase{"three_dollars_set_three_fields", "a$b$c$", false, {"a", "b", "c"}},
                    ParseCase{"no_dollar_sets_nothing", "justtext", true, {}},
                    ParseCase{
                        "fields_after_thirteen_are_ignored",
                        "1$2$3$4$5$6$7$8$9$10$11$12$13$14$15$",
                        false,
                        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
                    ParseCase{"empty_fields_are_set_and_empty", "$$$", false, {"", "", ""}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(ParseCommandLine, EmptyOrBlankLineIsEmpty)
{
    // A null line and a line of blanks only both count as empty, because the blanks are trimmed.
    EXPECT_TRUE(ParseCommandLine(QString()).empty);
    EXPECT_TRUE(ParseCommandLine(QStringLiteral("    ")).empty);
}

TEST(ReadNumber, ReadsTheLeadingNumber)
{
    // The number is the longest readable decimal prefix after leading blanks. "1e" and "1e+x" stop
    // before the exponent, "2.5.1" stops at the second dot, a lone "-" reads 0, and the
    // out-of-range "1e999" reads 0, not infinity.
    const std::vector<std::pair<QString, double>> cases = {
        {"", 0},     {"1", 1},    {"  1", 1},     {"1abc", 1},  {"abc", 0},
        {"-2", -2},  {"+7", 7},   {"3.25", 3.25}, {".5", 0.5},  {"1e3", 1000},
        {"1e", 1},   {"1e+x", 1}, {"12 3", 12},   {"-", 0},     {"\t42", 42},
        {"0001", 1}, {"1.0", 1},  {"2.5.1", 2.5}, {"1e999", 0},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(ReadNumber(text), expected);
    }
}

TEST(ReadPort, AcceptsOneTo65535Only)
{
    // Unlike ReadNumber, the whole field must be digits, with blanks allowed only around it. A
    // sign, a dot, an inner space, a trailing letter or full-width digits refuse the field, as do
    // 0 and values above 65535. 32767 and 32768 sit on both sides of the signed 16-bit limit, and
    // both must pass.
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {"1", 1},         {"9000", 9000}, {"32767", 32767}, {"32768", 32768},
        {"65535", 65535}, {" 80 ", 80},   {"0", {}},        {"65536", {}},
        {"-1", {}},       {"", {}},       {"80a", {}},      {"8 0", {}},
        {"+80", {}},      {"999999", {}}, {"1.5", {}},      {"００80", {}},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ReadPort(text), expected);
    }
}

TEST(IsDottedIPv4, FourDecimalPartsUpTo255)
{
    // An address needs exactly four dot-separated decimal parts, each from 0 to 255. Leading zeros
    // pass, but a blank, an empty part, a sign, a letter or a fifth part fails, so host names and
    // IPv6 are refused.
    for (const char *good : {"10.1.2.3", "0.0.0.0", "255.255.255.255", "127.0.0.1", "01.2.3.4"})
        EXPECT_TRUE(IsDottedIPv4(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.-4", "a.b.c.d", "1..2.3",
                            "1.2.3.4 ", "localhost", "1.2.3.1000", "::1"})
        EXPECT_FALSE(IsDottedIPv4(QString::fromLatin1(bad))) << bad;
}

struct RefusalCase
{
    // One refusal case: the line, and the message CommandLineRefusal must give for it, or nullopt
    // where the line may be sent.
    const char *name;
    QString line;
    std::optional<QString> refusal;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineRefusalTest : public testing::TestWithParam<RefusalCase>
{};

TEST_P(CommandLineRefusalTest, RefusesWhatCannotBeSent)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(CommandLineRefusal(ParseCommandLine(c.line)), c.refusal);
}

// A proxy line with the given values.
QString ProxyLine(const QString &server, const QString &port, const QString &proxy,
                  const QString &proxyPort, const QString &user, const QString &pass)
{
    // Mode 5 in field six selects the proxy path. The server and port fill fields three and four;
    // the proxy address, port, user and password fill fields seven to ten; then come the switch 1
    // and the captions L and T.
    return QStringLiteral("acc$cred$%1$%2$t$5$%3$%4$%5$%6$1$L$T$")
        .arg(server, port, proxy, proxyPort, user, pass);
}

const QString kAccountMultiByte = QStringLiteral("帐号只能使用单字节字符，无法登录！");
const QString kAccountLong = QStringLiteral("帐号超过16个字节，无法登录！");
const QString kCredentialMultiByte = QStringLiteral("登录密码只能使用单字节字符，无法登录！");
const QString kCredentialLong = QStringLiteral("登录密码超过228个字节，无法登录！");
const QString kServerPort = QStringLiteral("服务器端口错误（应为1至65535），无法连接服务器！");
const QString kServerAddress =
    QStringLiteral("服务器地址错误（应为四段0至255的数字），无法通过代理连接！");
const QString kProxyAddress =
    QStringLiteral("代理服务器地址错误（应为四段0至255的数字），无法连接代理服务器！");
const QString kProxyPort =
    QStringLiteral("代理服务器端口错误（应为1至65535），无法连接代理服务器！");
const QString kProxyUserMultiByte =
    QStringLiteral("代理用户名只能使用单字节字符，无法连接代理服务器！");
const QString kProxyUserLong = QStringLiteral("代理用户名超过255个字节，无法连接代理服务器！");
const QString kProxyPassMultiByte =
    QStringLiteral("代理密码只能使用单字节字符，无法连接代理服务器！");
const QString kProxyPassLong = QStringLiteral("代理密码超过255个字节，无法连接代理服务器！");

// Strings exactly at each byte limit; a case appends one character to go one past it.
const QString k16 = QString(16, QLatin1Char('a'));
const QString k228 = QString(228, QLatin1Char('c'));
const QString k255 = QString(255, QLatin1Char('u'));

// Limits count single-byte characters: 16 for the account, 228 for the credential, 255 each for
// the proxy user and password. Any multi-byte character gets its own message. The server port is
// checked in direct mode too; an unset mode reads 0, so "a$b$c$" still needs a port. Only mode 5
// requires dotted IPv4 for the server and checks the proxy fields. A spectator line has no mode
// field and connects directly, and mode 3 needs no port.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefusalTest,
    testing::Values(
        RefusalCase{"direct_line_is_accepted", kPlayerLine, std::nullopt},
        RefusalCase{"port_above_32767_is_accepted", "a$b$10.0.0.1$40000$t$0$$$$$1$L$T$",
                    std::nullopt},
        RefusalCase{"direct_mode_takes_a_host_name", "a$b$table.example$4000$t$0$$$$$1$L$T$",
                    std::nullopt},
        RefusalCase{"sixteen_byte_account_fits", k16 + "$b$1.2.3.4$1$t$0$", std::nullopt},
        RefusalCase{"seventeen_byte_account", k16 + "x$b$1.2.3.4$1$t$0$", kAccountLong},
        RefusalCase{"chinese_account", "张三$b$1.2.3.4$1$t$0$", kAccountMultiByte},
        RefusalCase{"credential_of_228_fits", "a$" + k228 + "$1.2.3.4$1$t$0$", std::nullopt},
        RefusalCase{"credential_of_229", "a$" + k228 + "x$1.2.3.4$1$t$0$", kCredentialLong},
        RefusalCase{"chinese_credential", "a$密码$1.2.3.4$1$t$0$", kCredentialMultiByte},
        RefusalCase{"port_zero", "a$b$1.2.3.4$0$t$0$", kServerPort},
        RefusalCase{"port_65536", "a$b$1.2.3.4$65536$t$0$", kServerPort},
        RefusalCase{"port_not_a_number", "a$b$1.2.3.4$80x$t$0$", kServerPort},
        RefusalCase{"three_fields_leave_the_port_unset", "a$b$c$", kServerPort},
        RefusalCase{"spectator_line_connects_directly", "a$b$1.2.3.4$80$t$7", std::nullopt},
        RefusalCase{"other_mode_makes_no_connection_so_no_port_is_needed", "a$b$c$$t$3$",
                    std::nullopt},
        RefusalCase{"proxy_line_is_accepted",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "user", "pass"),
                    std::nullopt},
        RefusalCase{"proxy_empty_user_and_password",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "", ""), std::nullopt},
        RefusalCase{"proxy_user_and_password_of_255",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", k255, k255), std::nullopt},
        RefusalCase{"proxy_server_host_name",
                    ProxyLine("table.example", "9000", "127.0.0.1", "1080", "u", "p"),
                    kServerAddress},
        RefusalCase{"proxy_server_part_above_255",
                    ProxyLine("10.1.2.256", "9000", "127.0.0.1", "1080", "u", "p"), kServerAddress},
        RefusalCase{"proxy_bad_server_port",
                    ProxyLine("10.1.2.3", "0", "127.0.0.1", "1080", "u", "p"), kServerPort},
        RefusalCase{"proxy_bad_proxy_address",
                    ProxyLine("10.1.2.3", "9000", "proxy", "1080", "u", "p"), kProxyAddress},
        RefusalCase{"proxy_bad_proxy_port",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "70000", "u", "p"), kProxyPort},
        RefusalCase{"proxy_user_of_256",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", k255 + "u", "p"),
                    kProxyUserLong},
        RefusalCase{"proxy_chinese_user",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "用户", "p"),
                    kProxyUserMultiByte},
        RefusalCase{"proxy_password_of_256",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "u", k255 + "p"),
                    kProxyPassLong},
        RefusalCase{"proxy_chinese_password",
                    ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "u", "口令"),
                    kProxyPassMultiByte}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(CommandLineRefusal, NeverQuotesAField)
{
    // The secret is refused for its multi-byte part; the message must not echo its ASCII part.
    // This is checked for the credential and for the proxy password.
    const QString secret = QStringLiteral("S3cr3t密码");
    for (const QString &line : {"a$" + secret + "$1.2.3.4$1$t$0$",
                                ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "u", secret)}) {
        const std::optional<QString> refusal = CommandLineRefusal(ParseCommandLine(line));
        ASSERT_TRUE(refusal.has_value());
        EXPECT_FALSE(refusal->contains(QStringLiteral("S3cr3t")));
    }
}

TEST(ApplyCommandLine, PlayerLineWithOwnCaption)
{
    // ApplyCommandLine writes globals, so each test sets up what it reads. Field one becomes seat
    // 0's name, fields three and four become the server address, mode 0 means direct, and switch 1
    // keeps the line's own captions.
    ApplyCommandLine(ParseCommandLine(kPlayerLine));
    EXPECT_FALSE(g_bSpectator);
    EXPECT_EQ(g_Seats[0].Name, QStringLiteral("alice"));
    EXPECT_EQ(g_ServerAddr.Host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(g_ServerAddr.Port, 9000);
    EXPECT_EQ(g_nProxyType, kProxyTypeDirect);
    EXPECT_TRUE(g_bOwnCaption);
    EXPECT_EQ(g_sLobbyCaption, QStringLiteral("Lobby X"));
    EXPECT_EQ(g_sCaption, QStringLiteral("Table A"));
}

TEST(ApplyCommandLine, CaptionSwitchOffTakesTheBuiltInLobby)
{
    // Only a switch whose leading number reads 1 keeps the line's captions, so "01x" keeps them.
    // "0", empty, "2" and "x1" fall back to the built-in lobby caption.
    for (const char *sw : {"0", "", "2", "x1", "01x"}) {
        SCOPED_TRACE(sw);
        ApplyCommandLine(ParseCommandLine(
            QStringLiteral("a$b$1.2.3.4$80$t$0$$$$$%1$Lobby X$Table A$").arg(QLatin1String(sw))));
        const bool own = QLatin1String(sw) == QLatin1String("01x");
        EXPECT_EQ(g_bOwnCaption, own);
        EXPECT_EQ(g_sLobbyCaption, own ? QStringLiteral("Lobby X") : QStringLiteral("Quon山庄"));
    }
}

TEST(ApplyCommandLine, SpectatorLineLeavesFieldsSixOnUnset)
{
    // Left-over values are planted first, so the test shows that a spectator line clears the proxy
    // login rather than leaving it as it was.
    g_ProxyLogin.User = QStringLiteral("left over");
    g_PlayerInfo[0] = PlayerInfo{};
    ApplyCommandLine(ParseCommandLine(QStringLiteral("bob$pw$127.0.0.1$4000$看桌$1234.5")));
    EXPECT_TRUE(g_bSpectator);
    EXPECT_EQ(g_nProxyType, kProxyTypeDirect);
    EXPECT_FALSE(g_bOwnCaption);
    EXPECT_EQ(g_sLobbyCaption, QStringLiteral("Quon山庄"));
    EXPECT_TRUE(g_sCaption.isEmpty());
    EXPECT_TRUE(g_ProxyLogin.User.isEmpty());
    // The trailing number is the local player's seat value; the seat emptying keeps it.
    EXPECT_DOUBLE_EQ(g_PlayerInfo[0].SeatValue, 1234.5);
    // EmptyPlayerInfo must keep SeatValue, the one field the command line fills for the local
    // player.
    EmptyPlayerInfo(g_PlayerInfo[0]);
    EXPECT_DOUBLE_EQ(g_PlayerInfo[0].SeatValue, 1234.5);

    // A player's line has no seat value and leaves the record alone.
    g_PlayerInfo[0].SeatValue = 7;
    ApplyCommandLine(ParseCommandLine(QStringLiteral("a$b$1.2.3.4$80$t$0$$$$$1$L$T$")));
    EXPECT_FALSE(g_bSpectator);
    EXPECT_DOUBLE_EQ(g_PlayerInfo[0].SeatValue, 7);
    // Resets the shared record so later tests start from a default one.
    g_PlayerInfo[0] = PlayerInfo{};
}

TEST(ApplyCommandLine, ProxyFieldsAndTheirLengths)
{
    // The password sits at the 255 limit; the stored lengths are the field sizes, 4 for "user".
    ApplyCommandLine(ParseCommandLine(
        ProxyLine("10.1.2.3", "9000", "127.0.0.1", "1080", "user", QString(255, 'p'))));
    EXPECT_EQ(g_nProxyType, kProxyTypeSocks5);
    EXPECT_EQ(g_ProxyAddr.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(g_ProxyAddr.Port, 1080);
    EXPECT_EQ(g_ProxyLogin.User, QStringLiteral("user"));
    EXPECT_EQ(g_ProxyLogin.UserLen, 4);
    EXPECT_EQ(g_ProxyLogin.PassLen, 255);
}

TEST(ReadConnectionMode, WholeNumbersOnly)
{
    // The mode must be a whole number, with blanks around it and a leading plus allowed. A
    // fraction, trailing text, a bare sign or 99999 gives kNoConnectionMode, and an empty field
    // reads 0.
    const std::vector<std::pair<QString, int>> cases = {
        {"", 0},
        {"0", 0},
        {"5", 5},
        {" 5 ", 5},
        {"+5", 5},
        {"3", 3},
        {"-1", -1},
        {"5.5", kNoConnectionMode},
        {"5abc", kNoConnectionMode},
        {"abc", kNoConnectionMode},
        {"-", kNoConnectionMode},
        {"99999", kNoConnectionMode},
    };
    for (const auto &[field, mode] : cases) {
        SCOPED_TRACE(field.toStdString());
        // Five filler fields put the value in field six, the mode's position.
        EXPECT_EQ(ReadConnectionMode(ParseCommandLine("a$b$c$d$e$" + field + "$")), mode);
    }
}

TEST(CommandLine, WipeDropsEveryField)
{
    CommandLine line = ParseCommandLine(kPlayerLine);
    // Wipe must leave every field unset, not just empty, since IsSet tells an empty field from an
    // absent one.
    line.Wipe();
    for (int k = 1; k <= kCommandLineFields; ++k)
        EXPECT_FALSE(line.IsSet(k));
}

} // namespace
