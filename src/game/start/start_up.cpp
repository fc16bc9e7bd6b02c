// The program's start: MainForm's load handler and the sizing of the window for the screen.
#include "table/main_form.h"

#include "game/connection/proxy_handshake.h"
#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/connection/silence_bound.h"
#include "game/input/table_window_events.h"
#include "game/input/window_signal_connections.h"
#include "game/input/window_signal_connections_chrome.h"
#include "game/input/window_signal_connections_input.h"
#include "game/lobby_link.h"
#include "game/start/command_line.h"
#include "game/start/install_hooks.h"
#include "platform/end_program.h"
#include "platform/message_box.h"
#include "platform/program_arguments.h"
#include "platform/runtime_dir.h"
#include "platform/screen.h"
#include "platform/single_instance.h"
#include "platform/window_link.h"
#include "platform/window_listener.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/controls/scale.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "table/window/window_procedure.h"
#include "table/window/window_size.h"

#include <QFont>
#include <QLatin1Char>
#include <QLatin1String>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

const QString kWarningTitle = QStringLiteral("警告");
constexpr std::int32_t kMusicVolume = 3000;

QString RuntimeFolderRefusal(const QString &folder)
{
    return QStringLiteral(
               "无法使用运行文件夹 %1（它必须是本用户自己的文件夹，且只有本用户可以访问），"
               "程序无法启动！")
        .arg(folder);
}

QString LinkRefusal(const QString &folder)
{
    return QStringLiteral("无法在运行文件夹 %1 中建立与游戏大厅的连接，程序无法继续！").arg(folder);
}

[[noreturn]] void EndOnBadCommandLine(const QString &why)
{
    EndProgramOnFailure(EndStatus::BadCommandLine, "bad command line",
                        QStringLiteral("the command line cannot be used: ") + why);
}

// Why the lock could not be taken, for the administrator.
QString LockProblem()
{
    QString problem;
    const QString folder = platform::RuntimeDir(&problem);
    if (folder.isEmpty())
        return QStringLiteral("cannot use the runtime folder %1: %2")
            .arg(platform::RuntimeDirPath(), problem);
    return QStringLiteral("cannot make the lock file %1/%2")
        .arg(folder, QLatin1String(platform::SingleInstanceLock::kFileName));
}

} // namespace

