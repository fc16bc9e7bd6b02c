#pragma once
// The operator's game information page: "/gameinfo/kelto/index.php" on the host that the
// setting g_sGameInfoHost (state/link_settings.h) or the environment variable
// MORVASK_GAMEINFO_HOST names. It opens in the user's default browser, never through a shell.
#include <QString>
#include <QUrl>

#include <optional>

// The page's address on host: "host", "host:port", "http://host[:port]" or
// "https://host[:port]"; anything else (another scheme, a path, a query, a user name, blanks)
// gives nothing.
std::optional<QUrl> GameInfoPageUrl(const QString &host);

// The host setting in force: the environment's when it is set and not empty, else the built-in.
QString GameInfoHost();

// Opens the page in the default browser; a setting that gives no address is traced, and nothing
// opens.
void OpenGameInfoPage();
