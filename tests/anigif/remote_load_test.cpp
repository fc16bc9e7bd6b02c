// Loading from a web address, against a small HTTP/1.0 server on the loopback interface.
#include "anigif/uc_ani_gif.h"

#include "gif_test_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using giftest::Filled;
using giftest::GifBytes;

// Answers each request by its path with a fixed response; a path it does not know, or one
// marked to hang, gets no answer and the connection stays open.
class HttpServer
{
public:
    // Listens on the loopback interface only; port 0 lets the system pick a free port, which Url
    // reads back, so runs never need a fixed port.
    HttpServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        // Connections are accepted from the event loop, so the server answers while a test waits
        // on a QSignalSpy, whose wait runs that loop.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    // Builds the whole response once and stores it under the exact request path; a second call for
    // the same path replaces it. Content-Length comes from the body unless extraHeaders already
    // has one, which lets a test announce more than it sends: a 14-byte body gets "Content-Length:
    // 14". With close false the socket stays open after the write, so the client never sees the
    // data end.
    void Serve(const QByteArray &path, const QByteArray &status, const QByteArray &body,
               const QByteArray &extraHeaders = {}, bool close = true)
    {
        QByteArray r = "HTTP/1.0 " + status + "\r\n";
        r += extraHeaders;
        if (!extraHeaders.contains("Content-Length"))
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        r += "Content-Type: image/gif\r\n\r\n" + body;
        m_responses[path] = {r, close};
    }

