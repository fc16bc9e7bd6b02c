#pragma once
// A window "listening under its caption" on the window message link (platform/window_link.h):
// every frame that reaches its socket goes to the handler; the handler's result answers a
// send and is ignored for a post.
//
// Frames are taken only from processes of the same user; a short frame or one of an unknown
// kind is dropped. The handler runs on the event-loop thread and may wait with the message
// loop: frames that arrive meanwhile are handled once it returns (those of other connections
// may be handled inside the wait, as nested window messages are). It may also stop or destroy
// the listener.
#include "platform/local_socket_address.h"
#include "platform/window_link.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLocalServer;

namespace platform {

struct GuardedObject;

class WindowListener final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::uint32_t(const WindowMessage &)>;

    explicit WindowListener(QObject *parent = nullptr);
    ~WindowListener() override;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Starts listening under the caption, ending a previous listening of this object. A socket
    // file left behind by a listener that has gone is replaced; a live listener under the same
    // caption makes this fail. After a failure ErrorString says why, in plain words.
    bool Listen(const QString &caption);
    QString ErrorString() const { return error_; }
    void Stop();
    bool IsListening() const;
    QString Caption() const { return caption_; }

    // Runs the handler for one message, the way a frame from the socket does. Used for the
    // direct calls of sends from this process.
    std::uint32_t Deliver(const WindowMessage &m);

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void Accept();
    void Serve(const ConnectionPtr &c);
    // Moves what the socket holds into the connection's own buffer.
    void Take(const ConnectionPtr &c);
    void Answer(const ConnectionPtr &c, std::uint32_t result);
    void PeerGone(const ConnectionPtr &c);
    void Drop(const ConnectionPtr &c);

    QLocalServer *server_ = nullptr;
    QString caption_;
    QString path_;
    // Held while listening: the server removes its socket file through it when it closes.
    LocalSocketAddress address_;
    QString error_;
    Handler handler_;
    std::vector<ConnectionPtr> connections_;
};

// The listener of this process that listens on the given socket path, if any.
WindowListener *LocalListenerForPath(const QString &path);

} // namespace platform
