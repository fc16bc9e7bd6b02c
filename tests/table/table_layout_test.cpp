// The laid-out table as a player sees it: the window rendered at the three screen sizes, every
// placed control found on the rendered pixels where the layouts put it, and the screenshots of a
// table in play kept in the build folder.
#include "laid_out_table.h"

#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/multiplier_label.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace table_test;

// A control and where it must be drawn, in window pixels (unrounded).
struct Place
{
    std::string name;
    std::function<QWidget *(MainForm &)> control;
    float left, top, width, height;
};

// The places the layouts give, from their constants: d scales all four values, p only the
// position (the control keeps its design size).
std::vector<Place> Expected(MainForm &f, const ScreenCase &s)
{
    const float sx = s.scale;
    const float sy = s.scale;
    const bool small = sx < 1.0f;
    const float ox = float(s.surface.x());
    const float oy = float(s.surface.y());
    std::vector<Place> v;
    const auto d = [&](std::string name, std::function<QWidget *(MainForm &)> c, float l, float t,
                       float w, float h) {
        v.push_back({std::move(name), std::move(c), ox + l * sx, oy + t * sy, w * sx, h * sy});
    };
    const auto p = [&](std::string name, std::function<QWidget *(MainForm &)> c, float l, float t,
                       float w, float h) {
        v.push_back({std::move(name), std::move(c), ox + l * sx, oy + t * sy, w, h});
    };
    const auto px = [&](std::string name, std::function<QWidget *(MainForm &)> c, float l, float t,
                        float w, float h) {
        v.push_back({std::move(name), std::move(c), ox + l, oy + t, w, h});
    };
    const auto pic1 = [](MainForm &m) -> QWidget * { return m.Pic1; };
    v.push_back({"Pic1", pic1, ox, oy, small ? 800.0f : 1024.0f, small ? 600.0f : 768.0f});

    // Players' panels.
    const float tou[4][2] = {{10, 668}, {7, 15}, {350, 15}, {693, 15}};
    const float nid[4][2] = {{181, 700}, {165, 15}, {509, 15}, {852, 15}};
    const float cash[4][2] = {{181, 724}, {165, 40}, {509, 40}, {852, 40}};
    const float level[4][2] = {{181, 744}, {165, 64}, {509, 64}, {852, 64}};
    const float marker[4][2] = {{460, 630}, {60, 280}, {460, 88}, {900, 280}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        d(
            "Tou(" + n + ")", [i](MainForm &m) -> QWidget * { return m.Tou[i]; }, tou[i][0],
            tou[i][1], i == 0 ? 85 : 70, i == 0 ? 90 : 62);
        p(
            "Nid(" + n + ")", [i](MainForm &m) -> QWidget * { return m.Nid[i]; }, nid[i][0],
            nid[i][1], 161, 25);
        p(
            "Cash(" + n + ")", [i](MainForm &m) -> QWidget * { return m.Cash[i]; }, cash[i][0],
            cash[i][1], 161, 17);
        p(
            "Level(" + n + ")", [i](MainForm &m) -> QWidget * { return m.Level[i]; }, level[i][0],
            level[i][1], 161, 17);
        p(
            "OK(" + n + ")", [i](MainForm &m) -> QWidget * { return m.OK[i]; }, marker[i][0],
            marker[i][1], 70, 29);
        p(
            "first(" + n + ")", [i](MainForm &m) -> QWidget * { return m.first[i]; }, marker[i][0],
            marker[i][1], 70, 29);
    }
    // The bottom bar: a send button and a grid of eight.
    d(
        "AnNiu(0)", [](MainForm &m) -> QWidget * { return m.AnNiu[0]; }, 573, 730, 50, 30);
    for (std::size_t i = 1; i <= 8; ++i) {
        const float col = float((i - 1) % 4);
        const float row = i <= 4 ? 0 : 1;
        d(
            "AnNiu(" + std::to_string(i) + ")",
            [i](MainForm &m) -> QWidget * { return m.AnNiu[i]; }, 648 + 70 * col, 699 + 32 * row,
            60, 30);
    }
    // The caption's label keeps its design size at every scale.
    p(
        "Location", [](MainForm &m) -> QWidget * { return m.Location; }, 760, 668, 161, 25);
    d(
        "imgword1", [](MainForm &m) -> QWidget * { return m.imgword1; }, 640, 659, 57, 13);
    d(
        "imgword2", [](MainForm &m) -> QWidget * { return m.imgword2; }, 640, 675, 57, 13);
    d(
        "imgLocation", [](MainForm &m) -> QWidget * { return m.imgLocation; }, 632, 654, 394, 39);

    // The play buttons: a row of three; a column of three right-aligned on the surface,
    // stacked upward from the location strip.
    for (std::size_t i = 0; i < 3; ++i)
        d(
            "Operation(" + std::to_string(i) + ")",
            [i](MainForm &m) -> QWidget * { return m.Operation[i]; }, 400 + 78 * float(i), 470, 60,
            40);
    const float surfaceWidth = small ? 800.0f : 1024.0f;
    // Formed from the strip's Top and the button's Height as the controls hold them.
    const float stripTop = std::round(654 * sy);
    const float buttonHeight = std::round(25 * sy);
    for (std::size_t i = 3; i < 6; ++i)
        v.push_back({"Operation(" + std::to_string(i) + ")",
                     [i](MainForm &m) -> QWidget * { return m.Operation[i]; },
                     ox + surfaceWidth - 62 * sx - 10, oy + stripTop - float(i - 2) * buttonHeight,
                     62 * sx, 25 * sy});
    d(
        "btnJiaofen(0)", [](MainForm &m) -> QWidget * { return m.btnJiaofen[0]; }, 420, 470, 66,
        38);
    d(
        "btnJiaofen(1)", [](MainForm &m) -> QWidget * { return m.btnJiaofen[1]; }, 516, 470, 66,
        38);
    // Play bubbles keep their design size; the top one hangs off the top avatar.
    p(
        "Speak(0)", [](MainForm &m) -> QWidget * { return m.Speak[0]; }, 94, 513, 81, 81);
    p(
        "Speak(1)", [](MainForm &m) -> QWidget * { return m.Speak[1]; }, 8, 280, 81, 81);
    p(
        "Speak(2)", [](MainForm &m) -> QWidget * { return m.Speak[2]; }, 406, 64.6f, 81, 81);
    p(
        "Speak(3)", [](MainForm &m) -> QWidget * { return m.Speak[3]; }, 936, 280, 81, 81);
    // Piles: 200 x 200 until a picture is given; the top one just below the top bar.
    d(
        "shanImage(0)", [](MainForm &m) -> QWidget * { return m.shanImage[0]; }, 10, 270, 200, 200);
    d(
        "shanImage(1)", [](MainForm &m) -> QWidget * { return m.shanImage[1]; }, 400, 96, 200, 200);
    d(
        "shanImage(2)", [](MainForm &m) -> QWidget * { return m.shanImage[2]; }, 870, 272, 200,
        200);
    // Message lines, chat entry and toggle.
    const float lineHeight = small ? (26 * sy + 4) / 2 : 13;
    const float lineTop = small ? 696 * sy - 2 : 696;
    px(
        "Sysmsg(0)", [](MainForm &m) -> QWidget * { return m.Sysmsg[0]; }, 312 * sx, lineTop,
        281 * sx, lineHeight);
    px(
        "Sysmsg(1)", [](MainForm &m) -> QWidget * { return m.Sysmsg[1]; }, 312 * sx,
        lineTop + lineHeight, 281 * sx, lineHeight);
    d(
        "Chat", [](MainForm &m) -> QWidget * { return m.Chat; }, 312, 732, 250, 33);
    d(
        "Lbchat", [](MainForm &m) -> QWidget * { return m.Lbchat; }, 594, 695, 25, 33);
    d(
        "Bird", [](MainForm &m) -> QWidget * { return m.Bird; }, 936, 680, 82, 80);
    px(
        "WebBrowser1", [](MainForm &m) -> QWidget * { return m.WebBrowser1; }, 936 * sx + 2,
        680 * sy + 2, 82 * sx, 80 * sy);
    // The multiplier sits 40 pixels above the bottom bar at every scale.
    const float barTop = small ? 600.0f - std::floor(117 * sy) : 651.0f;
    px(
        "imgBeishu", [](MainForm &m) -> QWidget * { return m.imgBeishu; }, 5, barTop - 40, 80, 40);
    px(
        "lblBeishu", [](MainForm &m) -> QWidget * { return m.lblBeishu; }, 50, barTop - 35, 13, 24);
    d(
        "imgQuonPiKuang", [](MainForm &m) -> QWidget * { return m.imgQuonPiKuang; }, 850, 100, 73,
        130);
    d(
        "imgQuonPi", [](MainForm &m) -> QWidget * { return m.imgQuonPi; }, 862, 152, 50, 65);
    d(
        "imgFaPai", [](MainForm &m) -> QWidget * { return m.imgFaPai; }, 467, 310, 90, 120);
    px(
        "lbfont(0)", [](MainForm &m) -> QWidget * { return m.lbfont[0]; },
        small ? 424 * sx - 10 : 424, 280 * sy, 179, 27);
    px(
        "lbfont(2)", [](MainForm &m) -> QWidget * { return m.lbfont[2]; },
        small ? 424 * sx - 10 : 424, 344 * sy, 179, 27);
    px(
        "Imgwealth", [](MainForm &m) -> QWidget * { return m.Imgwealth; }, 4 * sx, 517 * sy, 80,
        29);
    px(
        "lbwealth", [](MainForm &m) -> QWidget * { return m.lbwealth; },
        small ? 52 * sx + 6 : 52 * sx, 517 * sy + 5 * sx, 60, 28);
    // After the reset: the bomb animation back in the middle.
    d(
        "bombPlayer", [](MainForm &m) -> QWidget * { return m.bombPlayer; }, 400, 280, 225, 225);
    (void)f;
    return v;
}

