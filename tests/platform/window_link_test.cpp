// The window message link: folder, names, frames, listener and client.
#include "platform/local_socket_address.h"
#include "platform/runtime_dir.h"
#include "platform/waits.h"
#include "platform/window_link.h"
#include "platform/window_listener.h"

#include "link_test_support.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QString>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using linktest::LinkTest;
using linktest::RawClient;
using linktest::RawFrame;
using platform::FrameKind;
using platform::WindowListener;
using platform::WindowMessage;

constexpr int kLinkWaitMs = 5000;

// The home's folder: ".morvask-run-<host>", anything but A-Z a-z 0-9 . _ - made "_".
QString HomeFolderName()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') &&
            c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return QStringLiteral("/.morvask-run-") + host;
}

mode_t ModeOf(const QString &path)
{
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A listener that records every message and answers sends with message + 1000.
struct Recorder
{
    WindowListener listener;
    std::vector<WindowMessage> got;
    Recorder()
    {
        listener.SetHandler([this](const WindowMessage &m) {
            got.push_back(m);
            return m.message + 1000;
        });
    }
    bool WaitFor(size_t n)
    {
        return peers::WaitUntil([&] { return got.size() >= n; }, kLinkWaitMs);
    }
};

struct EnvGuard
{
    const char *name;
    QByteArray old;
    bool had;
    explicit EnvGuard(const char *n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {}
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

TEST_F(LinkTest, RuntimeFolderIsPrivateAndOverridable)
{
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard home("HOME");
    // The override, created when missing.
    const QString own = Folder() + QStringLiteral("/own");
    qputenv("MORVASK_RUNTIME_DIR", own.toUtf8());
    EXPECT_EQ(platform::RuntimeDir(), own);
    EXPECT_EQ(platform::RuntimeDirPath(), own);
    EXPECT_EQ(ModeOf(own), 0700u);

    // The user's runtime folder without the override.
    qunsetenv("MORVASK_RUNTIME_DIR");
    const QString runtime = Folder() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    EXPECT_EQ(platform::RuntimeDir(), runtime + QStringLiteral("/morvask"));
    EXPECT_EQ(ModeOf(runtime + QStringLiteral("/morvask")), 0700u);

    // Without either: a folder of this host's in the user's home, never one in /tmp.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString userHome = Folder() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(userHome));
    qputenv("HOME", userHome.toUtf8());
    const QString inHome = userHome + HomeFolderName();
    EXPECT_EQ(platform::RuntimeDirPath(), inHome);
    EXPECT_EQ(platform::RuntimeDir(), inHome);
    EXPECT_EQ(ModeOf(inHome), 0700u);
}

TEST_F(LinkTest, RuntimeFolderThatIsNotOursAloneIsRefused)
{
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard home("HOME");
    qunsetenv("MORVASK_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString target = Folder() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkdir(target));
    ::chmod(QFile::encodeName(target).constData(), 0700);

    struct Case
    {
        const char *name;
        mode_t mode; // 0: a symbolic link to a folder of ours
        uid_t owner; // of the folder made in its place
        bool usable;
    };
    const uid_t me = ::geteuid();
    std::vector<Case> cases = {
        {"own, private", 0700, me, true},           {"group may enter", 0750, me, false},
        {"others may write", 0703, me, false},      {"owner may not write", 0500, me, false},
        {"link to a folder of ours", 0, me, false},
    };
    if (me == 0) // only root can give a folder away
        cases.push_back({"another user's", 0700, 65534, false});

    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString userHome = Folder() + QStringLiteral("/home%1").arg(n++);
        ASSERT_TRUE(QDir().mkdir(userHome));
        const QString path = userHome + HomeFolderName();
        const QByteArray encoded = QFile::encodeName(path);
        if (c.mode == 0) {
            ASSERT_TRUE(QFile::link(target, path));
        } else {
            ASSERT_EQ(::mkdir(encoded.constData(), 0700), 0);
            ASSERT_EQ(::chmod(encoded.constData(), c.mode), 0);
            ASSERT_EQ(::chown(encoded.constData(), c.owner, c.owner), 0);
        }
        qputenv("HOME", userHome.toUtf8());
        EXPECT_EQ(platform::RuntimeDirPath(), path);
        EXPECT_EQ(platform::RuntimeDir(), c.usable ? path : QString());
        // Refused as found: nothing tightened or taken over.
        if (c.mode != 0) {
            EXPECT_EQ(ModeOf(path), c.mode);
        }
        ::chmod(encoded.constData(), 0700); // so the temporary folder can be removed
    }

    // The same check holds for the override and for the session's folder.
    const QString loose = Folder() + QStringLiteral("/loose");
    const QString session = Folder() + QStringLiteral("/morvask");
    for (const QString &folder : {loose, session}) {
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    }
    qputenv("MORVASK_RUNTIME_DIR", loose.toUtf8());
    EXPECT_EQ(platform::RuntimeDir(), QString());
    qunsetenv("MORVASK_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", Folder().toUtf8());
    EXPECT_EQ(platform::RuntimeDirPath(), session);
    EXPECT_EQ(platform::RuntimeDir(), QString());
}

TEST_F(LinkTest, SocketNameIsTheHashOfTheCaptionOnly)
{
    struct Case
    {
        QString caption;
        const char *name;
    };
    const Case cases[] = {
        {QStringLiteral("Quon山庄"), "wnd-ef1c9c1ab61c9e9b5bdce76a49cd855ac2e4d4a3"},
        {QStringLiteral("kelto"), "wnd-ac57bb8b4fbd96bf8904f3ae1336cd381d58037a"},
        {QString(), "wnd-da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(platform::WindowSocketName(c.caption), QLatin1String(c.name));
        EXPECT_EQ(platform::WindowSocketPath(c.caption),
                  Folder() + QLatin1Char('/') + QLatin1String(c.name));
    }
    // Whatever the caption holds, the path is the folder and a hex name.
    for (const QString &caption : {QStringLiteral("../../etc/passwd"), QStringLiteral("a/b\nc\0d"),
                                   QString(300, QLatin1Char('x'))}) {
        const QString path = platform::WindowSocketPath(caption);
        EXPECT_EQ(QFileInfo(path).path(), Folder());
        EXPECT_EQ(QFileInfo(path).fileName().size(), 44);
    }
}

TEST_F(LinkTest, PostsArriveInOrderAndSendsAreAnswered)
{
    Recorder lobby;
    ASSERT_TRUE(lobby.listener.Listen(QStringLiteral("Quon山庄")));
    EXPECT_TRUE(lobby.listener.IsListening());
    EXPECT_TRUE(platform::FindWindowByCaption(QStringLiteral("Quon山庄")));
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("Quon山庄 ")));
    EXPECT_FALSE(platform::PostWindowMessage(QStringLiteral("other"), 0x16));

    for (std::uint32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x16 + i, i, ~i));
    // A window of this process is called at once for a send, as one of one's own thread is.
    const auto answer = platform::SendWindowMessage(QStringLiteral("Quon山庄"), 0x303, 1, 2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 0x303u + 1000);
    ASSERT_EQ(lobby.got.size(), 1u);
    EXPECT_EQ(lobby.got[0].kind, FrameKind::Send);

    ASSERT_TRUE(lobby.WaitFor(21));
    for (std::uint32_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const WindowMessage &m = lobby.got[i + 1];
        EXPECT_EQ(m.kind, FrameKind::Post);
        EXPECT_EQ(m.message, 0x16 + i);
        EXPECT_EQ(m.wParam, i);
        EXPECT_EQ(m.lParam, ~i);
    }
}

TEST_F(LinkTest, FramesAreTakenAsTheyComeAndBadOnesDropped)
{
    Recorder win;
    ASSERT_TRUE(win.listener.Listen(QStringLiteral("kelto")));
    const QString path = platform::WindowSocketPath(QStringLiteral("kelto"));

    RawClient raw(path);
    ASSERT_TRUE(raw.Connected());
    // Three frames in one write: a post, one of an unknown kind, a send.
    ASSERT_TRUE(raw.Write(RawFrame(1, 0x465, 7, 8) + RawFrame(3, 0x999) +
                          RawFrame(2, 0x01020304 - 1000, 0xF120)));
    EXPECT_EQ(raw.Read(4, kLinkWaitMs), QByteArray("\x04\x03\x02\x01", 4));
    // A frame cut into single bytes.
    for (char b : RawFrame(1, 0x400, 0xAABBCCDD, 0x11223344))
        ASSERT_TRUE(raw.Write(QByteArray(1, b)));
    ASSERT_TRUE(win.WaitFor(3));
    // Frames written just before the peer goes still count; a short rest does not.
    ASSERT_TRUE(raw.Write(RawFrame(1, 0x16) + QByteArray(10, '\x01')));
    raw.Close();
    ASSERT_TRUE(win.WaitFor(4));
    peers::RunEventsFor(100);

    ASSERT_EQ(win.got.size(), 4u);
    EXPECT_EQ(win.got[0].kind, FrameKind::Post);
    EXPECT_EQ(win.got[0].message, 0x465u);
    EXPECT_EQ(win.got[0].wParam, 7u);
    EXPECT_EQ(win.got[0].lParam, 8u);
    EXPECT_EQ(win.got[1].kind, FrameKind::Send);
    EXPECT_EQ(win.got[1].wParam, 0xF120u);
    EXPECT_EQ(win.got[2].message, 0x400u);
    EXPECT_EQ(win.got[2].wParam, 0xAABBCCDDu);
    EXPECT_EQ(win.got[2].lParam, 0x11223344u);
    EXPECT_EQ(win.got[3].message, 0x16u);

    // The codec agrees with the raw bytes.
    const QByteArray bytes = RawFrame(2, 0x112, 0xF020, 5);
    EXPECT_EQ(platform::EncodeFrame({FrameKind::Send, 0x112, 0xF020, 5}), bytes);
    EXPECT_FALSE(platform::DecodeFrame(bytes.left(15)).has_value());
    EXPECT_FALSE(platform::DecodeFrame(RawFrame(0, 1)).has_value());
}

TEST_F(LinkTest, EveryWholeFrameOfAPeerThatWentIsHandledAnsweredOrNot)
{
    // The peer writes its frames and closes without reading a single answer: the answer to its
    // first send goes to a closed peer, which must not lose the frames behind it.
    const std::vector<std::vector<std::uint32_t>> kindsByCase{
        {1, 2, 1, 1, 1, 1, 1}, // a post, a send, five posts
        {2, 2, 2, 1, 2, 1},    // sends throughout
    };
    for (const std::vector<std::uint32_t> &kinds : kindsByCase) {
        SCOPED_TRACE(kinds.size());
        Recorder win;
        ASSERT_TRUE(win.listener.Listen(QStringLiteral("kelto")));
        RawClient raw(platform::WindowSocketPath(QStringLiteral("kelto")));
        ASSERT_TRUE(raw.Connected());
        QByteArray frames;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            frames += RawFrame(kinds[i], kinds[i] == 2 ? 0 : 0x465, std::uint32_t(i));
        ASSERT_TRUE(raw.Write(frames));
        raw.Close();
        EXPECT_TRUE(win.WaitFor(kinds.size()));
        peers::RunEventsFor(100);
        ASSERT_EQ(win.got.size(), kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(win.got[i].wParam, i);
            EXPECT_EQ(win.got[i].kind, kinds[i] == 2 ? FrameKind::Send : FrameKind::Post);
        }
    }
}

TEST_F(LinkTest, StaleSocketFileIsReplacedButALiveListenerIsNot)
{
    const QString caption = QStringLiteral("Quon山庄");
    const QString path = platform::WindowSocketPath(caption);
    ASSERT_TRUE(linktest::MakeStaleSocketFile(path));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(platform::FindWindowByCaption(caption));

    Recorder a;
    ASSERT_TRUE(a.listener.Listen(caption));
    EXPECT_TRUE(platform::FindWindowByCaption(caption));
    // One caption, one live listener.
    Recorder b;
    EXPECT_FALSE(b.listener.Listen(caption));
    a.listener.Stop();
    EXPECT_FALSE(QFileInfo::exists(path));

    // Someone else listens on the file: it is left alone.
    linktest::SilentListener other(path);
    ASSERT_TRUE(other.Ok());
    EXPECT_FALSE(b.listener.Listen(caption));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(LinkTest, WindowThatWentIsNotFoundAndItsSuccessorIsReached)
{
    const QString caption = QStringLiteral("Quon山庄");
    auto first = std::make_unique<Recorder>();
    ASSERT_TRUE(first->listener.Listen(caption));
    ASSERT_TRUE(platform::PostWindowMessage(caption, 1));
    ASSERT_TRUE(first->WaitFor(1));
    first.reset();
    EXPECT_FALSE(platform::FindWindowByCaption(caption));
    EXPECT_FALSE(platform::PostWindowMessage(caption, 2));
    EXPECT_FALSE(platform::RestoreWindowByCaption(caption).has_value());

    Recorder second;
    ASSERT_TRUE(second.listener.Listen(caption));
    ASSERT_TRUE(platform::PostWindowMessage(caption, 3));
    ASSERT_TRUE(second.WaitFor(1));
    EXPECT_EQ(second.got[0].message, 3u);
}

TEST_F(LinkTest, SendToAWindowThatNeverAnswersIsBounded)
{
    const QString caption = QStringLiteral("hung");
    linktest::SilentListener hung(platform::WindowSocketPath(caption));
    ASSERT_TRUE(hung.Ok());
    EXPECT_TRUE(platform::FindWindowByCaption(caption));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(platform::SendWindowMessage(caption, 0x112, 0xF120, 0, 300).has_value());
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 3000) << "the 300 ms bound ends the send";
}

TEST_F(LinkTest, RestoreAndMinimiseAreSystemCommandSends)
{
    // A listener of its own, in a thread, that answers from the raw bytes.
    const QString caption = QStringLiteral("Quon山庄");
    linktest::SilentListener raw(platform::WindowSocketPath(caption));
    ASSERT_TRUE(raw.Ok());
    std::vector<QByteArray> frames;
    std::thread peer([&] {
        pollfd p{raw.Fd(), POLLIN, 0};
        if (::poll(&p, 1, kLinkWaitMs) <= 0)
            return;
        const int fd = ::accept(raw.Fd(), nullptr, nullptr);
        for (std::uint32_t answer : {7u, 8u}) {
            QByteArray frame;
            while (frame.size() < 16) {
                pollfd q{fd, POLLIN, 0};
                char buf[16];
                if (::poll(&q, 1, kLinkWaitMs) <= 0)
                    break;
                const ssize_t r = ::recv(fd, buf, static_cast<size_t>(16 - frame.size()), 0);
                if (r <= 0)
                    break;
                frame.append(buf, static_cast<qsizetype>(r));
            }
            frames.push_back(frame);
            const QByteArray a = linktest::Le32(answer);
            ::send(fd, a.constData(), 4, MSG_NOSIGNAL);
        }
        ::close(fd);
    });
    const auto restored = platform::RestoreWindowByCaption(caption);
    const auto minimised = platform::MinimizeWindowByCaption(caption);
    peer.join();
    EXPECT_EQ(restored, std::optional<std::uint32_t>(7));
    EXPECT_EQ(minimised, std::optional<std::uint32_t>(8));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], RawFrame(2, 0x0112, 0xF120, 0));
    EXPECT_EQ(frames[1], RawFrame(2, 0x0112, 0xF020, 0));
}

