#pragma once
// Helpers of the window message link tests: a runtime folder of the test's own and a raw
// local-socket client that writes frames byte by byte as the link describes them.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace linktest {

// Every test gets its own runtime folder, so tests run side by side.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("MORVASK_RUNTIME_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("MORVASK_RUNTIME_DIR"); }
    QString Folder() const { return dir_.path(); }

    QTemporaryDir dir_;
};

QByteArray Le32(std::uint32_t v);
QByteArray RawFrame(std::uint32_t kind, std::uint32_t message, std::uint32_t wParam = 0,
                    std::uint32_t lParam = 0);

// A local-socket client on a path. Its reads run the message loop, so a listener of this
// process can answer; every wait is bounded.
class RawClient
{
public:
    explicit RawClient(const QString &path);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;
    bool Connected() const { return fd_ >= 0; }
    bool Write(const QByteArray &bytes);
    // Up to n bytes, waiting at most timeoutMs for them.
    QByteArray Read(int n, int timeoutMs);
    void Close();

private:
    int fd_ = -1;
};

// Binds a socket file without a listener behind it, as a listener that died leaves it.
bool MakeStaleSocketFile(const QString &path);

// A socket that listens on the path but never accepts; closed with the object.
class SilentListener
{
public:
    explicit SilentListener(const QString &path);
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace linktest
