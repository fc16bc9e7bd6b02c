/*
 * Test helpers for the table's connection code. They convert instruction blocks to and from bytes
 * and make one temporary folder per test process, named through environment variables, for the
 * trace file and the window message link. They read back trace lines written after a chosen point
 * and run the lobby peer program as a child process whose standard output is parsed into message
 * lines. They also reset every connection global and provide the TableTest fixture.
 * EnsureTestEnvironment runs before anything reads those variables, and SetUp resets state, starts
 * the shared lobby once, builds the form and only then marks the trace.
 */
#include "connection_test_support.h"

#include "blocks.h"
#include "game/connection/handler_guard.h"
#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/connection/table_link.h"
#include "game/input/table_window_events.h"
#include "game/input/window_signal_connections.h"
#include "game/input/window_signal_connections_input.h"
#include "game/lobby_link.h"
#include "game/score/game_result.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "platform/windows_path.h"
#include "protocol/login_block.h"
#include "protocol/protocol_hooks.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "table/window/window_procedure.h"
#include "table_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstddef>

#include <sys/prctl.h>

#ifndef MORVASK_PEER_LOBBY
#error "MORVASK_PEER_LOBBY names the lobby program"
#endif

// Only the instruction byte and the two reconnect tag bytes are set; every other byte keeps the
// default of a new InstructionBlock.
InstructionBlock TaggedBlock(std::uint8_t instr, std::uint8_t tag0, std::uint8_t tag1)
{
    InstructionBlock b;
    b[kInstrByte] = instr;
    b[kReconnectTagByte] = tag0;
    b[kReconnectTagByte + 1] = tag1;
    return b;
}

QByteArray Bytes(const InstructionBlock &b)
{
    // Exactly kBlockSize bytes are copied, so the result always has the wire length of one block.
    return QByteArray(reinterpret_cast<const char *>(b.data()), kBlockSize);
}

InstructionBlock FromBytes(const QByteArray &bytes)
{
    InstructionBlock b;
    // Longer input is cut at kBlockSize bytes, and shorter input fills only its own length,
    // leaving the rest of the block at its defaults.
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), kBlockSize), b.Bytes.begin());
    return b;
}

void EnsureTestEnvironment()
{
    // Non-null only once this process has made its own folder, so later calls return at once.
    static QTemporaryDir *dir = nullptr;
    // A death test's child inherits both variables from its parent and so shares the parent's
    // trace file and link folder instead of making new ones.
    if (dir || (qEnvironmentVariableIsSet("MORVASK_TRACE") &&
                qEnvironmentVariableIsSet("MORVASK_RUNTIME_DIR")))
        return;
    // A function-local static, so the folder lives until the process exits and is removed then.
    static QTemporaryDir folder;
    dir = &folder;
    qputenv("MORVASK_TRACE", folder.filePath(QStringLiteral("trace.txt")).toUtf8());
    const QString link = folder.filePath(QStringLiteral("link"));
    QDir().mkpath(link);
    // The link folder is restricted to its owner before its path is published.
    QFile::setPermissions(link,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("MORVASK_RUNTIME_DIR", link.toUtf8());
}

// --- TraceLog ---

namespace {

QString TracePath()
{
    return qEnvironmentVariable("MORVASK_TRACE");
}

} // namespace

TraceLog::TraceLog()
{
    EnsureTestEnvironment();
    // The file's size at construction becomes the read offset; a file that does not exist yet
    // gives 0, so everything later written is seen.
    start_ = QFileInfo(TracePath()).size();
}

QByteArray TraceLog::Raw() const
{
    QFile f(TracePath());
    // A missing or unreadable trace yields an empty result, so Events returns nothing and Contains
    // returns false.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Skips whatever earlier tests or the fixture's set-up wrote before this log was made.
    f.seek(start_);
    return f.readAll();
}

std::vector<TraceEvent> TraceLog::Events(const QString &kind) const
{
    std::vector<TraceEvent> out;
    // Splitting leaves an empty last element after the final newline; the field count check below
    // drops it.
    for (const QByteArray &line : Raw().split('\n')) {
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        fields.removeFirst(); // the time
        // An empty kind keeps every event.
        if (kind.isEmpty() || fields[0] == kind)
            out.push_back(fields);
    }
    return out;
}

std::vector<TraceEvent> TraceLog::Events(const QString &kind, const QString &first) const
{
    std::vector<TraceEvent> out;
    for (const TraceEvent &e : Events(kind))
        if (e.size() > 1 && e[1] == first)
            out.push_back(e);
    return out;
}

bool TraceLog::Contains(const QString &needle) const
{
    // The search runs over the raw text, tabs included, so a needle such as "\tlobby\tout\t…" can
    // pin field boundaries.
    return QString::fromUtf8(Raw()).contains(needle);
}

// --- LobbyProcess ---

LobbyProcess::~LobbyProcess()
{
    // The lobby is asked to quit, or killed, when the object goes away.
    Stop();
}

bool LobbyProcess::Start(const QString &caption)
{
    EnsureTestEnvironment();
    // Any earlier lobby is stopped first, so Start also restarts.
    Stop();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QStringLiteral(MORVASK_PEER_LOBBY));
    process_->setArguments({QStringLiteral("--caption"), caption, QStringLiteral("--runtime-dir"),
                            qEnvironmentVariable("MORVASK_RUNTIME_DIR")});
    // The lobby's error output goes straight to the test's, while its standard output is kept for
    // Read.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The lobby goes with the test process, however that ends.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Output is parsed whenever the event loop runs, so lines arrive even while a test only waits
    // on other things.
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { Read(); });
    caption_ = caption;
    process_->start();
    if (!process_->waitForStarted(5000))
        return false;
    // Polls for up to five seconds until the "listening" line was read or the process stopped
    // running.
    peers::WaitUntil(
        [&] {
            Read();
            return process_->state() != QProcess::Running ||
                   process_->property("listening").toBool();
        },
        5000);
    // False when the lobby exited or stayed silent within the wait.
    return process_->property("listening").toBool();
}

