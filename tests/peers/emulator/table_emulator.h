#pragma once
// The table server emulator on 127.0.0.1: takes one client at a time, answers its login (18)
// and reconnection (28, checked against the tag and thread number it was given), runs the
// table of TableGame with the computer seats acting at a human pace, holds back what the
// table says while the link is down and sends it after the reconnection, and can be told to
// misbehave. A block from the client that breaks the table's rules is logged and ends the run
// with an error.
#include "table_game.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace peers {

class TableEmulator final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        TableGame::Options game;
        int hands = 0;          // end the run after this many hands (0: never)
        int delayMs = 700;      // a computer seat's time to act
        int turnSeconds = 20;   // byte 11 of the login reply
        bool autoStart = false; // deal the first hand without waiting for the client's ready
        QString dropAt;         // a TableGame moment ("deal", "claim", "play:7", "result")
        int dropHand = 1;       // ... of this hand
        int departAfter = 0;    // a computer seat leaves after this hand
        int shortageAfter = 0;  // the client's seat is short of coins after this hand
        int noticeAfter = 0;    // a notice after this hand
        bool malformed = false; // malformed blocks after the first deal
        // At the first deal the seat after the client's says stock phrase phraseNumber (0:
        // none) of list phraseList; phraseText is that phrase as the seat's own client has it.
        int phraseList = 0;
        int phraseNumber = 0;
        QString phraseText;
        // Every block to the client carries a tag of its own (a count), and a reconnection must
        // carry the tag of the last block written before the link went down, or of one before
        // blocks written so shortly before it that the client may not have taken them.
        bool stepTags = false;
        int untakenRoomMs = 5000; // (the notice's wait alone holds the client 2 s)
        // A newcomer takes a seat this long after its player left (0: the seat stays empty).
        int newcomerMs = 4000;
        // At a spectated table (game.spectated) a 16 of the watcher this soon after the deal
        // went out may be a ready pressed before the client took the deal.
        int watcherReadyRoomMs = 3000;
    };

    explicit TableEmulator(const Options &options, QObject *parent = nullptr);
    ~TableEmulator() override;

    bool Listen(quint16 port = 0);
    quint16 Port() const;

    TableGame &Game() { return game_; }
    const std::vector<HandSummary> &Hands() const { return hands_; }
    const QStringList &Errors() const { return errors_; }
    int Connections() const { return connections_; }
    int Reconnections() const { return reconnections_; }
    // Milliseconds from each block that gives the client its turn (a claim turn, a play turn,
    // the new-game screen) to the client's answer.
    const std::vector<qint64> &AnswerTimes() const { return answerTimes_; }
    bool Done() const { return done_; }
    int ExitCode() const { return errors_.isEmpty() ? 0 : 1; }

    // Lines for a log; never a block's content (the login block holds the credential).
    void SetLog(std::function<void(const QString &)> log) { log_ = std::move(log); }

    // --- Control of a driver that makes faults happen at moments of its own ---
    // Every connection as it is accepted, and every block from the client as it arrives
    // (before it is handled, late or not), with the number of its connection.
    std::function<void(int connection)> onAccepted;
    std::function<void(int connection, const QByteArray &block)> onReceived;
    // Every block as it is written to the client (with its tag).
    std::function<void(const QByteArray &block)> onWritten;
    // The table's moments (TableGame::onMoment), also those of a fresh table.
    std::function<void(const QString &name)> onMoment;
    // The link drops now (gracefully: what was written reaches the client); the client is to
    // reconnect, and what the table says meanwhile waits for it.
    void DropNow();
    // Unreachable: the port stops listening (connects are refused) and the link drops; back,
    // it listens again on the same port.
    bool SetUnreachable(bool on);
    bool Unreachable() const { return unreachable_; }
    // Silent: blocks are taken but neither handled nor answered, and the computer seats wait;
    // back, the blocks taken meanwhile are handled in order and what the table said is sent.
    void SetSilent(bool on);
    // Each block of the client is handled this many milliseconds after it arrived.
    void SetLateMs(int ms) { lateMs_ = ms; }
    bool LinkUp() const { return linkUp_; }
    // The next login is refused with this result (0 or 3: verification failed, 2: the game
    // failed to start), the next reconnection refused: the client ends.
    void RefuseNextLogin(int result) { refuseLogin_ = result; }
    void RefuseNextReconnection() { refuseReconnection_ = true; }
    // Handles a block as if the client had sent it now (a check of the driver's checks).
    void Inject(const QByteArray &block) { Handle(block); }
    int CurrentConnection() const { return connections_; }
    // Every login (18) after the first opens a fresh table and seats the client afresh: with
    // these options when given (the lobby sent the client to a table again after it left),
    // else with the last ones and another seed. The table played so far ends there. With
    // reconnectKeeps, a reconnect block instead resumes the table played so far (the lobby
    // asked a seated client to connect again: a server reseats its identity where it sat).
    void NewTableAtNextLogin(const TableGame::Options &game, bool reconnectKeeps = false);
    // What the table's account was when the block with a tag was written (stepTags): the
    // client's hand (sorted) and, for a result, the hand's multiplier and bombs (sorted).
    struct Written
    {
        int instruction = 0;
        std::vector<CardValue> hand;
        int multiplier = 1;
        std::vector<int> bombs;
        qint64 at = 0;            // when it was written, on the emulator's clock
        std::uint32_t thread = 0; // the thread number the client knows once it took it
        bool freshTable = true;   // no deal or next game since the table was fresh
    };
    const Written *WrittenWithTag(int tag) const;
    // The tag of the last block written to the client (stepTags).
    int LastTagWritten() const { return lastTag_; }