class TableLayoutTest : public testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override
    {
        form = LaidOutTable(GetParam(), [this](MainForm &f) {
            for (QWidget *w : KeptFonts(f))
                designFonts.emplace_back(w, w->font());
        });
    }
    void TearDown() override { form.reset(); }
    // The controls whose fonts the layouts leave as the design made them.
    static std::vector<QWidget *> KeptFonts(MainForm &f)
    {
        std::vector<QWidget *> kept(f.Nid.begin(), f.Nid.end());
        kept.insert(kept.end(), {f.Cash[0], f.Chat, f.Lbchat, f.WebBrowser1, f.WebBrowser2});
        if (GetParam().scale == 1.0f)
            kept.insert(kept.end(), f.Cash.begin() + 1, f.Cash.end());
        return kept;
    }
    std::unique_ptr<MainForm> form;
    std::vector<std::pair<QWidget *, QFont>> designFonts;
};

TEST_P(TableLayoutTest, EveryControlIsDrawnWhereTheLayoutsPutIt)
{
    const ScreenCase &screen = GetParam();
    const bool small = screen.scale < 1.0f;
    // What lies beyond the surface's right edge is cut off by it, as on the player's screen.
    const QRectF surface(screen.surface, QSizeF(small ? 800 : 1024, small ? 600 : 768));
    for (const Place &place : Expected(*form, screen)) {
        SCOPED_TRACE(place.name);
        const QRect drawn = RenderedRect(*form, place.control(*form));
        ASSERT_FALSE(drawn.isEmpty()) << "nothing of it is drawn";
        const QRectF expected =
            QRectF(place.left, place.top, place.width, place.height).intersected(surface);
        EXPECT_NEAR(drawn.left(), expected.left(), 1.0);
        EXPECT_NEAR(drawn.top(), expected.top(), 1.0);
        EXPECT_NEAR(drawn.width(), expected.width(), 1.0);
        EXPECT_NEAR(drawn.height(), expected.height(), 1.0);
    }
}