void LobbyProcess::Read()
{
    if (!process_)
        return;
    // Bytes are kept in pending_ until a newline ends them, so a line split across reads is parsed
    // whole.
    pending_ += process_->readAllStandardOutput();
    qsizetype nl;
    while ((nl = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(nl));
        pending_.remove(0, nl + 1);
        if (line == QLatin1String("listening")) {
            // The flag is kept as a dynamic property on the QProcess and so goes with the process
            // when Stop resets it.
            process_->setProperty("listening", true);
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        // Only lines of five tab fields whose third field starts with 0x count; e.g.
        // "t\tsend\t0x112\t61472\tx" gives send true, message 0x112, wParam 61472, and fields 0
        // and 4 are not read.
        if (f.size() != 5 || !f[2].startsWith(QLatin1String("0x")))
            continue;
        LobbyLine l;
        l.send = f[1] == QLatin1String("send");
        l.message = f[2].mid(2).toUInt(nullptr, 16);
        l.wParam = f[3].toUInt();
        lines_.push_back(l);
    }
}

void LobbyProcess::Stop()
{
    if (!process_)
        return;
    // The output signal is cut before shutdown so the Read lambda cannot run on a process being
    // destroyed.
    process_->disconnect();
    // The lobby is first asked to quit on its standard input and is killed only if it has not
    // ended within three seconds.
    process_->write("quit\n");
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
    process_.reset();
    // Lines and partial output of the old process are dropped so a restarted lobby starts counting
    // from nothing.
    lines_.clear();
    pending_.clear();
}

std::vector<LobbyLine> LobbyProcess::Messages()
{
    // Returns a copy, so the caller's vector does not change on later reads.
    Read();
    return lines_;
}

bool LobbyProcess::Sync()
{
    // A marker post goes behind whatever is still on its way.
    static std::uint32_t marker = 0;
    // The counter is static, so each call across all instances waits for its own number and never
    // mistakes an older marker for its own.
    ++marker;
    const auto isMarker = [](const LobbyLine &l) { return l.message == kMarkerMessage; };
    bool arrived = false;
    // Without a process, or when the post fails, no wait is made and Sync returns false.
    if (process_ && platform::PostWindowMessage(caption_, kMarkerMessage, marker)) {
        arrived = peers::WaitUntil(
            [&] {
                Read();
                return std::any_of(lines_.begin(), lines_.end(), [](const LobbyLine &l) {
                    return l.message == kMarkerMessage && l.wParam == marker;
                });
            },
            10000);
    }
    // Markers are removed whether or not this one arrived, so Count and Messages never see them.
    Read();
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), isMarker), lines_.end());
    return arrived;
}