TEST_F(LinkTest, HandlerMayWaitAndMayStopTheListener)
{
    auto win = std::make_unique<WindowListener>();
    ASSERT_TRUE(win->Listen(QStringLiteral("kelto")));
    const QString path = platform::WindowSocketPath(QStringLiteral("kelto"));
    RawClient a(path);
    RawClient b(path);
    std::vector<std::uint32_t> order;
    win->SetHandler([&](const WindowMessage &m) {
        order.push_back(m.message);
        if (m.message == 1) {
            // More arrives on this connection and on another while the handler waits.
            a.Write(RawFrame(1, 2));
            b.Write(RawFrame(1, 3));
            WaitMsWithMessages(300);
            order.push_back(100);
        }
        if (m.message == 9)
            win.reset();
        return 0u;
    });
    ASSERT_TRUE(a.Write(RawFrame(1, 1)));
    ASSERT_TRUE(peers::WaitUntil([&] { return order.size() == 4; }, kLinkWaitMs));
    // The other connection's frame comes inside the wait; this one's right after it.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 100, 2}));

    ASSERT_TRUE(a.Write(RawFrame(1, 9) + RawFrame(1, 10)));
    ASSERT_TRUE(peers::WaitUntil([&] { return !win; }, kLinkWaitMs));
    peers::RunEventsFor(100);
    EXPECT_EQ(order.back(), 9u);
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("kelto")));
}

