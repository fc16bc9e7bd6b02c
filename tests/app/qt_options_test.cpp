// The command line is the lobby's alone: arguments that look like Qt's own options (-style,
// -stylesheet, -platform, in the line or before it) are read as part of the line, so the program
// runs as the line says, and neither secret shows in its output or trace (AppTest checks that
// after every test).
#include "client_run.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace app_test {
namespace {

struct OptionCase
{
    const char *name;
    QString account;    // the line's first field
    QStringList before; // arguments ahead of the line
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class QtOptionsTest : public AppTest, public testing::WithParamInterface<OptionCase>
{};

TEST_P(QtOptionsTest, AreReadAsTheLinesOwn)
{
    const OptionCase &c = GetParam();
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.account = c.account;
    line.serverPort = server.Port();
    line.proxyPassword = kProxyPassword;
    StartClientWithArguments(c.before + QStringList{line.Text()});

    // The arguments are joined with blanks into the one line: its first field is the account.
    const QString account = (c.before + QStringList{c.account}).join(QLatin1Char(' '));
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));
    QByteArray expected = peers::MakeBlock(18);
    peers::PutBytes(expected, 16, account.toLatin1());
    peers::PutBytes(expected, 32, kCredential.toLatin1());
    EXPECT_EQ(server.Received().front().bytes.toHex(), expected.toHex());
    EXPECT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 5000));
    EXPECT_TRUE(ClientRunning());
    // Qt said nothing about options it never saw.
    EXPECT_FALSE(ClientOutput().contains("style")) << ClientOutput().size();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, QtOptionsTest,
    testing::Values(
        OptionCase{"style_in_line", QStringLiteral("-style=x"), {}},
        OptionCase{"stylesheet_in_line", QStringLiteral("-stylesheet=x"), {}},
        OptionCase{"style_before", QStringLiteral("x"), {QStringLiteral("-style")}},
        OptionCase{"double_dash_style_before", QStringLiteral("x"), {QStringLiteral("--style")}},
        OptionCase{"stylesheet_before", QStringLiteral("x"), {QStringLiteral("-stylesheet")}},
        OptionCase{"platform_before", QStringLiteral("x"), {QStringLiteral("-platform")}}),
    [](const testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace app_test