void LobbyProcess::Clear()
{
    // Syncing first means posts still in flight are read now and thrown away, not counted by the
    // next test.
    Sync();
    lines_.clear();
}

int LobbyProcess::Count(std::uint32_t message, bool send)
{
    // Counts every matching line since the last Clear, so a count is a running total, not the
    // number of new lines.
    Read();
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const LobbyLine &l) {
        return l.message == message && l.send == send;
    }));
}

bool LobbyProcess::WaitFor(std::uint32_t message, int count, bool send, int timeoutMs)
{
    // Polls Count until it reaches the total or timeoutMs passes; count is compared with all
    // matching lines kept, not only new ones.
    return peers::WaitUntil([&] { return Count(message, send) >= count; }, timeoutMs);
}

// --- TableTest ---

void ResetConnectionGlobals()
{
    // Most globals return to zero, false or empty; the ones set below to other values are their
    // start values.
    ResetSocketBuffers();
    g_TimerOn.fill(false);
    g_TimerTicks.fill(0);
    g_ProtocolHooks = {};
    g_sChatText.clear();
    g_vProxyWrite = 0;
    g_nProxyRead = 0;
    g_MsgIn = {};
    g_LoginBlock = {};

    g_bLoginPending = false;
    g_bLoggedIn = false;
    g_bCanReconnect = false;
    g_bReconnected = false;
    // Game mode, a 20-second turn, a direct proxy type and the first-start flag are the non-zero
    // start values.
    g_bGameMode = true;
    g_bSpectator = false;
    g_ReconnectTag = {};
    g_nThreadNo = 0;
    g_bInGame = false;
    g_bNewGamePending = false;
    g_bTableReset = false;
    g_bHoldLeave = false;
    g_bOtherLeft = false;
    g_bMustAct = false;
    g_bMyTurn = false;
    g_bCanPlay = false;
    g_bMustLead = false;
    g_bBidding = false;
    g_nBidTick = 0;
    g_bHidden = false;
    g_bHiddenAuto = false;
    g_bHideMode = false;
    g_bSeatChange = false;
    g_bShuffleArmed = false;
    g_bShuffleShown = false;
    g_nCountdown = 0;
    g_nTurnSeconds = 20;
    g_nTimeouts = 0;
    g_nMaxTimeouts = 0;
    g_nPlayerCount = 0;
    g_nInfoCount = 0;
    g_juNum = 0;
    ResultCount = 0;
    g_SessionTotal = {};
    g_sResultNote.clear();
    isWealthMutiple = 0;
    g_WealthMultiple = {};
    g_PlayerInfo = {};
    g_SeatProfile = {};
    // Every seat record is replaced by a default one, names and cards included.
    for (SeatRecord &s : g_Seats)
        s = SeatRecord{};

    g_nSilenceTicks = 0;
    g_nBlinkCount = 0;
    g_nProxyStep = 0;
    g_bProxyStart = false;
    g_nReconnectTries = 0;
    g_nReconnectSecs = 0;
    g_sPageName.clear();
    g_sAdPage.clear();
    g_hLobby = false;

    g_ServerAddr = {};
    g_ProxyAddr = {};
    g_ProxyLogin = {};
    g_nProxyType = kProxyTypeDirect;
    g_sLobbyCaption.clear();
    g_ButtonDown = {};
    g_bFirstStart = true;
    // The previous window procedure and the table-cleared hook are cleared, so a hook set by one
    // test never runs in the next.
    g_lpPrevWndProc = nullptr;
    g_OnTableCleared = nullptr;
}

LobbyProcess &TableTest::Lobby()
{
    // One lobby process for the whole test binary, shared by every test and stopped by its
    // destructor at exit.
    static LobbyProcess lobby;
    return lobby;
}

QString TableTest::LobbyCaption()
{
    // The same caption starts the lobby and becomes g_sLobbyCaption, so the table's posts find
    // that lobby.
    return QStringLiteral("测试大厅");
}

