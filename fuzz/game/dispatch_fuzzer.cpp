// Feeds arbitrary server blocks, in any order, to the dispatcher of a real, laid-out table
// window on the offscreen platform, mixed with scheduler ticks and the clicks a player can make
// (only on controls that are shown and enabled). Out-of-bounds reads and writes are the
// sanitisers' to catch; this target also aborts when the client queues a play (7) or a claim
// answer (2) that the blocks it was given do not allow: the play turn is opened by a play report
// naming the local seat as next (unless the trick is over) and the claim turn by a claim turn
// naming it; each allows one answer. A play report or claim turn for another seat, the deal of a
// new hand, a result and a departure close them, as does the claim result the claim turn.
//
// Input, read from the front, one byte a number (a number in a range is the byte modulo the
// range's size; bytes past the end read as 0): a sequence of steps, each an opcode and its
// operands (see RunStep). A block step is: instruction index (kInstructions), seat index
// (kSeatBits), a count of runs, and per run a two-byte offset (low byte first, modulo 272), a
// length (1 + byte modulo 32) and that many bytes, written into an all-zero block.
//
// The waits with the message loop running do not take real time: the millisecond clock is driven
// and jumps far ahead at every reading, so every wait ends at its first check; the deal's flying
// card timer is stepped on each reading instead, as its 20 ms timer would be during the wait. A
// step may arm what overtakes a waiting handler (the lobby's close request, a dropped link, a
// block arriving into the receive ring); it is delivered at a later reading of the clock.
#include "connection_test_support.h"

#include "game/connection/dispatcher.h"
#include "game/game_operations.h"
#include "game/handlers/seat_panels.h"
#include "game/input/table_window_events.h"
#include "game/lobby_link.h"
#include "platform/clock.h"
#include "platform/end_program.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/sound_device.h"
#include "platform/waits.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "rules/bit_index.h"
#include "rules/cards.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/dialogs/select_form.h"
#include "table/display/local_card_pictures.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table_server.h"
#include "wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLatin1String>
#include <QListWidget>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

void TimerBong_Timer(); // the scheduler's tick (game/connection/scheduler.cpp)

// Caches of system libraries kept for the process (as for the tests).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libQt6Multimedia\n";
}