TEST_P(TableLayoutTest, TheFaceUpFanIsCentredOnItsOrigin)
{
    const float s = GetParam().scale;
    const QPoint o = GetParam().surface;
    // Seven cards at the top and at the left: the top fan lies 100 pixels (scaled) further right.
    const std::vector<CardValue> hand = {Card(14, 8), Card(13, 4), Card(12, 2), Card(11, 1),
                                         Card(10, 8), Card(9, 4),  Card(8, 2)};
    RevealHand(2, hand);
    RevealHand(1, hand);
    for (const int p : {1, 2}) {
        SCOPED_TRACE(p);
        const float originX = std::round((p == 1 ? 170 : 300) * s);
        const float originY = std::round((p == 1 ? 300 : 195) * s);
        const float w = std::round(80 * s);
        const float first = originX - (0.11f * 7 + 0.39f) * 90 * s + (p == 2 ? 100 * s : 0);
        std::array<ImageControl *, 17> &cards = *form->CardImages(p);
        for (const int i : {0, 6}) {
            const QRect drawn = RenderedRect(*form, cards[std::size_t(i)]);
            EXPECT_NEAR(drawn.left(), o.x() + first + float(i) * 0.22f * w, 1.0) << i;
            EXPECT_NEAR(drawn.top(), o.y() + originY, 1.0) << i;
            EXPECT_NEAR(drawn.width(), w, 1.0);
            EXPECT_NEAR(drawn.height(), std::round(108 * s), 1.0);
        }
    }
}

