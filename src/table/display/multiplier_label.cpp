#include "table/display/multiplier_label.h"

#include "table/controls/digit_fit.h"
#include "table/main_form.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QRect>

#include <algorithm>

namespace {

// Places on the 80 x 40 badge: the label's place and design size, the inset's right edge, the
// badge's inner area.
constexpr int kLabelLeft = 45;
constexpr int kLabelTop = 5;
constexpr int kDesignWidth = 13;
constexpr int kDesignHeight = 24;
constexpr int kInsetRight = 75;
constexpr QRect kInner(4, 5, 72, 30);
constexpr double kDesignPoints = 18;
// Below this the digits are too small to read; a longer number takes the whole badge.
constexpr double kInsetFloorPoints = 8.5;
constexpr double kInnerFloorPoints = 6;
const QColor kInsetColour(0x2a, 0x0d, 0x09);

} // namespace

void ShowMultiplier(MainForm &form, const QString &text)
{
    QLabel *label = form.lblBeishu;
    const QPoint badge = form.imgBeishu->pos();
    const int insetWidth = kInsetRight - kLabelLeft;
    QFont font = FittingFont(label->font(), kDesignPoints, text, insetWidth, kInsetFloorPoints);
    const bool onInset = TextWidth(font, text) <= insetWidth;
    if (onInset) {
        // The design's width while the digits' ink fits it, as wide as the ink beyond.
        const int ink = QFontMetrics(font).tightBoundingRect(text).right() + 1;
        label->setGeometry(badge.x() + kLabelLeft, badge.y() + kLabelTop,
                           std::max(kDesignWidth, ink), kDesignHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        font = FittingFont(label->font(), kDesignPoints, text, kInner.width(), kInnerFloorPoints);
        label->setGeometry(kInner.translated(badge));
        label->setAlignment(Qt::AlignCenter);
    }
    // Over the caption the number needs a ground of its own.
    label->setAutoFillBackground(!onInset);
    if (!onInset) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, kInsetColour);
        label->setPalette(palette);
    }
    label->setFont(font);
    label->setText(text);
}
