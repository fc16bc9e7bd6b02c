#include "table/layout/layout_play_area.h"

#include "state/data.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/multiplier_label.h"
#include "table/layout/layout_units.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QTime>

#include <cstdlib>

using namespace layout;

namespace {

constexpr int kDeckPicture = 275;
constexpr int kClaimPicture = 212;
constexpr int kGiveUpPicture = 214;
// Right margin of the column of small buttons beside the location strip.
constexpr int kColumnMargin = 10;

// A message line is one row of its list, 13 pixels high (about 12 on the small table): its font
// is made as much smaller than the design's as keeps the font's whole height, the underscore's
// and the descenders' place below the baseline included, inside the row.
void FitLineFont(QListWidget *lines)
{
    QFont font = lines->font();
    while (font.pointSizeF() > 1 && QFontMetrics(font).height() > lines->height())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    lines->setFont(font);
}

} // namespace

void LayoutPlayArea()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    MainForm &f = *form;

    // 1.
    std::srand(unsigned(QTime::currentTime().msecsSinceStartOfDay()));
    for (std::size_t p = 0; p < 4; ++p)
        g_VoiceSet[p] = int(p) + 1;

    // 2.
    SizeDesign(f.imgDiPai, 90, 118);
    f.imgDiPai->SetStretch(true);
    f.imgDiPai->hide();
    f.imgQuonpMove->SetStretch(true);
    f.imgQuonpMove->hide();

    // 3-5. Play, hint and pass in a row; sort, last trick and reset stacked upward from the
    // location strip, right-aligned on the table surface.
    PlaceDesign(f.Operation[0], 400, 470);
    LoadGifResource(PictureId(g_OpRes, 0), kGifType, f.Operation[0]);
    for (std::size_t i = 0; i < f.Operation.size(); ++i) {
        ImageControl *button = f.Operation[i];
        g_OpHover[i] = false;
        if (i < 3)
            SizeDesign(button, 60, 40);
        else
            SizeDesign(button, 62, 25);
        if (i == 1 || i == 2) {
            LoadGifResource(PictureId(g_OpRes, int(3 * i)), kGifType, button);
            SetTop(button, float(f.Operation[0]->y()));
            SetLeft(button, float(f.Operation[i - 1]->x()) + 1.3f * float(f.Operation[0]->width()));
        } else if (i >= 3) {
            LoadGifResource(PictureId(g_OpRes, int(2 * i + 3)), kGifType, button);
            SetTop(button, float(f.imgLocation->y()) - float(i - 2) * float(button->height()));
            SetLeft(button, float(f.Pic1->width() - button->width() - kColumnMargin));
        }
        button->setEnabled(false);
        button->hide();
    }

    // 7. The other seats' played cards; the local hand's size is the table reset's.
    for (auto *array : {&f.cardImage1, &f.cardImage2, &f.cardImage3}) {
        for (ImageControl *card : *array) {
            SizeDesign(card, 80, 108);
            card->hide();
        }
    }

    // 8. Face-down piles.
    for (ImageControl *pile : f.shanImage) {
        SizeDesign(pile, 200, 200);
        pile->hide();
        pile->SetStretch(false);
    }
    PlaceDesign(f.shanImage[0], 10, 270);
    PlaceDesign(f.shanImage[2], 870, 272);
    SetTop(f.shanImage[1], float(f.imgDinglan->y() + f.imgDinglan->height()));
    SetLeft(f.shanImage[1], X(400));

    // 9. Claim buttons.
    for (std::size_t i = 0; i < f.btnJiaofen.size(); ++i) {
        ImageControl *button = f.btnJiaofen[i];
        SizeDesign(button, 66, 38);
        button->setEnabled(false);
        button->hide();
        SetTop(button, Y(470));
        button->SetStretch(true);
    }
    SetLeft(f.btnJiaofen[0], X(420));
    SetLeft(f.btnJiaofen[1], float(f.btnJiaofen[0]->x() + f.btnJiaofen[0]->width()) + X(30));
    LoadGifResource(kClaimPicture, kGifType, f.btnJiaofen[0]);
    LoadGifResource(kGiveUpPicture, kGifType, f.btnJiaofen[1]);

    // 10. Play bubbles.
    for (ImageControl *bubble : f.Speak)
        bubble->hide();
    PlaceDesign(f.Speak[0], 94, 513);
    PlaceDesign(f.Speak[1], 8, 280);
    SetTop(f.Speak[2], float(f.Tou[2]->y()) + 0.8f * float(f.Tou[2]->height()));
    SetLeft(f.Speak[2], float(f.Tou[2]->x()) + 0.8f * float(f.Tou[2]->width()));
    PlaceDesign(f.Speak[3], 936, 280);

    // 11. The two message lines and the chat history toggle.
    SetHeight(f.Sysmsg[0], SmallScreen() ? (26 * g_sngScaleY + 4) / 2 : 13);
    SetHeight(f.Sysmsg[1], float(f.Sysmsg[0]->height()));
    SetTop(f.Sysmsg[0], SmallScreen() ? 696 * g_sngScaleY - 2 : 696);
    SetTop(f.Sysmsg[1], float(f.Sysmsg[0]->y() + f.Sysmsg[0]->height()));
    SizeDesign(f.Lbchat, 25, 33);
    PlaceDesign(f.Lbchat, 594, 695);
    SetWidth(f.Sysmsg[0], X(281));
    SetLeft(f.Sysmsg[0], X(312));
    SetWidth(f.Sysmsg[1], float(f.Sysmsg[0]->width()));
    SetLeft(f.Sysmsg[1], float(f.Sysmsg[0]->x()));
    for (QListWidget *lines : f.Sysmsg) {
        FitLineFont(lines);
        lines->show();
    }

    // 12.
    SetWindowOwnFontSize(&f, 10);

    // 13.
    f.Chat->show();
    SizeDesign(f.Chat, 250, 33);
    PlaceDesign(f.Chat, 312, 732);

    // 14. The web pane in its frame.
    SizeDesign(f.Bird, 82, 80);
    // The frame's picture fills it at every scale; on the small table it would be cut off.
    f.Bird->SetStretch(true);
    PlaceDesign(f.Bird, 936, 680);
    f.Bird->show();
    f.Bird->raise();
    f.WebBrowser1->move(f.Bird->x() + 2, f.Bird->y() + 2);
    SizeDesign(f.WebBrowser1, 82, 80);

    // 15. The stake multiplier, just above the bottom bar.
    f.imgBeishu->move(5, f.imgDilan->y() - 40);
    f.lblBeishu->raise();
    ShowMultiplier(f, QStringLiteral("1")); // on the badge, at its inset

    // 16. The indicator card and its frame.
    PlaceDesign(f.imgQuonPiKuang, 850, 100);
    SizeDesign(f.imgQuonPiKuang, 73, 130);
    f.imgQuonPiKuang->SetStretch(true);
    f.imgQuonPiKuang->show();
    PlaceDesign(f.imgQuonPi, 862, 152);
    SizeDesign(f.imgQuonPi, 50, 65);
    f.imgQuonPi->SetStretch(true);
    f.imgQuonPi->hide();

    // 17-18. The deck and the flying card.
    f.imgFaPai->SetStretch(true);
    SizeDesign(f.imgFaPai, 90, 120);
    PlaceDesign(f.imgFaPai, 467, 310);
    f.imgFaPai->hide();
    LoadGifResource(kDeckPicture, kGifType, f.imgFaPai);
    SizeDesign(f.imgCardMove, 90, 120);
    f.imgCardMove->hide();
    f.imgCardMove->SetStretch(true);

    // 19. The turn clock and the alarm light.
    SizeDesign(f.ucTimeFrame, 62, 58);
    f.ucTimeFrame->hide();
    SizeDesign(f.ucAlarm, 42, 47);
    f.ucAlarm->hide();

    // 20. Table-rule captions.
    const float topOf[3] = {280, 312, 344};
    for (std::size_t i = 0; i < f.lbfont.size(); ++i) {
        QLabel *caption = f.lbfont[i];
        caption->hide();
        SetTop(caption, Y(topOf[i]));
        SetLeft(caption, SmallScreen() ? X(424) - 10 : X(424));
    }

    // 21-24. The wealth multiplier.
    g_WealthMultiple.fill(0);
    g_sngTopShift = 100;
    SetLeft(f.Imgwealth, X(4));
    SetTop(f.Imgwealth, (617 - g_sngTopShift) * g_sngScaleY);
    f.Imgwealth->raise();
    f.Imgwealth->hide();
    SetLeft(f.lbwealth, SmallScreen() ? X(52) + 6 : X(52));
    SetFontSize(f.lbwealth, 18);
    SetTop(f.lbwealth, (617 - g_sngTopShift) * g_sngScaleY + 5 * g_sngScaleX);
    f.lbwealth->raise();
    f.lbwealth->hide();
}
