#pragma once
// Reconnection after a lost link. The link watch loads the hidden worker frmReconnect
// (table/dialogs/reconnect_form.h), whose handlers are defined with this code: after a start delay
// of one short tick it makes an attempt every 3 seconds, at most 21, each sending the login block
// rewritten as the reconnect block; the 22nd tick gives up, clears the table, restores the
// lobby and shows the notice.
#include "protocol/instruction_block.h"

#include <QString>

inline constexpr int kReconnectMaxTries = 21;
inline const QString kReconnectingLine = QStringLiteral("正在重新连接服务器...");
inline const QString kReconnectGiveUpNotice = QStringLiteral("网络已断开,请退出大厅重新登陆游戏");

// One attempt: rewrites block as the reconnect block and connects again by the connection
// mode. In direct mode the whole blocks already received stay for the dispatcher and a
// partial block of the broken link is dropped, so the new stream starts on a block boundary;
// the login slot sends the block once connected. Through the proxy the handshake sends it.
void ReconnectServer(InstructionBlock &block);

// Every way out ends a reconnection under way: no attempt follows, none connects later and no
// give-up notice comes; the lost link is only watched until the next login. A worker that has
// given up stays loaded with its timers stopped, so that a later loss in this run starts none.
void EndReconnectionOnLeave();
