#include "crossings_driver.h"
#include "test_lobby.h"
#include "x11_session.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace crossings {

// --- Input ---

std::optional<QPoint> CrossingsRun::Table()
{
    if (!x11_)
        return std::nullopt;
    const qulonglong w = x11_->Window(kTableCaption);
    if (!w)
        return std::nullopt;
    return x11_->Origin(w);
}

void CrossingsRun::ClickTable(QPoint at, int button, const QString &what)
{
    const auto origin = Table();
    if (!origin) {
        Step(QStringLiteral("(%1: the table is not on show)").arg(what));
        return;
    }
    Step(QStringLiteral("%1 click: %2")
             .arg(button == 3 ? QStringLiteral("right") : QStringLiteral("left"), what));
    x11_->Click(*origin + at, button);
}

void CrossingsRun::ClickDialog()
{
    if (!x11_ || !lobby_->Client())
        return;
    // Any window of the client but the table: the exit dialog, the notice, the chooser, ...
    const auto found =
        x11_->RunList({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(lobby_->Client()->processId())});
    if (!found || found->isEmpty()) {
        Step(QStringLiteral("(no dialog on show)"));
        return;
    }
    const qulonglong table = x11_->Window(kTableCaption);
    std::vector<qulonglong> dialogs;
    for (const QString &w : found->split(QLatin1Char('\n')))
        if (w.toULongLong() && w.toULongLong() != table)
            dialogs.push_back(w.toULongLong());
    if (dialogs.empty()) {
        Step(QStringLiteral("(no dialog on show)"));
        return;
    }
    const qulonglong w = dialogs[std::size_t(Pick(int(dialogs.size())))];
    const auto name = x11_->RunList({QStringLiteral("getwindowname"), QString::number(w)});
    const auto geometry = x11_->RunList(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(w)});
    int width = 0, height = 0;
    for (const QString &l : geometry.value_or(QString()).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("WIDTH=")))
            width = l.mid(6).toInt();
        else if (l.startsWith(QLatin1String("HEIGHT=")))
            height = l.mid(7).toInt();
    }
    if (width < 4 || height < 4)
        return;
    const QString title = name.value_or(QString());
    // The exit dialog's leave button half the time; anywhere in the window otherwise (its
    // other buttons, the notice's OK and Cancel, the chooser's readings).
    const QPoint at = title.startsWith(QStringLiteral("退出")) && Chance(50)
                          ? app_test::kLeaveButton
                          : QPoint(Between(2, width - 2), Between(2, height - 2));
    Step(QStringLiteral("click in dialog \"%1\" at %2,%3").arg(title).arg(at.x()).arg(at.y()));
    lastCause_ = QStringLiteral("a click in \"%1\"").arg(title.section(QStringLiteral(" —"), 0, 0));
    x11_->Click(x11_->Origin(w) + at, 1);
}

void CrossingsRun::Key(const char *key)
{
    if (!x11_)
        return;
    if (!Table()) {
        Step(QStringLiteral("(key %1: the table is not on show)").arg(QLatin1String(key)));
        return;
    }
    Step(QStringLiteral("key %1").arg(QLatin1String(key)));
    lastCause_ = QStringLiteral("key ") + QLatin1String(key);
    x11_->Key(key);
}

} // namespace crossings
