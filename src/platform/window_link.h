#pragma once
// The window message link: windows that are found by caption and talked to with numbered
// messages, over local stream sockets in the runtime folder (platform/runtime_dir.h).
//
// A window listening under caption C has the socket <folder>/wnd-<lowercase hex SHA-1 of C's
// UTF-8 bytes>; the caption itself never becomes part of a path. A frame is 16 bytes, four
// little-endian 32-bit words: kind (1 post, 2 send), message, wParam, lParam. A post gets no
// answer; a send is answered with a 4-byte little-endian result. A connection may carry many
// frames. The listening side is platform::WindowListener (platform/window_listener.h).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

enum class FrameKind : std::uint32_t { Post = 1, Send = 2 };

struct WindowMessage
{
    FrameKind kind = FrameKind::Post;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

inline constexpr std::uint32_t kWmSysCommand = 0x0112;
inline constexpr std::uint32_t kScRestore = 0xF120;
inline constexpr std::uint32_t kScMinimize = 0xF020;

inline constexpr int kFrameSize = 16;
inline constexpr int kSendTimeoutMs = 2000;

QByteArray EncodeFrame(const WindowMessage &m);
// Empty for anything but exactly 16 bytes of a known kind.
std::optional<WindowMessage> DecodeFrame(const QByteArray &bytes);

// "wnd-" and the lowercase hex SHA-1 of the caption's UTF-8 bytes.
QString WindowSocketName(const QString &caption);
// The socket's full path in the runtime folder; empty when there is no usable folder.
QString WindowSocketPath(const QString &caption);

// True when a window listens under the caption (its socket accepts a connection).
bool FindWindowByCaption(const QString &caption);

// Queues the message for the window and returns at once; false when no window listens under
// the caption. Posts to one window arrive in the order they were made.
bool PostWindowMessage(const QString &caption, std::uint32_t message, std::uint32_t wParam = 0,
                       std::uint32_t lParam = 0);

// Hands the message to the window and waits, for at most timeoutMs and without running the
// message loop, for its result. Empty when no window listens under the caption or no answer
// came in time. A window of this process is called directly, as a window of one's own thread
// is.
std::optional<std::uint32_t> SendWindowMessage(const QString &caption, std::uint32_t message,
                                               std::uint32_t wParam = 0, std::uint32_t lParam = 0,
                                               int timeoutMs = kSendTimeoutMs);

// The system command sends that restore and minimise a window.
std::optional<std::uint32_t> RestoreWindowByCaption(const QString &caption);
std::optional<std::uint32_t> MinimizeWindowByCaption(const QString &caption);

} // namespace platform
