#pragma once
// A test lobby: a window listening under a caption on the window message link, written from
// the link's description alone (raw frames), so it checks the client's side rather than
// sharing its code. It records every message, answers sends, posts requests to the client's
// window and starts the client.
//
// Starting the client: the lobby hands its command line to the program as one argument (argv[1]),
// never through a shell, and sets MORVASK_RUNTIME_DIR to the lobby's folder so both meet there.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace peers {

struct LobbyMessage
{
    bool send = false; // a send (answered) or a post
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    qint64 atMs = 0; // since the lobby was made
};

// The folder rule of the link: $MORVASK_RUNTIME_DIR, else $XDG_RUNTIME_DIR/morvask, else
// $HOME/.morvask-run-<host> (the account's home when HOME is unset; <host> the host name with
// every character but A-Z a-z 0-9 . _ - made "_"); empty when there is no home.
QString LinkFolder();
// <folder>/wnd-<lowercase hex SHA-1 of the caption's UTF-8 bytes>. A socket path longer than
// the 107 bytes a socket address holds is bound and connected to as
// /proc/self/fd/<descriptor of the folder>/wnd-<...>.
QString WindowSocketFile(const QString &folder, const QString &caption);

class TestLobby final : public QObject
{
    Q_OBJECT

public:
    // An empty folder means LinkFolder().
    explicit TestLobby(const QString &folder = {}, QObject *parent = nullptr);
    ~TestLobby() override;

    QString Folder() const { return folder_; }
    bool Listen(const QString &caption);
    // The lobby window goes away: the socket closes and its file is removed.
    void StopListening();
    QString Caption() const { return caption_; }
    // Connections made to the lobby's socket, a client's look whether the caption is taken
    // among them.
    int ConnectionsAccepted() const { return accepted_; }

    // The answer to a send of (message, wParam); every other send is answered with 0.
    void SetAnswer(std::uint32_t message, std::uint32_t wParam, std::uint32_t result);
    // false: sends are recorded but never answered (a hung lobby).
    void SetAnswerSends(bool on) { answerSends_ = on; }

    const std::vector<LobbyMessage> &Messages() const { return messages_; }
    std::vector<LobbyMessage> MessagesNumbered(std::uint32_t message) const;
    int Count(std::uint32_t message) const;
    void ClearMessages() { messages_.clear(); }
    bool WaitForMessages(int count, int timeoutMs);
    bool WaitForMessage(std::uint32_t message, int timeoutMs);
    qint64 ElapsedMs() const { return clock_.elapsed(); }

    // Requests to a window (the client's) by its caption, on one kept connection per window.
    bool WindowExists(const QString &caption);
    bool PostToWindow(const QString &caption, std::uint32_t message, std::uint32_t wParam = 0,
                      std::uint32_t lParam = 0);
    // Waits with the message loop running, so a window of this very process can answer.
    std::optional<std::uint32_t> SendToWindow(const QString &caption, std::uint32_t message,
                                              std::uint32_t wParam = 0, std::uint32_t lParam = 0,
                                              int timeoutMs = 2000);

    // Starts the client with the command line as its one argument; extra variables are added
    // to this process's environment.
    bool StartClient(const QString &program, const QString &commandLine,
                     const std::vector<std::pair<QString, QString>> &extraEnv = {},
                     int timeoutMs = 5000);
    // Starts the client with these arguments, as a lobby that splits its line would.
    bool StartClientWithArguments(const QString &program, const QStringList &arguments,
                                  const std::vector<std::pair<QString, QString>> &extraEnv = {},
                                  int timeoutMs = 5000);
    QProcess *Client() { return client_.get(); }
    bool WaitForClientExit(int timeoutMs);
    QByteArray ClientOutput();
    void KillClient();

    void SetLog(std::function<void(const QString &)> log) { log_ = std::move(log); }

private:
    void Accept();
    void Serve(QLocalSocket *conn);
    QLocalSocket *Connection(const QString &caption);
    // The socket's path as a socket address takes it.
    QString Address(const QString &path);
    void Log(const QString &line);

    QString folder_;
    int folderFd_ = -1; // opened for the first path that needs it
    QString caption_;
    QLocalServer *server_ = nullptr;
    QElapsedTimer clock_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> answers_;
    bool answerSends_ = true;
    int accepted_ = 0;
    std::vector<LobbyMessage> messages_;
    std::map<QString, QLocalSocket *> out_;
    std::unique_ptr<QProcess> client_;
    QByteArray clientOutput_;
    std::function<void(const QString &)> log_;
};

} // namespace peers