TEST_P(TableLayoutTest, TheLayoutsLeaveTheStartState)
{
    // Elements 1.. exist once, as hidden copies of element 0 until a layout shows them.
    EXPECT_TRUE(g_ButtonDown[2]);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(g_ButtonDown[i], i == 2) << i;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(form->Tou[i]->isVisible()) << i;
        EXPECT_TRUE(form->Nid[i]->isVisible()) << i;
        EXPECT_FALSE(form->OK[i]->isVisible()) << i;
        EXPECT_FALSE(form->first[i]->isVisible()) << i;
    }
    for (ImageControl *b : form->Operation) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    for (ImageControl *b : form->btnJiaofen) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_TRUE(form->imgQuonPiKuang->isVisible());
    EXPECT_TRUE(form->Bird->isVisible());
    EXPECT_TRUE(form->Chat->isVisible());
    EXPECT_EQ(form->lblBeishu->text(), QStringLiteral("1"));
    for (std::size_t p = 0; p < 4; ++p)
        EXPECT_EQ(g_VoiceSet[p], int(p) + 1);
    EXPECT_EQ(g_sngTopShift, 100.0f);

    // Small screens shrink the coin and level captions (not the names, not the local coins).
    const bool small = GetParam().scale < 1.0f;
    EXPECT_EQ(form->Cash[1]->font().pointSizeF() == 8, small);
    EXPECT_EQ(form->Level[0]->font().pointSizeF() == 8, small);
    // The window's own font size of 10 passes to none of its controls.
    EXPECT_EQ(form->font().pointSizeF(), 10);
    ASSERT_FALSE(designFonts.empty());
    for (const auto &[control, font] : designFonts)
        EXPECT_EQ(control->font(), font) << control->objectName().toStdString();

    // Every bottom-bar button shows its picture for the screen size.
    for (std::size_t i = 0; i < 9; ++i) {
        const int entry = i < 3 ? int(2 * i) : int(2 * i + 2);
        QLabel probe;
        ASSERT_EQ(LoadGifResource(PictureId(g_ButtonRes, entry), QStringLiteral("GIF"), &probe), 1);
        EXPECT_EQ(form->AnNiu[i]->pixmap().toImage(), probe.pixmap().toImage()) << i;
    }
}