    QString Url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void Accept()
    {
        // One newConnection signal can stand for several pending sockets, so the loop drains them
        // all; Qt makes each socket a child of the server, which deletes them with it.
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            // The socket is the lambda's context, so the connection ends when the socket is
            // destroyed; data is appended per socket because a request may arrive over several
            // readyRead signals.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_requests[s] += s->readAll();
                const QByteArray &req = m_requests[s];
                // Nothing is answered until the blank line that ends the request headers has
                // arrived.
                if (!req.contains("\r\n\r\n"))
                    return;
                // The second space-separated field of the request line: "GET /anim.gif HTTP/1.1"
                // gives "/anim.gif"; value(1) gives an empty array if there is no such field.
                const QByteArray path = req.split(' ').value(1);
                const auto it = m_responses.find(path);
                // An unknown path gets no reply and the socket stays open, which is how
                // "/never-answered" hangs.
                if (it == m_responses.end())
                    return;
                s->write(it->second.first);
                // disconnectFromHost closes only once the pending write has been sent, so the body
                // is not cut off.
                if (it->second.second)
                    s->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    std::map<QByteArray, std::pair<QByteArray, bool>> m_responses;
    std::map<QTcpSocket *, QByteArray> m_requests;
};

// A 77 x 55 screen with two 4 x 4 frames; signature lets a test change the header's signature, as
// the case test does.
QByteArray Picture(const std::string &signature = "GIF89a")
{
    GifBytes g;
    g.Header(signature, 77, 55, {0xFF0000, 0x00FF00})
        .Control(1, 5)
        .Image(0, 0, 4, 4, Filled(4, 4, 1))
        .Control(1, 5)
        .Image(0, 0, 4, 4, Filled(4, 4, 0))
        .Trailer();
    return g.ToQByteArray();
}

struct Spies
{
    // Both spies record from construction, so a Spies must exist before a load starts or a signal
    // raised during the call is lost.
    explicit Spies(ucAniGIF &w)
        : complete(&w, &ucAniGIF::RemoteLoadComplete), failure(&w, &ucAniGIF::RemoteLoadFailure)
    {}
    QSignalSpy complete;
    QSignalSpy failure;
};

TEST(RemoteLoad, DownloadedGifIsValidatedAndLoaded)
{
    HttpServer http;
    http.Serve("/anim.gif", "200 OK", Picture());
    ucAniGIF w;
    w.resize(8, 8);
    Spies spy(w);
    w.LoadAnimatedGIF_Remote(http.Url("/anim.gif"));
    // wait runs the event loop, letting the server and the download progress, for up to 10
    // seconds.
    ASSERT_TRUE(spy.complete.wait(10000));
    const QList<QVariant> args = spy.complete.takeFirst();
    EXPECT_EQ(args.at(0).toFloat(), 77.0f) << "the header's screen size";
    EXPECT_EQ(args.at(1).toFloat(), 55.0f);
    EXPECT_EQ(w.FrameCount(), 2);
    EXPECT_EQ(w.size(), QSize(8, 8)) << "the resize handler ran for Stretch 1";
    EXPECT_EQ(spy.failure.count(), 0);
}

TEST(RemoteLoad, HandlerCanCancelTheLoad)
{
    HttpServer http;
    http.Serve("/anim.gif", "200 OK", Picture());
    ucAniGIF w;
    // Connected before the spy, so this handler runs first and sets the cancel flag the signal
    // passes by pointer; the load must then keep no frames.
    QObject::connect(&w, &ucAniGIF::RemoteLoadComplete,
                     [](float, float, bool *cancel) { *cancel = true; });
    Spies spy(w);
    w.LoadAnimatedGIF_Remote(http.Url("/anim.gif"));
    ASSERT_TRUE(spy.complete.wait(10000));
    EXPECT_EQ(w.FrameCount(), 0);
}

TEST(RemoteLoad, HeaderCheckIsCaseInsensitive)
{
    HttpServer http;
    http.Serve("/caps.gif", "200 OK", Picture("GIF89A"));
    ucAniGIF w;
    Spies spy(w);
    w.LoadAnimatedGIF_Remote(http.Url("/caps.gif"));
    ASSERT_TRUE(spy.complete.wait(10000));
    EXPECT_EQ(w.FrameCount(), 2);
}

TEST(RemoteLoad, ValidHeaderWithoutFramesRaisesNothingFurther)
{
    HttpServer http;
    // A 17-byte body that passes the header check but holds no frames: completion is still raised,
    // and no failure may follow within 200 ms.
    http.Serve("/empty.gif", "200 OK", QByteArray("GIF89a\x04\x00\x04\x00\x00\x00\x00;;;;", 17));
    ucAniGIF w;
    Spies spy(w);
    w.LoadAnimatedGIF_Remote(http.Url("/empty.gif"));
    ASSERT_TRUE(spy.complete.wait(10000));
    EXPECT_EQ(w.FrameCount(), 0);
    EXPECT_FALSE(spy.failure.wait(200));
}

TEST(RemoteLoad, FailuresRaiseRemoteLoadFailureOnce)
{
    HttpServer http;
    const QByteArray gif = Picture();
    http.Serve("/short", "200 OK", gif.left(14));
    http.Serve("/png", "200 OK", QByteArray("\x89PNG\r\n\x1a\n0123456789", 18));
    // A valid GIF body behind an error status, so the status alone must fail the load.
    http.Serve("/missing", "404 Not Found", gif);
    // Announces more than the control accepts, sends a little and stays open.
    http.Serve("/huge", "200 OK", gif, "Content-Length: 100000000\r\n", false);
    // Listening and then closing leaves a port that was free a moment ago with nobody on it, so
    // connecting to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.gif").arg(closed.serverPort());
    closed.close();

    const std::pair<const char *, QString> cases[] = {
        {"14 bytes", http.Url("/short")},
        {"not a GIF", http.Url("/png")},
        {"HTTP error", http.Url("/missing")},
        {"too large", http.Url("/huge")},
        {"connection refused", refused},
        {"unknown scheme", QStringLiteral("nosuchscheme://host/x.gif")},
    };
    for (const auto &[name, url] : cases) {
        SCOPED_TRACE(name);
        ucAniGIF w;
        Spies spy(w);
        w.LoadAnimatedGIF_Remote(url);
        // Some failures can be raised during the call itself, and a wait then would time out; wait
        // only when none has been recorded yet.
        if (spy.failure.isEmpty()) {
            ASSERT_TRUE(spy.failure.wait(10000));
        }
        EXPECT_FALSE(spy.failure.wait(100));
        EXPECT_EQ(spy.failure.count(), 1);
        EXPECT_EQ(spy.complete.count(), 0);
        EXPECT_EQ(w.FrameCount(), 0);
    }
}

// Addresses that are not on the web are never read, though each names a GIF that is there.
TEST(RemoteLoad, OnlyWebAddressesAreFetched)
{
    // The temporary file holds a valid picture, so any of these addresses would load if it were
    // read.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("local.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(Picture()), Picture().size());
    file.close();
    const QString fileUrl = QUrl::fromLocalFile(path).toString();
    HttpServer http;
    // A redirect from the web server to the file address, so following it would leave the web.
    http.Serve("/away", "302 Found", QByteArray(), "Location: " + fileUrl.toUtf8() + "\r\n");

    const std::pair<const char *, QString> cases[] = {
        {"file address", fileUrl},
        {"bare path", path},
        {"data address",
         QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(Picture().toBase64())},
        {"resource", QStringLiteral("qrc:/local.gif")},
        {"no host", QStringLiteral("http:///local.gif")},
        {"redirect to a file", http.Url("/away")},
    };
    for (const auto &[name, url] : cases) {
        SCOPED_TRACE(name);
        ucAniGIF w;
        Spies spy(w);
        w.LoadAnimatedGIF_Remote(url);
        if (spy.failure.isEmpty()) {
            ASSERT_TRUE(spy.failure.wait(10000));
        }
        EXPECT_FALSE(spy.complete.wait(100));
        EXPECT_EQ(spy.failure.count(), 1);
        EXPECT_EQ(w.FrameCount(), 0);
    }
}

TEST(RemoteLoad, StalledDownloadEndsInFailureAfterTheTimeOut)
{
    HttpServer http;
    const QByteArray gif = Picture();
    // The headers and the first bytes, then nothing, with the connection kept open.
    http.Serve("/stall", "200 OK", gif.left(20),
               "Content-Length: " + QByteArray::number(gif.size()) + "\r\n", false);
    http.Serve("/anim.gif", "200 OK", gif);
    {
        ucAniGIF w;
        EXPECT_EQ(w.RemoteTimeout(), 30000);
        w.SetRemoteTimeout(0);
        EXPECT_EQ(w.RemoteTimeout(), 30000) << "a download always has a time limit";
        w.SetRemoteTimeout(200);
        EXPECT_EQ(w.RemoteTimeout(), 200);
        Spies spy(w);
        // The stall path sends 20 bytes of a longer announced body and keeps the socket open, so
        // only the time limit can end this download.
        w.LoadAnimatedGIF_Remote(http.Url("/stall"));
        EXPECT_TRUE(spy.failure.wait(10000));
        EXPECT_EQ(spy.failure.count(), 1);
        EXPECT_EQ(spy.complete.count(), 0);
    }
    {
        SCOPED_TRACE("a server that answers in time");
        ucAniGIF w;
        // A limit well above what this server needs, showing the limit does not cut short a
        // download that finishes.
        w.SetRemoteTimeout(5000);
        Spies spy(w);
        w.LoadAnimatedGIF_Remote(http.Url("/anim.gif"));
        ASSERT_TRUE(spy.complete.wait(10000));
        EXPECT_EQ(w.FrameCount(), 2);
        EXPECT_EQ(spy.failure.count(), 0);
    }
}

TEST(RemoteLoad, NewDownloadReplacesTheOneUnderWay)
{
    HttpServer http;
    http.Serve("/anim.gif", "200 OK", Picture());
    ucAniGIF w;
    Spies spy(w);
    w.LoadAnimatedGIF_Remote(QString()); // an empty address does nothing
    // No response is set for this path, so it never answers; the next call must drop it without a
    // failure later.
    w.LoadAnimatedGIF_Remote(http.Url("/never-answered"));
    w.LoadAnimatedGIF_Remote(http.Url("/anim.gif"));
    ASSERT_TRUE(spy.complete.wait(10000));
    EXPECT_FALSE(spy.failure.wait(200));
    EXPECT_EQ(spy.complete.count(), 1);
}

} // namespace
