#pragma once
// The texts of the server's replies to the login and the reconnection, and the notice.
#include "protocol/instruction_block.h"

#include <QString>

inline const QString kLoginAcceptedLine = QStringLiteral("连接服务器成功！");
inline const QString kWelcomePrefix = QStringLiteral("欢迎进入");
inline const QString kStartFailedLine =
    QStringLiteral("启动游戏失败，请重新在大厅就座后进入游戏！");
inline const QString kVerifyFailedLine = QStringLiteral("验证错误，请重新在大厅就座后进入游戏！");
inline const QString kReconnectAcceptedLine = QStringLiteral("正在重连服务器，请等待...！");
inline const QString kReconnectRefusedText = QStringLiteral("重连服务器失败，退出后请重新入座！");

inline constexpr int kPageNameFirst = 16;
inline constexpr int kPageNameLast = 115;
inline constexpr int kNoticeFirst = 16;
inline constexpr int kNoticeLastStart = 215; // the last byte a character may start at

// The notice text of instruction 22: GBK from byte 16; a character may start at any byte up to
// 215, and a lead byte at 215 takes byte 216 as its second byte.
QString NoticeText(const InstructionBlock &msg);