signals:
    void Finished(int exitCode);
    void HandEnded(int number);

private:
    void Accept();
    void Read();
    void Handle(const QByteArray &block);
    void Write(const QByteArray &block);
    void Flush();
    void Pace();
    void OnMoment(const QString &name);
    void OnHandEnd(const HandSummary &summary);
    void Drop();
    void UpdateDealing();
    void Error(const QString &why);
    void Finish();
    void Log(const QString &line);
    void HandleQueued();
    QByteArray Stamped(QByteArray block);

    Options options_;
    TableGame game_;
    QTcpServer *server_ = nullptr;
    QTcpSocket *socket_ = nullptr;
    QTimer *pace_ = nullptr;
    QByteArray inbox_;
    std::vector<QByteArray> held_; // said while the link was down
    bool linkUp_ = false;
    bool seated_ = false;
    bool dropped_ = false;
    bool readySeen_ = false;
    bool halted_ = false;
    bool done_ = false;
    int connections_ = 0;
    int reconnections_ = 0;
    std::vector<HandSummary> hands_;
    QStringList errors_;
    QElapsedTimer clock_;
    qint64 askedAt_ = -1;
    std::vector<qint64> answerTimes_;
    std::function<void(const QString &)> log_;
    quint16 port_ = 0;
    bool unreachable_ = false;
    bool silent_ = false;
    int lateMs_ = 0;
    struct Queued
    {
        int connection = 0;
        QByteArray block;
    };
    std::vector<Queued> queued_; // taken while silent or late, not handled yet
    int nextTag_ = 0;
    std::map<int, Written> written_;
    bool freshTable_ = false;
    bool reconnectKeeps_ = false;
    TableGame::Options freshOptions_;
    void WireGame();
    void FreshTable();
    int lastTag_ = -1;
    std::uint32_t threadWritten_ = 0; // the thread number of the last deal or next game written,
                                      // on any connection
    bool freshThread_ = true;         // none since the table was fresh
    qint64 downAt_ = 0;               // when the link last went down
    qint64 dealWrittenAt_ = -1;       // the hand's deal written to the client; -1 while it waits
    int dealConnection_ = 0;          // the connection it was written to
    void LinkDown();
    bool SocketOpen() const;
    bool TagTaken(int tag) const;
    int refuseLogin_ = -1;
    bool refuseReconnection_ = false;
};

} // namespace peers