void TableTest::SetUp()
{
    EnsureTestEnvironment();
    ResetConnectionGlobals();
    InitPictureIds();
    // A death test's child talks to the lobby of the parent.
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    static bool started = false;
    // started stays false after a failed start, so the next test tries again.
    if (!deathTestChild && !started)
        started = Lobby().Start(LobbyCaption());
    // Each test begins with no lobby lines left from the previous one.
    Lobby().Clear();
    g_sLobbyCaption = LobbyCaption();

    form_ = std::make_unique<MainForm>();
    // g_MainForm points at the form the fixture owns; it is valid only until TearDown resets
    // form_.
    g_MainForm = form_.get();
    ConnectTableWindow(*form_);
    // The tests drive the tick and the keep-alive themselves.
    QObject::disconnect(form_->TimerBong, nullptr, nullptr, nullptr);
    QObject::disconnect(form_->TimerKeepAlive, nullptr, nullptr, nullptr);
    // The trace is marked after set-up, so the form's creation leaves no events in the test's
    // view.
    trace_ = TraceLog();
}

void TableTest::ShowLaidOutTable(platform::ScreenSize screen)
{
    MainForm &form = Form();
    // Follows the start-up's order: signals, sounds, size for the screen, panels, show, play area,
    // then the table reset.
    ConnectWindowSignals(form);
    ConnectInputWindowSignals(form);
    SetSoundPaths();
    form.SizeForScreen(screen);
    LayoutPlayerPanels();
    form.show();
    form.setWindowState(Qt::WindowNoState);
    LayoutPlayArea();
    ResetTable();
    // System sounds are turned off after the reset so the layout and later steps stay silent.
    g_bSystemSound = false;
}

void TableTest::TearDown()
{
    // The form goes first, then the globals that pointed at it and the test hooks.
    form_.reset();
    ResetConnectionGlobals();
    platform::SetMessageBoxHookForTesting(nullptr);
    platform::SetProgramFolderForTesting({});
    // Runs pending events once so deferred deletions of unloaded dialogs happen inside this test.
    peers::RunEventsFor(0); // deferred deletes of unloaded dialogs
}

MainForm &TableTest::Form()
{
    return *form_;
}

void TableTest::Tick(int n)
{
    // The tick timer is disconnected in SetUp, so this is the only way the scheduler runs in a
    // test.
    for (int i = 0; i < n; ++i)
        TimerBong_Timer();
}

bool TableTest::ConnectTo(peers::TableServer &server)
{
    platform::Socket &sock = *form_->Winsock1;
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(server.Port());
    sock.Connect();
    // The wait needs the server's accepted count to rise above this value, so a connection left
    // from earlier does not count.
    const int before = server.ConnectionsAccepted();
    const bool connected = peers::WaitUntil(
        [&] {
            return sock.State() == platform::sckConnected && server.ConnectionsAccepted() > before;
        },
        5000);
    if (connected)
        NoteLoginSent(sock);
    return connected;
}

std::vector<InstructionBlock> ReceivedBlocks(const peers::TableServer &server, int instruction)
{
    std::vector<InstructionBlock> out;
    for (const peers::ReceivedBlock &b : server.ReceivedWith(instruction))
        out.push_back(FromBytes(b.bytes));
    return out;
}

std::vector<InstructionBlock> QueuedBlocks()
{
    std::vector<InstructionBlock> out;
    // Walks from the read index while at least one whole block is held; a trailing partial block
    // is not returned, and the indices are not moved.
    for (std::int32_t r = g_nSendRead; RingBytesHeld(r, g_nSendWrite) >= kBlockSize;
         r = (r + kBlockSize) % kRingSize) {
        InstructionBlock b;
        // Bytes wrap with the ring: a block starting 10 bytes before the ring's end takes those
        // 10, then the rest from index 0.
        for (int i = 0; i < kBlockSize; ++i)
            b[i] = g_SendRing[std::size_t((r + i) % kRingSize)];
        out.push_back(b);
    }
    return out;
}

std::vector<InstructionBlock> TakeQueuedBlocks()
{
    std::vector<InstructionBlock> out = QueuedBlocks();
    // Moving the read index to the write index drops everything held, a partial trailing block
    // included.
    g_nSendRead = g_nSendWrite;
    return out;
}
