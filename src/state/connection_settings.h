#pragma once
// Where the table connects, as the lobby's command line gives it (game/start/command_line.h): the
// table server, the connection mode, the SOCKS5 proxy and its account, and the two window
// captions. Set once at start-up, before the connection starts, and never changed afterwards.
// The proxy password is a secret: it goes only into the proxy's authentication request and is
// never logged, traced, shown or written anywhere.
#include <QString>

#include <cstdint>

struct HostPort
{
    QString Host; // dotted IPv4 text (a host name only in direct mode)
    int Port = 0; // 1..65535 once the command line is accepted
};

struct ProxyAccount
{
    QString User;     // single-byte characters only, at most 255
    QString Password; // single-byte characters only, at most 255
    std::uint8_t UserLen = 0;
    std::uint8_t PassLen = 0;
};

inline constexpr int kProxyTypeDirect = 0;
inline constexpr int kProxyTypeSocks5 = 5;

// The table server: field 3 and 4.
inline HostPort g_ServerAddr;
// The SOCKS5 proxy and its account: fields 7 to 10.
inline HostPort g_ProxyAddr;
inline ProxyAccount g_ProxyLogin;
// Field 6: 0 direct, 5 through the SOCKS5 proxy; any other value makes no connection.
inline int g_nProxyType = kProxyTypeDirect;
// Field 11 read as a number equals 1: the table window takes field 13 as its caption.
inline bool g_bOwnCaption = false;
// The caption the lobby's window is found by: field 12 under the own-caption switch, else the
// built-in kBuiltInLobbyCaption.
inline QString g_sLobbyCaption;
// Field 13: the table window's caption under the own-caption switch.
inline QString g_sCaption;

inline const QString kBuiltInLobbyCaption = QStringLiteral("Quon山庄");
