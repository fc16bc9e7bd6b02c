// The player card: shown when the mouse rests on an avatar with a player, hidden by a move over
// the bars or the table surface.
#include "table/main_form.h"

#include "state/player_info.h"
#include "table/scale.h"

#include <cmath>

namespace {

// A number as plain decimal text, never in exponent form: "1234567", "12.5".
QString PlainDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

void MainForm::Tou_MouseMove(int Index, int /*button*/, int /*shift*/, int /*x*/, int /*y*/)
{
    if (Index < 0 || Index >= int(g_PlayerInfo.size()))
        return;
    if (const InformationForm *shown = Information.IfLoaded(); shown && shown->isVisible())
        return;
    const PlayerInfo &player = g_PlayerInfo[std::size_t(Index)];
    if (player.Nickname.isEmpty())
        return;
    InformationForm *card = Information.Load();
    const int left = x() + Pic1->x();
    const int top = y() + Pic1->y();
    if (Index == 0) {
        const int cardTop = g_sngScaleX < 1.0f ? int(height() * 0.3) : int(top + height() * 0.42);
        card->move(left, cardTop);
    } else {
        const int third = int(std::lround(double(Index - 1) * width())) / 3;
        card->move(left + third, int(top + height() * 0.11));
    }
    const std::array<QString, InformationForm::kRows> values = {
        player.Nickname,
        player.Sex != 0 ? QStringLiteral("男") : QStringLiteral("女"),
        player.Place,
        PlainDecimal(player.Points),
        PlainDecimal(player.Credit),
        QString::number(player.Logins),
        QString::number(player.DropOuts),
        QString::number(player.Wins),
        QString::number(player.Losses),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        card->Inf[i]->setText(values[i]);
        card->Inf[i]->adjustSize();
    }
    card->show();
}

void MainForm::imgDinglan_MouseMove()
{
    if (QWidget *card = Information.IfLoaded())
        card->hide();
}
