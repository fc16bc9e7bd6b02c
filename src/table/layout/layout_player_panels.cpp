#include "table/layout/layout_player_panels.h"

#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/layout/layout_units.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QFont>
#include <QString>

#include <cstddef>

using namespace layout;

namespace {

struct DesignPlace
{
    float left, top;
};

// Per screen position: 0 bottom (the local player), 1 left, 2 top, 3 right.
constexpr DesignPlace kAvatar[4] = {{10, 668}, {7, 15}, {350, 15}, {693, 15}};
constexpr DesignPlace kName[4] = {{181, 700}, {165, 15}, {509, 15}, {852, 15}};
constexpr DesignPlace kCoins[4] = {{181, 724}, {165, 40}, {509, 40}, {852, 40}};
constexpr DesignPlace kLevel[4] = {{181, 744}, {165, 64}, {509, 64}, {852, 64}};
constexpr DesignPlace kMarker[4] = {{460, 630}, {60, 280}, {460, 88}, {900, 280}};

} // namespace

void LayoutPlayerPanels()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    MainForm &f = *form;

    // Avatars: the local one larger, at the bottom left; the others share the top strip.
    SizeDesign(f.Tou[0], 85, 90);
    PlaceDesign(f.Tou[0], kAvatar[0].left, kAvatar[0].top);
    f.Tou[0]->raise();
    for (std::size_t i = 1; i < 4; ++i) {
        SizeDesign(f.Tou[i], 70, 62);
        f.Tou[i]->show();
        f.Tou[i]->raise();
    }
    for (std::size_t i = 1; i < 4; ++i)
        PlaceDesign(f.Tou[i], kAvatar[i].left, kAvatar[i].top);

    // The bottom bar: the send button, then a grid of two rows of four.
    for (std::size_t i = 1; i < f.AnNiu.size(); ++i) {
        f.AnNiu[i]->show();
        f.AnNiu[i]->raise();
    }
    for (std::size_t i = 0; i < f.AnNiu.size(); ++i) {
        g_ButtonDown[i] = false;
        g_AnNiuHover[i] = false;
        SizeDesign(f.AnNiu[i], i == 0 ? 50 : 60, 30);
        const int entry = i < 3 ? int(2 * i) : int(2 * i + 2);
        LoadGifResource(PictureId(g_ButtonRes, entry), QStringLiteral("GIF"), f.AnNiu[i]);
    }
    // The ready button stays latched until the table's state allows a ready press.
    g_ButtonDown[2] = true;

    PlaceDesign(f.AnNiu[0], 573, 730);
    PlaceDesign(f.AnNiu[1], 648, 699);
    for (std::size_t i = 2; i <= 4; ++i) {
        SetTop(f.AnNiu[i], float(f.AnNiu[i - 1]->y()));
        SetLeft(f.AnNiu[i], float(f.AnNiu[i - 1]->x()) + X(70));
    }
    SetTop(f.AnNiu[5], float(f.AnNiu[1]->y()) + Y(32));
    SetLeft(f.AnNiu[5], float(f.AnNiu[1]->x()));
    for (std::size_t i = 6; i <= 8; ++i) {
        SetTop(f.AnNiu[i], float(f.AnNiu[i - 1]->y()));
        SetLeft(f.AnNiu[i], float(f.AnNiu[i - 1]->x()) + X(70));
    }

    // Name, coin and level labels keep their design size at every scale.
    for (std::size_t i = 1; i < 4; ++i) {
        f.Nid[i]->show();
        f.Cash[i]->show();
        f.Level[i]->show();
        if (SmallScreen()) {
            SetFontSize(f.Cash[i], 8);
            SetFontSize(f.Level[i], 8);
            SetFontSize(f.Level[0], 8);
        }
    }
    for (std::size_t p = 0; p < 4; ++p) {
        PlaceDesign(f.Nid[p], kName[p].left, kName[p].top);
        PlaceDesign(f.Cash[p], kCoins[p].left, kCoins[p].top);
        PlaceDesign(f.Level[p], kLevel[p].left, kLevel[p].top);
    }

    PlaceDesign(f.Location, 760, 668);
    // The label keeps its design size at every scale, and its caption is centred in it. On the
    // small table the 25-pixel label reaches below the scaled strip, so the caption is centred
    // in the label's upper part instead, at the design's centre scaled; centred in the whole
    // label it would sit low against the bottom of the strip's field.
    if (SmallScreen()) {
        const float centre = Y(668 + 25 / 2.0f) - float(f.Location->y());
        f.Location->setContentsMargins(0, 0, 0, Px(float(f.Location->height()) - 2 * centre));
    }
    f.Location->raise();

    PlaceDesign(f.imgword1, 640, 659);
    SizeDesign(f.imgword1, 57, 13);
    PlaceDesign(f.imgword2, 640, 675);
    SizeDesign(f.imgword2, 57, 13);

    f.imgLocation->SetStretch(true);
    PlaceDesign(f.imgLocation, 632, 654);
    SizeDesign(f.imgLocation, 394, 39);

    for (std::size_t i = 1; i < 4; ++i)
        f.OK[i]->hide();
    for (std::size_t i = 1; i < 4; ++i)
        f.first[i]->hide();
    for (std::size_t p = 0; p < 4; ++p) {
        PlaceDesign(f.OK[p], kMarker[p].left, kMarker[p].top);
        PlaceDesign(f.first[p], kMarker[p].left, kMarker[p].top);
    }

    f.bombPlayer->hide();
}