void MainForm::Form_Load()
{
    QPointer<MainForm> self(this);
    InstallProtocolHooks();
    WireProtocolTimers();
    ConnectTableWindow(*this);
    ConnectWindowSignals(*this);
    ConnectChromeWindowSignals(*this);
    ConnectInputWindowSignals(*this);

    // 1. One copy only. The lobby caption is still empty, so the restore does nothing.
    const platform::LockState lock = platform::AcquireProgramLock();
    if (lock == platform::LockState::OtherCopy) {
        platform::ShowMessageBox(QStringLiteral("Morvask已经运行！"), kWarningTitle);
        RestoreLobbyWindow();
        EndProgramOnFailure(EndStatus::Failure, "already running",
                            QStringLiteral("another copy is already running for this user (it "
                                           "holds the lock file %1/%2)")
                                .arg(platform::RuntimeDirPath(),
                                     QLatin1String(platform::SingleInstanceLock::kFileName)));
    }
    // Without the folder there is no lock and no way to the lobby.
    if (lock == platform::LockState::Unusable) {
        platform::ShowMessageBox(RuntimeFolderRefusal(platform::RuntimeDirPath()), kWarningTitle);
        EndProgramOnFailure(EndStatus::Failure, "no runtime folder", LockProblem());
    }

    // 2-4.
    g_bHoldLeave = false;
    g_bSeatChange = false;
    WebBrowser2->hide();
    ResetSocketBuffers();
    g_bHidden = false;
    g_nTurnSeconds = 20;
    g_bHiddenAuto = false;
    m_bCaptionRest = true;

    // 5-8.
    SizeForScreen(platform::PrimaryScreenSize());

    // 9.
    g_vAdError = false;
    for (const int slot : {0, 1, 2, 3, 5, 6, 7})
        g_TimerOn[std::size_t(slot)] = false;
    g_TimerTicks[kSlotLinkWatch] = 0;

    // 10.
    g_bChatAllowed = true;
    g_bMyTurn = false;
    g_bLoginPending = false;
    g_bHideMode = false;
    g_bMusicOn = true;
    g_bSystemSound = true;
    g_bFunctionSound = true;
    g_bBlueTable = false;
    g_bFirstStart = true;
    m_bPrefixCut = false;

    // 11. Sound.
    if (g_bMusicOn)
        SetSoundPaths();
    if (g_bFunctionSound) {
        InitSound(this);
        StopWave();
        PlayWave(g_SoundFile[1], true);
        SetWaveVolume(kMusicVolume);
    }

    // 12-13.
    g_nSilenceTicks = 0;
    ReadSilenceBound();
    g_bTableReset = false;
    g_nBlinkCount = 0;
    g_nPlayerCount = 0;
    InitPictureIds();
    LayoutPlayerPanels();

    // 14. The seat-change display.
    g_juNum = 0;
    g_bCanReconnect = false;
    TimerShuffle->stop();
    LblShuffle->hide();
    ImgShuffle->hide();
    g_bShuffleArmed = false;
    g_bShuffleShown = false;
    for (std::size_t i = 0; i < g_ShuffleText.size(); ++i)
        g_ShuffleText[i] = QStringLiteral("正在随机换座中..") + QString(int(i), QLatin1Char('.'));

    // 15. The lobby's command line; nothing of it is sent before it has been checked.
    QString commandLine = ProgramCommandLine();
    platform::WipeProgramArguments();
    CommandLine line = ParseCommandLine(commandLine);
    WipeText(commandLine);
    if (line.empty) {
        platform::ShowMessageBox(QStringLiteral("本游戏需从游戏大厅中启动！"), kWarningTitle);
        EndProgramOnFailure(EndStatus::BadCommandLine, "no command line",
                            QStringLiteral("no command line: the lobby starts the client with "
                                           "the player's line as its one argument"));
    }
    if (const std::optional<CommandLineProblem> problem = CheckCommandLine(line)) {
        line.Wipe();
        platform::ShowMessageBox(problem->message, kWarningTitle);
        EndOnBadCommandLine(problem->why);
    }
    QString credential = line.Field(2);
    ApplyCommandLine(line);
    ShowTableText(line.Field(5));
    line.Wipe();

    // 16-17.
    ClearSysMsg(0);
    AddSysMsg(0, QStringLiteral("正在连接服务器..."));
    TimerBong->stop();
    g_bGameMode = true;

    // 18. The checks above leave nothing the block could refuse.
    const LoginBlockResult built = BuildLoginBlock(g_Seats[0].Name, credential);
    WipeText(credential);
    if (built != LoginBlockResult::Built) {
        platform::ShowMessageBox(QStringLiteral("登录信息错误，无法登录！"), kWarningTitle);
        EndOnBadCommandLine(QStringLiteral("the account name or the credential does not fit "
                                           "the login block"));
    }

    // The window listens under the caption it is about to take before anything connects:
    // without its socket it is out of the lobby's reach (the lobby could neither ask it to
    // leave nor to connect again), and no server may see a client that cannot go on. Until
    // the window is subclassed (step 24) the lobby's messages go to its own procedure.
    listener_->SetHandler([this](const platform::WindowMessage &m) { return DefaultWndProc(m); });
    const QString caption = g_bOwnCaption ? g_sCaption : windowTitle();
    if (!listener_->Listen(caption)) {
        const QString folder = platform::RuntimeDirPath();
        const QString why = QStringLiteral("cannot listen under the caption \"%1\" in the "
                                           "runtime folder %2: %3")
                                .arg(caption, folder, listener_->ErrorString());
        platform::ShowMessageBox(LinkRefusal(folder), kWarningTitle);
        if (FindLobbyWindow())
            RestoreLobbyWindow();
        EndProgramOnFailure(EndStatus::Failure, "cannot listen", why);
    }

    // 19. Connect by mode; any other mode leaves the table at "connecting".
    if (g_nProxyType == kProxyTypeDirect) {
        Winsock1->SetRemoteHost(g_ServerAddr.Host);
        Winsock1->SetRemotePort(g_ServerAddr.Port);
        Winsock1->Connect();
        TimerBong->start();
        g_TimerOn[kSlotLogin] = true;
        g_TimerTicks[kSlotLogin] = 0;
    } else if (g_nProxyType == kProxyTypeSocks5) {
        g_TimerOn[kSlotLogin] = false;
        ConnectViaProxy(*Winsock1);
        WaitForProxyConnection(); // with the message loop running; no tick runs yet
        if (!self)
            return;
    }

    // 20. Showing runs Form_Resize, which minimises the lobby window.
    show();
    if (!self)
        return;

    // 21. The lobby caption was fixed with the command line, so that this first minimise
    // already finds the lobby every later lookup finds.
    if (g_bOwnCaption) {
        setWindowTitle(g_sCaption);
        g_nTurnSeconds = 1;
    }

    // 22-23.
    LayoutPlayArea();
    g_Seats[0].SeatBit = 0;
    g_bReconnected = false;
    if (g_bSpectator)
        g_juNum = 0;

    // 24. Subclass the window: the lobby's messages reach TableWndProc, which passes the rest
    // on to the window's own procedure.
    g_lpPrevWndProc = [this](const platform::WindowMessage &m) { return DefaultWndProc(m); };
    listener_->SetHandler([](const platform::WindowMessage &m) { return TableWndProc(m); });
}
