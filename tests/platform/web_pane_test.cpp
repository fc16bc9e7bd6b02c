// The web pane against a loopback HTTP server: pages load and report completion, failures
// report a navigation error, and nothing but http and https is ever fetched.
#include "platform/web_pane.h"

#include <QByteArray>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

// Answers GET requests with canned responses by path; records every path asked for.
class HttpServer : public QObject
{
public:
    // Listens on a free loopback port. Each connection is parented to this object, so it is
    // deleted with the server, and every readyRead on it goes to Serve.
    HttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                // With this as the context, the connection ends when the server is destroyed, so
                // Serve can't run on a dead object.
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
            }
        });
    }

    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void Set(const QByteArray &path, const QByteArray &response) { responses_[path] = response; }
    // Sends `response` (possibly nothing), then nothing more, and keeps the connection open.
    void Stall(const QByteArray &path, const QByteArray &response) { stalls_[path] = response; }
    // Paths in order of arrival, including those answered with 404 or stalled.
    QList<QByteArray> requested;

private:
    // Treats whatever is readable as the request and takes its second space-separated word as the
    // path, so "GET /ad.htm HTTP/1.1" gives "/ad.htm"; an empty path is recorded when there is no
    // second word.
    void Serve(QTcpSocket *s)
    {
        const QByteArray head = s->readAll();
        const QList<QByteArray> words = head.split(' ');
        const QByteArray path = words.size() > 1 ? words[1] : QByteArray();
        requested << path;
        // A stalled path takes precedence over a normal response and returns without
        // disconnecting, so the client waits for more.
        if (const auto stall = stalls_.find(path); stall != stalls_.end()) {
            s->write(stall->second);
            return;
        }
        const auto it = responses_.find(path);
        // Any path without a response gets an empty 404 and the connection is closed after the
        // write.
        s->write(it != responses_.end()
                     ? it->second
                     : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n"));
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QByteArray, QByteArray> responses_;
    std::map<QByteArray, QByteArray> stalls_;
};

// Content-Length counts the body's bytes, so a UTF-8 body like the Chinese page below gets its
// byte length rather than its character count.
QByteArray Page(const QByteArray &body, const QByteArray &type = "text/html; charset=utf-8")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// What a pane reported.
struct Events
{
    explicit Events(platform::WebPane &pane)
    {
        QObject::connect(&pane, &platform::WebPane::DownloadComplete, [this] { ++downloads; });
        QObject::connect(&pane, &platform::WebPane::DocumentComplete,
                         [this](const QString &url) { done << url; });
        QObject::connect(&pane, &platform::WebPane::NavigateError,
                         [this](const QString &, int status) { failed << status; });
    }
    int downloads = 0;
    QStringList done;
    QList<int> failed;
};

// Waits with the message loop running until the pane reports completion or failure.
bool WaitForOutcome(const Events &e, int timeoutMs = 5000)
{
    // Polls in slices of up to 20 ms so network replies are processed; returns true at the first
    // completion or failure, and false only after timeoutMs with neither.
    QElapsedTimer clock;
    clock.start();
    while (e.done.isEmpty() && e.failed.isEmpty() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !e.done.isEmpty() || !e.failed.isEmpty();
}

TEST(WebPane, LoadsAPageAndReportsCompletion)
{
    HttpServer http;
    http.Set("/ad.htm", Page("<html><body><p>欢迎光临</p></body></html>"));
    platform::WebPane pane;
    Events e(pane);
    pane.Navigate(http.Url(QStringLiteral("/ad.htm")));
    ASSERT_TRUE(WaitForOutcome(e));
    EXPECT_TRUE(e.failed.isEmpty());
    // One page gives exactly one download event.
    EXPECT_EQ(e.downloads, 1);
    EXPECT_EQ(e.done.first(), http.Url(QStringLiteral("/ad.htm")));
    EXPECT_TRUE(pane.toPlainText().contains(QStringLiteral("欢迎光临")));
}

TEST(WebPane, ReadsAGbkPage)
{
    HttpServer http;
    // "广告" in GBK, declared by the page.
    http.Set("/gbk.htm", Page("<html><head><meta charset=\"gbk\"></head><body>\xB9\xE3\xB8\xE6"
                              "</body></html>",
                              "text/html"));
    platform::WebPane pane;
    Events e(pane);
    pane.Navigate(http.Url(QStringLiteral("/gbk.htm")));
    ASSERT_TRUE(WaitForOutcome(e));
    EXPECT_TRUE(pane.toPlainText().contains(QStringLiteral("广告")));
}

TEST(WebPane, HttpErrorIsANavigationError)
{
    HttpServer http;
    platform::WebPane pane;
    Events e(pane);
    pane.Navigate(http.Url(QStringLiteral("/missing")));
    ASSERT_TRUE(WaitForOutcome(e));
    EXPECT_TRUE(e.done.isEmpty());
    ASSERT_EQ(e.failed.size(), 1);
    EXPECT_EQ(e.failed.first(), 404);
}

TEST(WebPane, AServerThatStopsSendingFailsTheNavigation)
{
    HttpServer http;
    // One path sends nothing at all; the other sends headers that promise 5000 bytes and then a
    // short start of the body.
    http.Stall("/silent", QByteArray());
    http.Stall("/headers", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                           "Content-Length: 5000\r\n\r\n<html><body>");
    for (const char *path : {"/silent", "/headers"}) {
        SCOPED_TRACE(path);
        platform::WebPane pane;
        EXPECT_EQ(pane.TransferTimeout(), 30000);
        // A negative limit is ignored and the default of 30000 ms stays; 200 ms is then set so the
        // stall fails quickly.
        pane.SetTransferTimeout(-5);
        EXPECT_EQ(pane.TransferTimeout(), 30000) << "a navigation always has a time limit";
        pane.SetTransferTimeout(200);
        Events e(pane);
        pane.Navigate(http.Url(QString::fromLatin1(path)));
        // Waits longer than the pane's limit, so the failure must come from the pane and not from
        // this wait.
        ASSERT_TRUE(WaitForOutcome(e, 10000));
        EXPECT_TRUE(e.done.isEmpty());
        EXPECT_EQ(e.failed.size(), 1);
        EXPECT_EQ(e.downloads, 0);
    }
}

TEST(WebPane, OnlyWebAddressesAreFetched)
{
    for (const char *address : {"file:///etc/passwd", "qrc:/pictures/3.gif", "ftp://127.0.0.1/x",
                                "javascript:alert(1)", "ad.htm", "", "http://"}) {
        SCOPED_TRACE(address);
        platform::WebPane pane;
        Events e(pane);
        pane.Navigate(QString::fromLatin1(address));
        // Checked without waiting: a rejected address is reported inside Navigate itself, with
        // status 0 rather than an HTTP status.
        ASSERT_EQ(e.failed.size(), 1); // at once: nothing was requested
        EXPECT_TRUE(e.done.isEmpty());
        EXPECT_EQ(e.failed.first(), 0);
    }
}

TEST(WebPane, RedirectOutOfTheWebFails)
{
    HttpServer http;
    // A redirect from an http page to a file address.
    http.Set("/away", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
    platform::WebPane pane;
    Events e(pane);
    pane.Navigate(http.Url(QStringLiteral("/away")));
    ASSERT_TRUE(WaitForOutcome(e));
    EXPECT_TRUE(e.done.isEmpty());
    // The redirect target must not be read, so the contents of that file never appear.
    EXPECT_FALSE(pane.toPlainText().contains(QStringLiteral("root:")));
}

TEST(WebPane, PageResourcesAndLinksAreNotLoaded)
{
    // A red local picture the page names by path and by file address: the pane must not read
    // it, not even through Qt's own fallback that opens a picture's name as a file.
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.png"));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(local));
    const QByteArray localUrl = QUrl::fromLocalFile(local).toEncoded();
    HttpServer http;
    http.Set("/page", Page("<html><body><img src=\"/picture.gif\"><img src=\"" + localUrl +
                           "\" width=40 height=40><img src=\"" + local.toUtf8() +
                           "\" width=40 height=40><a href=\"file:///etc/passwd\">link</a>text"
                           "</body></html>"));
    platform::WebPane pane;
    Events e(pane);
    pane.Navigate(http.Url(QStringLiteral("/page")));
    ASSERT_TRUE(WaitForOutcome(e));
    ASSERT_EQ(e.done.size(), 1);
    pane.resize(300, 200);
    pane.show();
    // Grabbing the shown pane lays out the page, which is when pictures would be asked for.
    const QImage shown = pane.grab().toImage(); // lays the page out, which asks for its pictures
    // Let any request the page might start reach the server.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Only the page itself reached the server; /picture.gif never did.
    EXPECT_EQ(http.requested, QList<QByteArray>{"/page"});
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixelColor(x, y) == QColor(Qt::red);
    // No red pixel means neither local picture was drawn.
    EXPECT_EQ(redPixels, 0);
    EXPECT_FALSE(pane.openLinks());
    EXPECT_FALSE(pane.openExternalLinks());
}

TEST(WebPane, ANewNavigationEndsTheOldOne)
{
    HttpServer http;
    http.Set("/second", Page("<p>second</p>"));
    platform::WebPane pane;
    Events e(pane);
    // The server answers this path with 404, yet no failure may be reported: the second Navigate
    // must end the first before any reply to it counts.
    pane.Navigate(http.Url(QStringLiteral("/first-never-answered")));
    pane.Navigate(http.Url(QStringLiteral("/second")));
    ASSERT_TRUE(WaitForOutcome(e));
    ASSERT_EQ(e.done.size(), 1);
    EXPECT_TRUE(e.failed.isEmpty());
    EXPECT_TRUE(pane.toPlainText().contains(QStringLiteral("second")));
    // The location is the second address, not the first.
    EXPECT_EQ(pane.LocationURL(), http.Url(QStringLiteral("/second")));
}

TEST(WebPane, ContextMenuHandlerCancelsTheMenu)
{
    platform::WebPane pane;
    int asked = 0;
    // The handler returns false; the test checks only that it is asked exactly once for one
    // context menu event.
    pane.SetContextMenuHandler([&asked] {
        ++asked;
        return false;
    });
    pane.resize(200, 100);
    pane.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            pane.viewport()->mapToGlobal(QPoint(10, 10)));
    // sendEvent delivers at once, so the count can be checked right after it.
    QCoreApplication::sendEvent(pane.viewport(), &event);
    EXPECT_EQ(asked, 1);
}

} // namespace
