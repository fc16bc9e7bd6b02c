// The client's own status texts that several black-box tests wait for.
#pragma once

#include <QString>

namespace app_test {

inline const QString kConnectingText = QStringLiteral("正在连接服务器...");
inline const QString kLoggedInText = QStringLiteral("连接服务器成功！");
inline const QString kReconnectingText = QStringLiteral("正在重新连接服务器...");
inline const QString kReconnectedText = QStringLiteral("正在重连服务器，请等待...！");
inline const QString kContinueText = QStringLiteral("请点击【继续】按钮继续游戏！");

} // namespace app_test
