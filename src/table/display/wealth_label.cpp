/*
 * Shows the player's wealth number in lbwealth beside Imgwealth. The font size and position depend
 * on two things: whether scale X is at least 1, and whether the number has three or more digits.
 */
#include "table/display/wealth_label.h"

#include "table/controls/scale.h"
#include "table/main_form.h"

#include <QFont>
#include <QString>

namespace {

constexpr float kTopShift = 100;

bool LargeLayout()
{
    return g_sngScaleX >= 1.0f;
}

} // namespace

double WealthLabelFontSize(std::int32_t number)
{
    const bool wide = number >= 100;
    if (LargeLayout())
        return wide ? 12 : 16;
    return wide ? 11 : 15;
}

void ShowWealthLabel(MainForm &form, std::int32_t number)
{
    form.lbwealth->setText(QString::number(number));
    QFont font = form.lbwealth->font();
    font.setPointSizeF(WealthLabelFontSize(number));
    form.lbwealth->setFont(font);
    form.Imgwealth->show();
    form.lbwealth->show();
}

void HideWealthLabel(MainForm &form)
{
    form.Imgwealth->hide();
    form.lbwealth->hide();
}

void PlaceWealthLabel(MainForm &form, std::int32_t number)
{
    const float sx = g_sngScaleX;
    const float sy = g_sngScaleY;
    const bool wide = number >= 100;
    float left = 0;
    float top = 0;
    if (LargeLayout()) {
        // For example, at scale 1 a number of 100 goes to (52, 522) and 99 goes to (56, 518).
        // Below scale 1, left gains a further 10 or 8 pixels.
        left = wide ? 56 * sx - 4 * sx : 56 * sx;
        top = wide ? (619 - kTopShift) * sy + 3 * sy : (618 - kTopShift) * sy;
    } else {
        left = wide ? 56 * sx - 4 * sx + 10 : 56 * sx + 8;
        top = wide ? (616 - kTopShift) * sy + 3 * sy : (620 - kTopShift) * sy;
    }
    form.lbwealth->move(qRound(left), qRound(top));
}