// A socket address holds 107 bytes of path; a socket in a longer folder is reached through a
// descriptor of the folder, by the listener and by every side that looks for it.
TEST_F(LinkTest, FolderTooLongForASocketAddressIsReachedThroughItsDescriptor)
{
    QString deep = Folder();
    while (deep.size() < 120)
        deep += QStringLiteral("/abcdefghij");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(
        QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("MORVASK_RUNTIME_DIR", deep.toUtf8());
    const QString caption = QStringLiteral("kelto");
    const QString path = platform::WindowSocketPath(caption);
    ASSERT_GT(QFile::encodeName(path).size(), platform::kLocalSocketPathMax);

    // A socket file left there by a listener that has gone is replaced.
    {
        const platform::LocalSocketAddress address(path);
        sockaddr_un addr{};
        ASSERT_TRUE(address.Fill(addr));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo(path).exists());
    }
    auto win = std::make_unique<Recorder>();
    ASSERT_TRUE(win->listener.Listen(caption)) << win->listener.ErrorString().toStdString();
    EXPECT_TRUE(QFileInfo(path).exists());
    EXPECT_TRUE(platform::FindWindowByCaption(caption));
    ASSERT_TRUE(platform::PostWindowMessage(caption, 0x16));
    ASSERT_TRUE(win->WaitFor(1));
    // Gone, it takes its socket file with it.
    win.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(platform::FindWindowByCaption(caption));

    // A live listener of another program there is seen as one.
    peers::TestLobby other(deep);
    ASSERT_TRUE(other.Listen(caption));
    Recorder second;
    EXPECT_FALSE(second.listener.Listen(caption));
    EXPECT_EQ(second.listener.ErrorString(),
              QStringLiteral("another window already listens under the caption"));
}

TEST(LocalSocketAddress, ThePathItselfWhenItFitsElseThroughTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shortPath = dir.filePath(QStringLiteral("s"));
    EXPECT_EQ(platform::LocalSocketAddress(shortPath).Encoded(), QFile::encodeName(shortPath));

    const QString longFolder = dir.filePath(QString(120, QLatin1Char('f')));
    ASSERT_TRUE(QDir().mkdir(longFolder));
    const platform::LocalSocketAddress viaFolder(longFolder + QStringLiteral("/wnd-x"));
    ASSERT_TRUE(viaFolder.IsValid());
    EXPECT_TRUE(viaFolder.Encoded().startsWith("/proc/self/fd/"));
    EXPECT_TRUE(viaFolder.Encoded().endsWith("/wnd-x"));

    // A folder that cannot be opened, or a name too long even so, gives no address at all.
    EXPECT_FALSE(
        platform::LocalSocketAddress(longFolder + QStringLiteral("-missing/wnd-x")).IsValid());
    EXPECT_FALSE(
        platform::LocalSocketAddress(longFolder + QLatin1Char('/') + QString(100, QLatin1Char('n')))
            .IsValid());
}

} // namespace