// A table in play: the local player's turn with a dealt 12-card hand (the Quon cards named, the
// indicator card up), the top seat's hand face up, the side seats' face-down fans, the right
// seat's pass bubble, the stake at 16 after four bombs, the clock counting 15 at the local seat
// and the mouse over the play button.
TEST_P(TableLayoutTest, ScreenshotOfATableInPlay)
{
    MainForm &f = *form;
    const QString names[4] = {QStringLiteral("demo"), QStringLiteral("西门吹雪"),
                              QStringLiteral("小龙女"), QStringLiteral("Karl")};
    const QString coins[4] = {QStringLiteral("12800 金币"), QStringLiteral("3 金条"),
                              QStringLiteral("960 金币"), QStringLiteral("45200 金币")};
    const QString levels[4] = {QStringLiteral("秀才"), QStringLiteral("举人"),
                               QStringLiteral("童生"), QStringLiteral("进士")};
    const int avatars[4] = {3, 7, 12, 15};
    for (std::size_t p = 0; p < 4; ++p) {
        LoadGifResource(PictureId(g_AvatarRes, avatars[p]), QStringLiteral("GIF"), f.Tou[p]);
        f.Nid[p]->setText(names[p]);
        f.Cash[p]->setText(coins[p]);
        f.Level[p]->setText(levels[p]);
    }
    g_nWildRank = 7;
    g_bWildActive = true;
    LoadGifResource(PictureId(g_CardRes, CardPicCode(Card(7, 4))), QStringLiteral("GIF"),
                    f.imgQuonPi);
    f.imgQuonPi->show();
    DealLocalHand(f,
                  {Card(5, 8), Card(7, 2, true), Card(15, 4), Card(13, 1), Card(5, 4), Card(16, 1),
                   Card(10, 8), Card(10, 2), Card(3, 1), Card(12, 4), Card(14, 8), Card(8, 2)});
    RevealHand(
        2, {Card(14, 4), Card(14, 1), Card(11, 8), Card(9, 2), Card(6, 4), Card(4, 8), Card(3, 2)});
    for (const std::size_t pile : {0u, 2u}) {
        ImageControl *fan = f.shanImage[pile];
        LoadGifResource(pile == 0 ? 269 : 271, QStringLiteral("GIF"), fan);
        if (g_sngScaleX < 1.0f) {
            fan->SetStretch(true);
            fan->resize(int(150 * g_sngScaleX), int(150 * g_sngScaleY));
        } else {
            fan->AdjustToPicture();
        }
        fan->show();
    }
    f.first[1]->show();
    f.first[1]->raise();
    PlaceClockAtLocalSeat(f, 15);
    ShowMultiplier(f, QStringLiteral("16"));
    LoadGifResource(238, QStringLiteral("GIF"), f.Speak[3]);
    f.Speak[3]->AdjustToPicture();
    f.Speak[3]->show();
    f.Speak[3]->raise();
    for (std::size_t i = 0; i < 6; ++i) {
        f.Operation[i]->setEnabled(true);
        f.Operation[i]->show();
        f.Operation[i]->raise();
    }
    f.AddSysMsg(0, QStringLiteral("连接服务器成功！"));
    f.AddSysMsg(1, QStringLiteral("西门吹雪：快点吧，等到花儿也谢了"));

    // The mouse comes to rest over the play button.
    ImageControl *play = f.Operation[0];
    const QPointF at(play->width() / 2.0, play->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, play->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(play, &move);

    const QImage image = Render(f);
    const QString path =
        ScreenshotDir() +
        QStringLiteral("/table-%1.png").arg(QString::fromStdString(GetParam().name));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    const QSize window =
        GetParam().surface.isNull() ? QSize(GetParam().width, GetParam().height) : QSize(1040, 796);
    EXPECT_EQ(image.size(), window);

    // The hand is drawn in sorted order: the joker in front, then the Quon cards.
    EXPECT_EQ(CardRank(g_Seats[0].Cards[0].Value), 16);
    EXPECT_EQ(CardRank(g_Seats[0].Cards[1].Value), 7);
    EXPECT_EQ(CardRank(g_Seats[0].Cards[2].Value), 15);
    // Every card of the hand is on the surface, inside the window.
    for (int i = 0; i < 12; ++i) {
        const QRect r = RenderedRect(f, f.cardImage0[std::size_t(i)]);
        EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(r)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLayoutTest, testing::ValuesIn(PlayerScreens()),
                         [](const testing::TestParamInfo<ScreenCase> &info) {
                             return "Screen" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The bottom bar of the small table is the 1024x768 bar scaled by 0.78125: every control in its
// scaled place, every picture drawn whole in its control, and the table caption at its scaled
// height in the location strip.
TEST(SmallTable, TheBottomBarIsTheDesignScaled)
{
    struct Shot
    {
        std::vector<std::pair<std::string, QRect>> places;
        double captionCentre = 0; // the caption's text, from the strip's top
    };
    const auto take = [](const ScreenCase &screen) {
        Shot shot;
        std::unique_ptr<MainForm> f = LaidOutTable(screen);
        const QImage image = Render(*f);
        const auto at = [&](QWidget *w) { return QRect(w->mapTo(f.get(), QPoint()), w->size()); };
        std::vector<std::pair<std::string, ImageControl *>> pictures;
        for (std::size_t i = 0; i < f->AnNiu.size(); ++i)
            pictures.emplace_back("AnNiu(" + std::to_string(i) + ")", f->AnNiu[i]);
        pictures.insert(pictures.end(),
                        {{"imgword1", f->imgword1}, {"imgword2", f->imgword2}, {"Bird", f->Bird}});
        for (const auto &[name, w] : pictures) {
            SCOPED_TRACE(screen.name + " " + name);
            shot.places.emplace_back(name, at(w));
            // Its whole picture, at the control's size.
            const QRect r = at(w);
            const QImage whole =
                w->pixmap()
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32)
                    .scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            double diff = 0;
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x) {
                    const QColor a = whole.pixelColor(x, y);
                    const QColor b = image.pixelColor(r.topLeft() + QPoint(x, y));
                    diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                            std::abs(a.blue() - b.blue());
                }
            EXPECT_LT(diff / (3.0 * r.width() * r.height()), 6.0) << "drawn whole";
        }
        shot.places.insert(shot.places.end(), {{"imgLocation", at(f->imgLocation)},
                                               {"Chat", at(f->Chat)},
                                               {"Lbchat", at(f->Lbchat)},
                                               {"imgDilan", at(f->imgDilan)}});
        // The caption's pale text inside its label.
        const QRect label = at(f->Location);
        QRect text;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - 0xFF) + std::abs(c.green() - 0xF4) +
                        std::abs(c.blue() - 0xD6) <
                    40)
                    text |= QRect(x, y, 1, 1);
            }
        EXPECT_FALSE(text.isEmpty()) << screen.name;
        shot.captionCentre = (text.top() + text.bottom() + 1) / 2.0 - at(f->imgLocation).top();
        return shot;
    };
    const std::vector<ScreenCase> screens = PlayerScreens();
    const Shot design = take(screens[1]);
    const Shot small = take(screens[2]);
    const double s = 0.78125;
    ASSERT_EQ(design.places.size(), small.places.size());
    for (std::size_t k = 0; k < design.places.size(); ++k) {
        SCOPED_TRACE(design.places[k].first);
        const QRect d = design.places[k].second;
        const QRect m = small.places[k].second;
        EXPECT_NEAR(m.left(), d.left() * s, 1.5);
        EXPECT_NEAR(m.top(), d.top() * s, 1.5);
        EXPECT_NEAR(m.width(), d.width() * s, 1.5);
        EXPECT_NEAR(m.height(), d.height() * s, 1.5);
    }
    EXPECT_NEAR(small.captionCentre, design.captionCentre * s, 1.0);
}

} // namespace
