// The page the login reply names, fetched from a loopback HTTP server: pages made to stall or
// crash Qt's text layout (tables nested 10 to 3000 deep, 64 MB) neither stop nor end the
// table. While and after each page loads the lobby's query is answered and the keep-alive goes
// on every 5 s.
#include "client_run.h"

#include "blocks.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace app_test {
namespace {

// Answers each request, whatever its path, with the next page of its list; a page longer than
// it holds in memory is written in pieces as the client takes them.
class PageServer : public QObject
{
public:
    struct Page
    {
        QByteArray body; // repeated until size bytes are written
        qint64 size = 0;
    };

    explicit PageServer(std::deque<Page> pages) : pages_(std::move(pages))
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
            }
        });
    }
    QByteArray Url() const
    {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + "/ad.htm";
    }
    int Requests() const { return requests_; }
    // The last page has been written whole, or its reader has gone.
    bool Done() const { return done_ == requests_; }

private:
    void Read(QTcpSocket *s)
    {
        head_[s] += s->readAll();
        if (!head_[s].contains("\r\n\r\n") || pages_.empty())
            return;
        head_.erase(s);
        ++requests_;
        const Page page = pages_.front();
        pages_.pop_front();
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(page.size) + "\r\nConnection: close\r\n\r\n");
        auto left = std::make_shared<qint64>(page.size);
        const auto more = [this, s, page, left] {
            while (*left > 0 && s->bytesToWrite() < 1024 * 1024) {
                const QByteArray piece =
                    page.body.left(int(std::min<qint64>(*left, page.body.size())));
                s->write(piece);
                *left -= piece.size();
            }
            if (*left == 0) {
                *left = -1;
                s->disconnectFromHost();
                ++done_;
            }
        };
        connect(s, &QTcpSocket::bytesWritten, this, more);
        connect(s, &QTcpSocket::disconnected, this, [this, left] {
            if (*left > 0) {
                *left = -1;
                ++done_;
            }
        });
        more();
    }

    QTcpServer server_;
    std::deque<Page> pages_;
    std::map<QTcpSocket *, QByteArray> head_;
    int requests_ = 0;
    int done_ = 0;
};

PageServer::Page NestedTables(int n)
{
    QByteArray body = QByteArray("<table><tr><td>").repeated(n) + "x";
    return {body, body.size()};
}

using WebPageTest = AppTest;

TEST_F(WebPageTest, HostilePagesNeitherStallNorEndTheTable)
{
    std::deque<PageServer::Page> pages{NestedTables(10), NestedTables(20), NestedTables(24),
                                       NestedTables(100), NestedTables(3000)};
    // 64 MB of nested tables.
    const QByteArray tables = QByteArray("<table><tr><td>").repeated(64 * 1024);
    pages.push_back({tables, 64LL * 1024 * 1024});
    const std::size_t pageCount = pages.size();
    PageServer http(std::move(pages));

    server.SetAcceptLogin(true, 20, http.Url());
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 10000));
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.WindowExists(kTableCaption); }, 5000));

    // The lobby's query, answered "no game" (0x400) at once by a table that is not stalled.
    // Under a loaded sanitizer build a bounded page may hold the loop for a second or two; the
    // pages bounded by nothing held it for 14 s to minutes, or ended the program.
    const auto answersQuery = [&](const char *when) {
        SCOPED_TRACE(when);
        const int before = PostCount(kTableClosed);
        EXPECT_TRUE(PostToTable(kGameRunning));
        EXPECT_TRUE(WaitForPost(kTableClosed, before + 1, 4000));
    };
    for (std::size_t i = 0; i < pageCount; ++i) {
        SCOPED_TRACE(i);
        // Each further login reply names the page again: the pane fetches the next one.
        if (i > 0) {
            ASSERT_TRUE(server.Send(peers::LoginReply(20, http.Url())));
        }
        ASSERT_TRUE(peers::WaitUntil([&] { return http.Requests() == int(i) + 1; }, 10000));
        answersQuery("while the page loads");
        ASSERT_TRUE(peers::WaitUntil([&] { return http.Done(); }, 20000));
        peers::RunEventsFor(200);
        answersQuery("after the page loaded");
        ASSERT_TRUE(ClientRunning());
    }
    // Two more keep-alives at least, and three in all, so that the whole run is covered.
    const std::size_t want = std::max<std::size_t>(server.ReceivedWith(24).size() + 2, 3);
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(24).size() >= want; }, 16000));
    answersQuery("at the end");

    // A keep-alive every 5 s throughout (a late timer or a page laid out within its bounds may
    // delay one by a second or two; a stalled loop holds it back for 14 s and more).
    const std::vector<peers::ReceivedBlock> keepAlives = server.ReceivedWith(24);
    ASSERT_GE(keepAlives.size(), 3u);
    for (std::size_t i = 1; i < keepAlives.size(); ++i)
        EXPECT_LE(keepAlives[i].atMs - keepAlives[i - 1].atMs, 8000) << "keep-alive " << i;
    EXPECT_EQ(server.OpenConnections(), 1);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
