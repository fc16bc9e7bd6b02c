// Helper of the tests that need a process of their own (an environment read at start-up):
//   msgbox  shows two message boxes (run with MORVASK_TRACE set)
//   kinds   writes one line of every trace kind (run with MORVASK_TRACE set)
//   screen  prints the primary screen's width and height
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/trace_events.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Morvask"));
    const char *what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "msgbox") == 0) {
        platform::ShowMessageBox(QStringLiteral("本游戏需从游戏大厅中启动！"),
                                 QStringLiteral("警告"));
        platform::ShowMessageBox(QStringLiteral("请求代理失败！"));
        return 0;
    }
    if (std::strcmp(what, "kinds") == 0) {
        using namespace platform;
        TraceSysMsg(0, QStringLiteral("正在连接服务器..."));
        TraceNotice(QStringLiteral("网络已断开"));
        TraceWindow(WindowShowState::Normal);
        TraceWindow(WindowShowState::Minimized);
        TraceWindow(WindowShowState::Hidden);
        TraceLobby(LobbyDirection::Out, 0x303);
        TraceLobby(LobbyDirection::In, 0x112, 0xF120, 7);
        TraceSoundInit();
        TraceSoundWave(QStringLiteral("music/majiang.wav"), true);
        TraceSoundWave(QStringLiteral("music/tishi.wav"), false);
        TraceSoundStop();
        TraceSoundVolume(3000);
        TraceSoundEffect(QStringLiteral("orvel/zhadan.wav"), 3);
        TracePicture(QStringLiteral("AnNiu(2)"), 46);
        TraceEnd(QStringLiteral("lobby window gone"));
        return 0;
    }
    if (std::strcmp(what, "screen") == 0) {
        const platform::ScreenSize size = platform::PrimaryScreenSize();
        std::printf("%d %d\n", size.width, size.height);
        return 0;
    }
    return 2;
}
