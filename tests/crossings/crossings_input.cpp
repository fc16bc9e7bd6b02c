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
    const qulonglong w = x11_->Window(tableCaption_);
    if (!w)
        return std::nullopt;
    return x11_->Origin(w);
}

QPoint CrossingsRun::At(QPoint design) const
{
    // The small screen scales the whole table by 0.78125; a larger one frames it: a title
    // band of 20 pixels above, borders of 8 at the sides.
    if (screen_.startsWith(QLatin1String("800x")))
        return QPoint(int(design.x() * 0.78125), int(design.y() * 0.78125));
    if (screen_.startsWith(QLatin1String("1280x")))
        return design + QPoint(8, 20);
    return design;
}

void CrossingsRun::ChatStep()
{
    if (spectator_) {
        SpectatorChatStep();
        return;
    }
    const auto origin = Table();
    if (!origin)
        return;
    if (Chance(60)) {
        // A typed line with Enter, now and then a second at once: the second comes inside the
        // chat's 800 ms rate limit.
        ClickTable(kChatBox, 1, QStringLiteral("the chat box"));
        const int lines = Chance(40) ? 2 : 1;
        for (int i = 0; i < lines; ++i) {
            const QString text = QStringLiteral("hello %1").arg(Pick(1000));
            Step(QStringLiteral("types \"%1\" and Enter").arg(text));
            x11_->RunList(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
            x11_->Key("Return");
        }
        return;
    }
    PhraseStep();
}

void CrossingsRun::PhraseStep()
{
    // A stock phrase: a tab opens the phrase window, a double click sends a phrase.
    ClickTable(Chance(50) ? kPhraseTab1 : kPhraseTab2, 1, QStringLiteral("a stock-phrase tab"));
    Wait(400);
    const auto found = x11_->RunList({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("huifu|常用语")});
    const qulonglong w = found ? found->section(QLatin1Char('\n'), 0, 0).toULongLong() : 0;
    if (!w) {
        Step(QStringLiteral("(no phrase window on show)"));
        return;
    }
    const QPoint at = x11_->Origin(w) + QPoint(Between(20, 120), Between(10, 120));
    Step(QStringLiteral("double click in the phrase window"));
    x11_->MoveTo(at);
    x11_->RunList({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                   QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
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
    x11_->Click(*origin + At(at), button);
    lastClickAt_ = clock_.elapsed();
    if (at == app_test::kStartButton && button == 1)
        startPressAt_ = clock_.elapsed();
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
    const qulonglong table = x11_->Window(tableCaption_);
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
    // The exit confirmation's leave and a notice's OK send the leave block; the first ends the
    // game for the client before it waits.
    dialogClickAt_ = clock_.elapsed();
    inHand_ = false;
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