namespace {

// The input, read from the front.
class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Peek() const { return at_ < size_ ? data_[at_] : 0; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int InRange(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    int Offset()
    {
        const int lo = Byte();
        return (lo | Byte() << 8) % kBlockSize;
    }
    template<typename T, std::size_t N> T Pick(const T (&values)[N]) { return values[Byte() % N]; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr std::uint8_t kLocalSeat = 2;

QString LobbyCaption()
{
    return QStringLiteral("测试大厅");
}
constexpr int kMaxSteps = 400;
constexpr int kMaxTicks = 64;        // per tick step
constexpr int kMaxTicksTotal = 4000; // per input, far below the silence watchdog's 500 s

// The instructions the client knows, and two it does not.
constexpr std::uint8_t kInstructions[] = {InstrDeal,
                                          InstrBidTurn,
                                          InstrVexar,
                                          InstrPlayReport,
                                          InstrSeatResult,
                                          InstrTableState,
                                          InstrLoginReply,
                                          InstrChat,
                                          InstrPlayerInfo,
                                          InstrPlayerLeft,
                                          InstrNotice,
                                          InstrPlayerReady,
                                          InstrReconnectReply,
                                          5,
                                          30};
constexpr std::uint8_t kSeatBits[] = {1, 2, 4, 8, 16, 0, 3, 0x12};

struct Fixture
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<LobbyProcess> lobby;
    std::unique_ptr<peers::TableServer> server;
    std::unique_ptr<MainForm> form;
    std::uint32_t now = 0;
    bool stepping = false;
    // What happens during a wait: armed by a step, delivered at a later reading of the clock
    // inside a handler, as the nested message loop would deliver it.
    enum class Interrupt { None, CloseRequest, LinkDropped, BlockArrives };
    Interrupt interrupt = Interrupt::None;
    int readingsBefore = 0;
    InstructionBlock arriving;
    bool inClientCode = false;
};
Fixture *g_fx = nullptr;

// Every reading of the clock is far later than the one before, so a wait ends at its first
// check; the flying card moves one step per reading while its timer runs.
void DeliverInterrupt();

std::uint32_t DrivenClock()
{
    g_fx->now += 1u << 20;
    if (!g_fx->stepping && g_fx->inClientCode && g_fx->form) {
        g_fx->stepping = true;
        if (g_fx->form->trmMovePai->isActive())
            g_fx->form->trmMovePai_Timer();
        if (g_fx->interrupt != Fixture::Interrupt::None && g_fx->readingsBefore-- <= 0)
            DeliverInterrupt();
        g_fx->stepping = false;
    }
    return g_fx->now;
}

bool Connected()
{
    return g_fx->form->Winsock1->State() == platform::sckConnected;
}

void Connect()
{
    platform::Socket &sock = *g_fx->form->Winsock1;
    if (sock.State() != platform::sckClosed)
        sock.Close();
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(g_fx->server->Port());
    sock.Connect();
    peers::WaitUntil([] { return Connected(); }, 5000);
}

void DeliverInterrupt()
{
    const Fixture::Interrupt what = g_fx->interrupt;
    g_fx->interrupt = Fixture::Interrupt::None;
    switch (what) {
    case Fixture::Interrupt::CloseRequest:
        TableWndProc(kLobbyCloseRequest, 0, 0);
        break;
    case Fixture::Interrupt::LinkDropped: {
        g_fx->server->DropLink();
        QElapsedTimer t;
        t.start();
        while (g_fx->form && Connected() && t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        break;
    }
    case Fixture::Interrupt::BlockArrives:
        ReceiveArrival(Bytes(g_fx->arriving));
        break;
    case Fixture::Interrupt::None:
        break;
    }
}

void MakeWindow()
{
    auto form = std::make_unique<MainForm>();
    g_MainForm = form.get();
    form->SizeForScreen({1024, 768});
    InitPictureIds();
    LayoutPlayerPanels();
    form->show();
    LayoutPlayArea();
    ConnectTableWindow(*form);
    // The fuzzer drives the tick; the keep-alive would only add blocks to skip.
    QObject::disconnect(form->TimerBong, nullptr, nullptr, nullptr);
    QObject::disconnect(form->TimerKeepAlive, nullptr, nullptr, nullptr);
    g_fx->form = std::move(form);
}

// The state a logged-in player waiting at the table has, before each input.
void ResetGame()
{
    ResetConnectionGlobals();
    g_sLobbyCaption = LobbyCaption();
    g_bLoggedIn = true;
    g_ServerAddr = {QStringLiteral("127.0.0.1"), g_fx->server->Port()};
    g_fx->interrupt = Fixture::Interrupt::None;
    g_Seats[0].SeatBit = kLocalSeat;
    // No departure report can name a player with this name: their names are one byte a
    // character after the first, and a departure of the local player ends the program.
    g_Seats[0].Name = QStringLiteral("测试者");
    g_bSystemSound = false;
    g_bFunctionSound = false;
    g_nMultiple = 1;
    g_bLastTrickOK = true;
    g_bAlarmGif = false;
    g_bMoveLeft = g_bMoveRight = g_bMoveUp = g_bMoveDown = false;
    g_nVexarPos = 0;
    g_nWildRank = 0;
    g_bWildActive = false;
    g_TrickNow = {};
    g_TrickPrev = {};
    g_NextPic = {};
    g_nSpeakSeat = 0;
    g_Bombs = {};
    g_nPlaySource = 0;
    g_nBidTurns = 0;
    g_vLastType = PlayNone;
    g_nLastCount = 0;
    g_LastCards = {};
    g_nPlayInfoCount = 0;
    g_nHintCount = 0;
    g_nHintNext = 0;
    g_bHintDone = false;

    MainForm &form = *g_fx->form;
    g_MainForm = &form;
    UnloadSelectDialog();
    if (form.frmReconnect.IsLoaded())
        form.frmReconnect.Unload();
    form.setEnabled(true);
    if (!form.isVisible() || form.isMinimized())
        form.showNormal();
    form.trmMovePai->stop();
    ResetTable();
    // The message lists, the chat history and the score lists only grow during a run; the
    // stock phrases stay as read.
    for (QListWidget *list : form.findChildren<QListWidget *>())
        if (!list->objectName().startsWith(QLatin1String("huifu.")))
            list->clear();
    for (ImageControl *b : form.Operation)
        b->hide();
    for (ImageControl *b : form.btnJiaofen)
        b->hide();
    if (!Connected())
        Connect();
}

// --- The turn the blocks gave, and the check of what the client queued ---

struct Turns
{
    bool play = false;
    bool played = false;
    bool claim = false;
    bool claimed = false;
};

bool NamesLocalSeat(std::uint8_t seatByte)
{
    return BitToIndex(seatByte & 15) == BitToIndex(g_Seats[0].SeatBit);
}

void Observe(Turns &t, const InstructionBlock &b)
{
    switch (b.Instruction()) {
    case InstrPlayReport:
        t.play = NamesLocalSeat(b[11]) && b[13] != 10;
        t.played = false;
        t.claim = false;
        break;
    case InstrBidTurn:
        t.claim = NamesLocalSeat(b[kSeatByte]);
        t.claimed = false;
        t.play = false;
        break;
    case InstrDeal:
        // A deal for another seat is ignored, and one of another count deals nothing.
        if (b[kSeatByte] == g_Seats[0].SeatBit && b[8] == 12)
            t.play = t.claim = false;
        break;
    case InstrVexar:
        t.claim = false;
        break;
    case InstrSeatResult:
    case InstrPlayerLeft:
        t.play = t.claim = false;
        break;
    default:
        break;
    }
}

int g_step = 0;
// Set when the client leaves a block unread whole.
bool g_blockIgnored = false;
// DISPATCH_FUZZER_VERBOSE=1 prints every block dispatched and queued, to read a reproducer.
bool g_verbose = false;

void Print(const char *what, const InstructionBlock &b)
{
    if (!g_verbose)
        return;
    std::fprintf(stderr, "step %3d %s %2d seat %3d:", g_step, what, b.Instruction(), b[kSeatByte]);
    int last = kBlockSize - 1;
    while (last > kSeatByte && b[last] == 0)
        --last;
    for (int i = 7; i <= last; ++i)
        std::fprintf(stderr, " %d=%d", i, b[i]);
    std::fprintf(stderr, "\n");
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "dispatch fuzzer: step %d: %s\n", g_step, what);
    std::abort();
}

void CheckQueued(Turns &t)
{
    for (const InstructionBlock &b : TakeQueuedBlocks()) {
        Print("queued", b);
        if (b.Instruction() == InstrPlay) {
            if (!t.play)
                Fail("a play or pass queued out of the local player's turn");
            if (t.played)
                Fail("a second play or pass queued in one turn");
            t.played = true;
        } else if (b.Instruction() == InstrBid) {
            if (!t.claim)
                Fail("a claim answer queued out of the local player's claim turn");
            if (t.claimed)
                Fail("a second claim answer queued in one claim turn");
            t.claimed = true;
        }
    }
}

// --- Steps ---

InstructionBlock ReadBlock(Input &in)
{
    InstructionBlock b;
    b[kInstrByte] = in.Pick(kInstructions);
    b[kSeatByte] = in.Pick(kSeatBits);
    const int runs = in.InRange(0, 12);
    for (int r = 0; r < runs && !in.Empty(); ++r) {
        int at = in.Offset();
        const int n = in.InRange(1, 32);
        for (int i = 0; i < n && at < kBlockSize; ++i, ++at)
            b[at] = in.Byte();
    }
    // A refused login or reconnection ends the program (as it should); the fuzzer stays.
    if (b.Instruction() == InstrLoginReply || b.Instruction() == InstrReconnectReply)
        b[15] = 1;
    // So does a table state report of departures that names the local seat as gone (the
    // highest seat missing from the mask of byte 6): the local seat stays in the mask.
    if (b.Instruction() == InstrTableState && b[15] == 1) {
        const int present = b[kSeatByte] & 15;
        if (present != 15 && BitToIndex(15 - present) == BitToIndex(g_Seats[0].SeatBit))
            b[kSeatByte] = std::uint8_t(b[kSeatByte] | g_Seats[0].SeatBit);
    }
    return b;
}

ImageControl *ShownAndEnabled(ImageControl *c)
{
    return c && c->isVisible() && c->isEnabled() ? c : nullptr;
}

void RaiseOrLower(int slot)
{
    if (slot >= g_Seats[0].CardCount)
        return;
    ImageControl *p = LocalCardPicture(g_Seats[0].Cards[std::size_t(slot)].PicIndex);
    if (!p || !p->isVisible())
        return;
    const int top = p->y() < g_nHandTop ? g_nHandTop : g_nHandTop - p->height() / 5;
    p->move(p->x(), top);
}

struct InClientCode
{
    InClientCode() { g_fx->inClientCode = true; }
    ~InClientCode() { g_fx->inClientCode = false; }
};

void RunStep(Input &in, Turns &t, int &ticks)
{
    MainForm &form = *g_fx->form;
    InClientCode scope;
    const int op = in.InRange(0, 8);
    if (g_verbose && op > 1)
        std::fprintf(stderr, "step %3d op %d (next byte %d)\n", g_step, op, in.Peek());
    switch (op) {
    case 0:
    case 1: { // a block (the most common step)
        InstructionBlock b = ReadBlock(in);
        // The turns as the block gives them, read before it changes the seats; a block the
        // client leaves unread changes no turn.
        Turns next = t;
        Observe(next, b);
        Print("block ", b);
        g_blockIgnored = false;
        g_MsgIn = b;
        HandleInstruction(g_MsgIn);
        if (!g_blockIgnored)
            t = next;
        break;
    }
    case 2: { // scheduler ticks, checked one by one
        const int n = in.InRange(1, kMaxTicks);
        for (int i = 0; i < n && ticks < kMaxTicksTotal; ++i, ++ticks) {
            // A block that arrived during a wait is dispatched by a tick's receive slot.
            const InstructionBlock before = g_MsgIn;
            g_blockIgnored = false;
            TimerBong_Timer();
            if (g_MsgIn != before && !g_blockIgnored) {
                Observe(t, g_MsgIn);
                Print("ring  ", g_MsgIn);
            }
            CheckQueued(t);
        }
        break;
    }
    case 3: { // a play button: play, hint, pass, sort, last trick, reset selection
        const int i = in.InRange(0, 5);
        if (ShownAndEnabled(form.Operation[std::size_t(i)]) && form.isEnabled())
            form.Operation_Click(i);
        break;
    }
    case 4: { // a claim button
        const int i = in.InRange(0, 1);
        if (ShownAndEnabled(form.btnJiaofen[std::size_t(i)]) && form.isEnabled())
            form.btnJiaofen_Click(i);
        break;
    }
    case 5: // a card of the hand raised or lowered
        RaiseOrLower(in.InRange(0, 16));
        break;
    case 6: { // the reading chooser: a row, the next page or cancel
        const int i = in.InRange(0, SelectForm::kRows + 1);
        if (!form.frmSelect.IsLoaded() || !form.frmSelect->isVisible())
            break;
        SelectForm &chooser = *form.frmSelect;
        if (i < SelectForm::kRows) {
            if (ShownAndEnabled(chooser.lbSelect[std::size_t(i)]))
                chooser.lbSelect_Click(i);
        } else if (i == SelectForm::kRows) {
            if (ShownAndEnabled(chooser.lbNext))
                chooser.lbNext_Click();
        } else {
            chooser.lbCancel_Click();
        }
        break;
    }
    case 7: // the window's own events (its one-shot and animation timers)
        QCoreApplication::processEvents();
        break;
    default: { // something that happens during the next wait
        const int kind = in.InRange(0, 2);
        g_fx->readingsBefore = in.InRange(0, 15);
        if (kind == 2)
            g_fx->arriving = ReadBlock(in);
        g_fx->interrupt = kind == 0   ? Fixture::Interrupt::CloseRequest
                          : kind == 1 ? Fixture::Interrupt::LinkDropped
                                      : Fixture::Interrupt::BlockArrives;
        break;
    }
    }
    CheckQueued(t);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt keeps caches that grow with what the window has shown, so nearly every input ends with
    // more allocations than frees, and libFuzzer's leak check after such an input (a scan of
    // the whole heap) would take most of the run. Leaks are still reported when the run ends.
    static std::vector<char *> args(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    if (std::none_of(args.begin(), args.end(),
                     [](const char *a) { return std::strncmp(a, "-detect_leaks=", 14) == 0; })) {
        args.push_back(noLeakCheck);
        args.push_back(nullptr);
        *argc = int(args.size()) - 1;
        *argv = args.data();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_verbose = qEnvironmentVariableIntValue("DISPATCH_FUZZER_VERBOSE") != 0;
    EnsureTestEnvironment();
    qunsetenv("MORVASK_TRACE"); // no trace file growing through a long run
    // Lives until the process ends: Qt's own statics are gone by the time static destructors
    // would tear the window down.
    static Fixture &fx = *new Fixture;
    g_fx = &fx;
    fx.app = std::make_unique<QApplication>(*argc, *argv);
    platform::SetMessageBoxHookForTesting([](const QString &, const QString &) {});
    // The fuzzer keeps clear of the blocks that rightly end the program; any other end would
    // stop the run quietly, so it counts as a failure with its input kept.
    g_OnIgnoredBlock = [](const InstructionBlock &) { g_blockIgnored = true; };
    SetEndProgramHookForTesting([](const char *reason) {
        std::fprintf(stderr, "dispatch fuzzer: step %d: the program ends: %s\n", g_step, reason);
        std::abort();
    });
    SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
    fx.lobby = std::make_unique<LobbyProcess>();
    if (!fx.lobby->Start(LobbyCaption()))
        Fail("the test lobby did not start");
    fx.server = std::make_unique<peers::TableServer>();
    if (!fx.server->Listen())
        Fail("the table server does not listen");
    MakeWindow();
    platform::SetTickSourceForTesting(DrivenClock);
    SkipSleepsForTesting(true);
    ResetGame();
    if (!Connected())
        Fail("the table socket does not connect");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int runs = 0;
    if (++runs % 2000 == 0) {
        g_fx->lobby->Clear(); // the lobby's lines of posts made so far
        g_fx->server->ClearReceived();
    }
    ResetGame();
    Input in(data, size);
    Turns turns;
    int ticks = 0;
    for (g_step = 0; g_step < kMaxSteps && !in.Empty(); ++g_step) {
        if (!g_MainForm)
            Fail("the table window went");
        RunStep(in, turns, ticks);
    }
    // The window's pending events, and the lobby's output: a lobby whose output pipe is full
    // stops reading the posts to it, and the next post would wait for it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
