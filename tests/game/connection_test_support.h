#pragma once
// Shared by the tests of the connection: a real table window on the offscreen platform with a
// clean protocol state, the event trace read back per test, a lobby in a process of its own
// (it answers the restore and minimise sends) and helpers for real loopback links.
#include "platform/screen.h"
#include "protocol/instruction_block.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

class MainForm;
namespace peers {
class TableServer;
}

inline void PrintTo(const InstructionBlock &b, std::ostream *os)
{
    *os << "block(instr " << int(b[3]) << ", seat " << int(b[6]) << ", tag " << int(b[260]) << '/'
        << int(b[261]) << ')';
}

// A block with an instruction number and a reconnect tag, so that its dispatch shows in
// g_ReconnectTag.
InstructionBlock TaggedBlock(std::uint8_t instr, std::uint8_t tag0, std::uint8_t tag1 = 0);
QByteArray Bytes(const InstructionBlock &b);
InstructionBlock FromBytes(const QByteArray &bytes);

// The folder of the window message link and the trace file: one of each for the whole test
// process (a death test's child finds them in its environment).
void EnsureTestEnvironment();

// Lines of the trace file as fields (kind first, the time dropped).
using TraceEvent = QStringList;
class TraceLog
{
public:
    TraceLog(); // marks the current end of the file
    std::vector<TraceEvent> Events(const QString &kind = {}) const;
    // The events of a kind with their first field, e.g. ("lobby", "out").
    std::vector<TraceEvent> Events(const QString &kind, const QString &first) const;
    bool Contains(const QString &needle) const;
    QByteArray Raw() const;

private:
    qint64 start_ = 0;
};

// The lobby program (tests/peers) under a caption, read line by line from its output.
struct LobbyLine
{
    bool send = false;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
};
class LobbyProcess
{
public:
    LobbyProcess() = default;
    ~LobbyProcess();
    bool Start(const QString &caption);
    void Stop();
    std::vector<LobbyLine> Messages();
    // Waits until every post made so far has reached the lobby and been read.
    bool Sync();
    void Clear();
    int Count(std::uint32_t message, bool send = false);
    bool WaitFor(std::uint32_t message, int count = 1, bool send = false, int timeoutMs = 3000);

private:
    static constexpr std::uint32_t kMarkerMessage = 0x7E57;
    void Read();
    QString caption_;
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;
    std::vector<LobbyLine> lines_;
};

// A clean protocol state, a real MainForm as g_MainForm whose timers are not wired (tests drive
// the tick), the lobby caption of the shared lobby process, and the picture tables filled.
class TableTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static LobbyProcess &Lobby();
    static QString LobbyCaption();
    MainForm &Form();

    // Runs n scheduler ticks.
    void Tick(int n = 1);
    // Lays the window out for `screen` as the start-up does and shows it, with the window's and
    // the table input's signals connected and the system sounds off.
    void ShowLaidOutTable(platform::ScreenSize screen);
    // Connects the table socket to a server and waits until it is connected; the link then
    // stands as one that has carried the login (queued blocks go out on it).
    bool ConnectTo(peers::TableServer &server);

    TraceLog trace_;

private:
    std::unique_ptr<MainForm> form_;
};

// Resets every global the connection reads or writes to its start value.
void ResetConnectionGlobals();

// The blocks a server received from the client, as blocks.
std::vector<InstructionBlock> ReceivedBlocks(const peers::TableServer &server, int instruction);

// The blocks waiting in the send ring, oldest first; TakeQueuedBlocks also empties the ring.
std::vector<InstructionBlock> QueuedBlocks();
std::vector<InstructionBlock> TakeQueuedBlocks();
