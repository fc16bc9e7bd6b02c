/*
 * Builds the game information page's address from a host setting and opens it in the default
 * browser. GameInfoHost prefers the environment's value to g_sGameInfoHost. GameInfoPageUrl checks
 * that value and builds a new URL from only its scheme, host and port, plus the fixed path.
 * OpenGameInfoPage traces either the refusal or the address before handing the address to
 * QDesktopServices.
 */
#include "game/input/game_info_page.h"

#include "platform/trace.h"
#include "state/link_settings.h"

#include <QDesktopServices>
#include <QLatin1String>

namespace {

const QString kGameInfoPath = QStringLiteral("/gameinfo/kelto/index.php");

} // namespace

std::optional<QUrl> GameInfoPageUrl(const QString &host)
{
    QString text = host.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://")))
        text = QStringLiteral("http://") + text;
    const QUrl base(text, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return std::nullopt;
    const QString scheme = base.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (!base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment() ||
        !(base.path().isEmpty() || base.path() == QLatin1String("/")))
        return std::nullopt;
    QUrl page;
    page.setScheme(scheme);
    page.setHost(base.host());
    // port() is -1 when none was given, and that leaves the page without a port.
    page.setPort(base.port());
    page.setPath(kGameInfoPath);
    return page;
}

QString GameInfoHost()
{
    const QString fromEnvironment = qEnvironmentVariable("MORVASK_GAMEINFO_HOST");
    return fromEnvironment.trimmed().isEmpty() ? g_sGameInfoHost : fromEnvironment;
}

void OpenGameInfoPage()
{
    const std::optional<QUrl> page = GameInfoPageUrl(GameInfoHost());
    if (!page) {
        platform::Trace("input", {QStringLiteral("gameinfo"), QStringLiteral("refused")});
        return;
    }
    platform::Trace("input", {QStringLiteral("gameinfo"), page->toString()});
    QDesktopServices::openUrl(*page);
}
