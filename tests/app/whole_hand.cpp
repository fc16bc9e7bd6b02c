/*
 * Drives the scripted server through login, seating and deal, waiting on the client's trace after
 * each step so the next block never arrives early, and reads back the server's received blocks and
 * the trace.
 */
#include "whole_hand.h"

#include "client_texts.h"
#include "table_server.h"

#include "blocks.h"
#include "wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace app_test::whole_hand {

void WholeHandTest::SeatFour()
{
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
    ASSERT_TRUE(SendAll(SeatedPlayers()));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("游戏将在15秒内开始")), 5000));
}

void WholeHandTest::DealAlice()
{
    ASSERT_TRUE(server.Send(peers::DealBlock(kAlice, DealtCards())));
    ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("imgDiPai"), 400), 10000))
        << Dump().toStdString();
}

// Stops at the first failed send and leaves the rest unsent; an empty list gives true.
bool WholeHandTest::SendAll(const std::vector<QByteArray> &blocks)
{
    for (const QByteArray &b : blocks)
        if (!server.Send(b))
            return false;
    return true;
}

QString WholeHandTest::Picture(const QString &control, int id)
{
    return TraceLine({QStringLiteral("picture"), control, QString::number(id)});
}

QStringList WholeHandTest::Matching(const QString &pattern) const
{
    const QRegularExpression re(pattern);
    QStringList out;
    for (const QString &l : Trace())
        if (re.match(l).hasMatch())
            out << l;
    return out;
}

// Keeps the order of receipt, so index n in a test is the client's (n+1)-th block whose
// instruction is neither 18 nor 24.
std::vector<QByteArray> WholeHandTest::GameBlocks() const
{
    std::vector<QByteArray> out;
    for (const peers::ReceivedBlock &b : server.Received())
        if (b.Instruction() != 18 && b.Instruction() != 24)
            out.push_back(b.bytes);
    return out;
}

// Waits up to 5 s for every connection to close, then 4 s more; true only if exactly one
// connection was ever accepted, no instruction-16 block arrived, and the client still runs.
bool WholeHandTest::ClosedWithoutLeaveOrReconnection()
{
    if (!peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 5000))
        return false;
    peers::RunEventsFor(4000); // a reconnection would try after 3 s
    return server.ConnectionsAccepted() == 1 && server.ReceivedWith(16).empty() && ClientRunning();
}

} // namespace app_test::whole_hand
