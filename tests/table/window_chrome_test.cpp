// The table window's own chrome on the offscreen platform: the frame painted from the skin at
// every screen size, the close and minimise pictures with their looks and clicks, the drag
// strip, and the hover pictures of the table's buttons driven by real enter and move events.
#include "chrome_test_support.h"

#include "platform/sound_device.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/dialogs/exit_form.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_state.h"
#include "table/window/hover_pictures.h"
#include "table/window/window_chrome.h"
#include "table/window/window_size.h"

#include "wait.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using chrome_test::BuiltInPicture;
using chrome_test::Enter;
using chrome_test::Move;
using chrome_test::Press;
using chrome_test::Release;
using chrome_test::SamePicture;

struct ScreenCase
{
    int width, height;
    const char *what;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height << " (" << c.what << ")";
}

// The window fitted to a screen as the start-up fits it, the frame drawn for each direction in
// which the screen is larger than the design.
void FitTo(MainForm &form, int screenWidth, int screenHeight)
{
    const WindowFit fit = FitWindowToScreen(screenWidth, screenHeight);
    form.setGeometry(fit.window);
    form.Pic1->setGeometry(fit.pic1);
    if (fit.frameTop)
        form.DrawSkin();
    if (fit.frameSide)
        form.DrawSkin();
}

class ChromeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_sLobbyCaption.clear();
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        g_sngScaleX = g_sngScaleY = 1.0f;
        InitPictureIds();
        g_AnNiuHover.fill(false);
        g_OpHover.fill(false);
        g_JiaofenHover.fill(false);
        g_bWord1Hover = g_bWord2Hover = false;
        g_juNum = 0;
        g_bFirstStart = true;
        isWealthMutiple = 0;
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
        form->m_bCaptionRest = true; // as the start-up leaves it
        FitTo(*form, 1280, 1024);
        PlaceButtons();
    }
    void TearDown() override
    {
        form.reset();
        SetSoundDeviceFactory(nullptr);
    }

    // The buttons where the table layout puts them, with their normal pictures.
    void PlaceButtons()
    {
        for (int i = 0; i < 9; ++i) {
            ImageControl *b = form->AnNiu[std::size_t(i)];
            const int col = i == 0 ? 0 : (i - 1) % 4;
            b->setGeometry(i == 0 ? QRect(573, 730, 50, 30)
                                  : QRect(648 + 70 * col, i <= 4 ? 699 : 731, 60, 30));
            LoadGifResource(AnNiuPictures(i).normal, QStringLiteral("GIF"), b);
            b->show();
        }
        for (int i = 0; i < 6; ++i) {
            ImageControl *op = form->Operation[std::size_t(i)];
            op->setGeometry(i < 3 ? QRect(400 + 78 * i, 470, 60, 40)
                                  : QRect(952, 654 - 25 * (i - 2), 62, 25));
            LoadGifResource(OperationPictures(i).normal, QStringLiteral("GIF"), op);
            op->show();
        }
        for (int i = 0; i < 2; ++i) {
            form->btnJiaofen[std::size_t(i)]->setGeometry(420 + 96 * i, 540, 66, 38);
            LoadGifResource(JiaofenPictures(i).normal, QStringLiteral("GIF"),
                            form->btnJiaofen[std::size_t(i)]);
        }
        LoadGifResource(WordTabPictures(1).normal, QStringLiteral("GIF"), form->imgword1);
        LoadGifResource(WordTabPictures(2).normal, QStringLiteral("GIF"), form->imgword2);
    }

    std::unique_ptr<MainForm> form;
};

// --- The frame ---

class SkinAtScreenSize : public ChromeTest, public testing::WithParamInterface<ScreenCase>
{};

TEST_P(SkinAtScreenSize, ButtonsLieOnTheFrameOfTheFinalWindow)
{
    const ScreenCase c = GetParam();
    FitTo(*form, c.width, c.height);
    const QRect window = form->rect();
    const QRect close = form->ImgClose[0]->geometry();
    const QRect minimise = form->ImgMin[0]->geometry();

    // Inside the window at its final width, 70 twips (within a pixel) in from its right edge,
    // 25 twips below its top; the minimise picture 30 twips left of the close picture.
    EXPECT_TRUE(window.contains(close)) << close.x() << "," << close.y();
    EXPECT_TRUE(window.contains(minimise));
    EXPECT_NEAR(window.width() - (close.x() + close.width()), 70 / 15.0, 1.0);
    EXPECT_NEAR(close.y(), 25 / 15.0, 1.0);
    EXPECT_NEAR(close.x() - (minimise.x() + minimise.width()), 30 / 15.0, 1.0);
    EXPECT_EQ(close.size(), QSize(16, 16));
    const WindowFit fit = FitWindowToScreen(c.width, c.height);
    if (fit.frameTop) {
        // Over the 20-pixel title band, not over the table.
        EXPECT_LE(close.bottom(), kFrameTop - 1);
        EXPECT_LE(minimise.bottom(), kFrameTop - 1);
    }
    // In front of the surface, and the strip reaches the minimise picture.
    EXPECT_GT(form->children().indexOf(form->ImgClose[0]), form->children().indexOf(form->Pic1));
    EXPECT_EQ(form->LbMove->geometry().right() + 1, minimise.x());

    // The frame's pixels are the skin's: the right border's column and the bottom band.
    const QImage shot = form->grab().toImage();
    const QImage skin = form->Skin->pixmap().toImage();
    ASSERT_EQ(skin.size(), QSize(46, 220));
    // Where the surface does not cover them: the side borders on a wide screen, the title
    // band and the bottom border on a tall one.
    if (fit.frameSide) {
        EXPECT_EQ(shot.pixel(window.width() - 1, window.height() / 2), skin.pixel(45, 100));
        EXPECT_EQ(shot.pixel(3, window.height() / 2), skin.pixel(3, 100));
    }
    if (fit.frameTop) {
        EXPECT_EQ(shot.pixel(window.width() / 2, 5), skin.pixel(12, 5));
        EXPECT_EQ(shot.pixel(window.width() / 2, window.height() - 2), skin.pixel(12, 218));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SkinAtScreenSize,
                         testing::Values(ScreenCase{1280, 1024, "framed"},
                                         ScreenCase{800, 1280, "tall and narrow"},
                                         ScreenCase{1024, 1366, "tall, design width"},
                                         ScreenCase{3840, 1080, "very wide"},
                                         ScreenCase{5120, 768, "very wide, design height"},
                                         ScreenCase{1280, 720, "wide and low"}));

TEST_F(ChromeTest, PlacesFollowTheTwipsOfTheDesign)
{
    const ChromePlaces p = PlaceChromeControls(QSize(1040, 796), QSize(16, 16));
    EXPECT_EQ(p.close, QRect(1019, 2, 16, 16));    // 15600 - 240 - 70 twips = 1019.3 px
    EXPECT_EQ(p.minimise, QRect(1001, 2, 16, 16)); // 30 twips (2 px) further left
    EXPECT_EQ(p.dragStrip, QRect(19, 0, 1001 - 19, 19));
    EXPECT_EQ(p.icon, QRect(3, 3, 16, 16));
    EXPECT_EQ(p.caption, QPoint(20, 2));
}

TEST_F(ChromeTest, TheFrameStaysWhenTheWindowIsPaintedAgain)
{
    // Drawing twice (a screen larger in both directions) paints the same frame; the frame is
    // the window's background, so every later paint shows it.
    const QImage once = form->grab().toImage();
    form->DrawSkin();
    form->update();
    EXPECT_EQ(form->grab().toImage(), once);
    EXPECT_TRUE(form->autoFillBackground());
    EXPECT_EQ(form->lcaption->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form->lcaption->text(), QStringLiteral("Morvask"));
    EXPECT_FALSE(form->ImgIcon->pixmap().isNull());
}

TEST_F(ChromeTest, SmallScreenKeepsTheDesignPlaces)
{
    auto fresh = std::make_unique<MainForm>();
    const QRect close = fresh->ImgClose[0]->geometry();
    FitTo(*fresh, 800, 600);
    EXPECT_EQ(fresh->ImgClose[0]->geometry(), close);
    EXPECT_FALSE(fresh->autoFillBackground());
}

// --- Close and minimise pictures ---

TEST_F(ChromeTest, CloseAndMinimiseShowTheirLooks)
{
    ImageControl *close = form->ImgClose[0];
    ImageControl *minimise = form->ImgMin[0];
    const QPixmap closeNormal = BuiltInPicture(421), closeHover = BuiltInPicture(422),
                  closePressed = BuiltInPicture(423);
    EXPECT_TRUE(SamePicture(close->pixmap(), closeNormal));
    EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(424)));

    Move(close);
    EXPECT_TRUE(SamePicture(close->pixmap(), closeHover));
    EXPECT_FALSE(form->m_bCaptionRest);
    // Straight over to the minimise picture: the one flag is taken, no hover there.
    Move(minimise);
    EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(424)));
    // The drag strip gives both their normal pictures back; then the minimise picture hovers.
    Move(form->LbMove);
    EXPECT_TRUE(form->m_bCaptionRest);
    EXPECT_TRUE(SamePicture(close->pixmap(), closeNormal));
    EXPECT_EQ(form->LbMove->cursor().shape(), Qt::ArrowCursor);
    Move(minimise);
    EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(425)));
    // The window's own background restores too.
    Move(form.get(), Qt::NoButton, QPointF(2, 400));
    EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(424)));
    EXPECT_TRUE(form->m_bCaptionRest);

    // Any button presses the pictures in and lets them out again.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        Press(close, button);
        EXPECT_TRUE(SamePicture(close->pixmap(), closePressed));
        Release(close, button);
        EXPECT_TRUE(SamePicture(close->pixmap(), closeHover));
        Press(minimise, button);
        EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(426)));
        Release(minimise, button);
        EXPECT_TRUE(SamePicture(minimise->pixmap(), BuiltInPicture(425)));
    }
}

TEST_F(ChromeTest, CloseClickTogglesTheLeaveConfirmation)
{
    form->show();
    ImageControl *close = form->ImgClose[0];
    // Pressed, then dragged off before the release: the hover look, and no confirmation.
    Press(close, Qt::LeftButton);
    Move(close, Qt::LeftButton, QPointF(40, 8));
    Release(close, Qt::LeftButton, QPointF(40, 8));
    EXPECT_TRUE(SamePicture(close->pixmap(), BuiltInPicture(422)));
    EXPECT_FALSE(form->frmExit.IsLoaded());

    Press(close, Qt::LeftButton);
    Release(close, Qt::LeftButton);
    ASSERT_TRUE(form->frmExit.IsLoaded());
    ExitForm *exit = form->frmExit.IfLoaded();
    EXPECT_TRUE(exit->isVisible());
    EXPECT_TRUE(exit->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(exit->pos(), QPoint((1040 - exit->width()) / 2, (796 - exit->height()) / 2));
    // The right button clicks nothing.
    Press(close, Qt::RightButton);
    Release(close, Qt::RightButton);
    EXPECT_TRUE(exit->isVisible());
    Press(close, Qt::LeftButton);
    Release(close, Qt::LeftButton);
    EXPECT_FALSE(exit->isVisible());
}

TEST_F(ChromeTest, MinimiseClickMinimisesTheWindow)
{
    form->show();
    ASSERT_TRUE(peers::WaitUntil([&] { return form->isVisible(); }, 2000));
    Press(form->ImgMin[0], Qt::LeftButton);
    Release(form->ImgMin[0], Qt::LeftButton);
    EXPECT_TRUE(peers::WaitUntil([&] { return form->isMinimized(); }, 2000));
}

TEST_F(ChromeTest, DragStripMovesTheWindowWithTheLeftButtonOnlyAndHidesTheChatWindows)
{
    form->move(0, 0);
    form->show();
    ASSERT_TRUE(peers::WaitUntil([&] { return form->isVisible(); }, 2000));
    QLabel *strip = form->LbMove;
    form->Talk->show();
    form->huifu->show();

    Press(strip, Qt::RightButton, QPointF(100, 5));
    Move(strip, Qt::RightButton, QPointF(160, 45));
    Release(strip, Qt::RightButton, QPointF(160, 45));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_TRUE(form->Talk->isVisible());
    EXPECT_TRUE(form->huifu->isVisible());

    // The offscreen platform has no system move; the strip moves the window itself.
    Press(strip, Qt::LeftButton, QPointF(100, 5));
    EXPECT_FALSE(form->Talk->isVisible());
    EXPECT_FALSE(form->huifu->isVisible());
    EXPECT_EQ(strip->cursor().shape(), Qt::SizeAllCursor);
    Move(strip, Qt::LeftButton, QPointF(160, 45));
    EXPECT_EQ(form->pos(), QPoint(60, 40));
    Release(strip, Qt::LeftButton, QPointF(160, 45));
    Move(strip, Qt::NoButton, QPointF(10, 5));
    EXPECT_EQ(form->pos(), QPoint(60, 40)); // the drag ended with the release
}

// --- Hover pictures of the table's buttons ---

TEST_F(ChromeTest, EveryButtonHoversOnEnterAndTheSurfacesRestoreIt)
{
    struct ButtonCase
    {
        ImageControl *button;
        HoverPair pictures;
        QWidget *restorer; // a surface that restores it
        QWidget *notRestorer;
    };
    std::vector<ButtonCase> cases;
    for (int i = 0; i < 9; ++i)
        cases.push_back({form->AnNiu[std::size_t(i)], AnNiuPictures(i),
                         i % 2 ? form->imgDilan : form->Pic1, form->imgLocation});
    for (int i = 0; i < 6; ++i)
        cases.push_back({form->Operation[std::size_t(i)], OperationPictures(i),
                         i % 2 ? form->Pic1 : form->imgDilan, form->imgLocation});
    for (int i = 0; i < 2; ++i)
        cases.push_back(
            {form->btnJiaofen[std::size_t(i)], JiaofenPictures(i), form->Pic1, form->imgDilan});
    cases.push_back({form->imgword1, WordTabPictures(1), form->imgLocation, form->Pic1});
    cases.push_back({form->imgword2, WordTabPictures(2), form->imgLocation, form->imgDilan});

    for (const ButtonCase &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        const QPixmap normal = BuiltInPicture(c.pictures.normal);
        const QPixmap hover = BuiltInPicture(c.pictures.hover);
        ASSERT_FALSE(SamePicture(normal, hover));
        Enter(c.button);
        EXPECT_TRUE(SamePicture(c.button->pixmap(), hover));
        Move(c.button);
        EXPECT_TRUE(SamePicture(c.button->pixmap(), hover));
        Move(c.notRestorer);
        EXPECT_TRUE(SamePicture(c.button->pixmap(), hover));
        Move(c.restorer);
        EXPECT_TRUE(SamePicture(c.button->pixmap(), normal));
    }
    EXPECT_EQ(std::count(g_AnNiuHover.begin(), g_AnNiuHover.end(), true), 0);
    EXPECT_FALSE(g_bWord1Hover || g_bWord2Hover);
}

TEST_F(ChromeTest, AMoveOverALabelIsTheLabelsNotTheSurfaces)
{
    Enter(form->AnNiu[5]);
    // Labels and lists lying on the surface keep their moves; only the bare surface restores.
    for (QWidget *w : std::initializer_list<QWidget *>{form->Nid[0], form->Location,
                                                       form->Sysmsg[0], form->lbwealth}) {
        w->show();
        Move(w);
        EXPECT_TRUE(g_AnNiuHover[5]) << w->objectName().toStdString();
    }
    Move(form->Pic1);
    EXPECT_FALSE(g_AnNiuHover[5]);
}

TEST_F(ChromeTest, ReadyButtonUsesTheStartPairBeforeTheFirstGame)
{
    ImageControl *ready = form->AnNiu[2];
    Enter(ready);
    EXPECT_TRUE(SamePicture(ready->pixmap(), BuiltInPicture(155)));
    Move(form->imgDilan);
    EXPECT_TRUE(SamePicture(ready->pixmap(), BuiltInPicture(154)));
    g_bFirstStart = false; // the first ready press
    Enter(ready);
    EXPECT_TRUE(SamePicture(ready->pixmap(), BuiltInPicture(157)));
    Move(form->imgDilan);
    EXPECT_TRUE(SamePicture(ready->pixmap(), BuiltInPicture(156)));
    g_bFirstStart = true;
    g_juNum = 1; // a game played
    EXPECT_EQ(AnNiuPictures(2).normal, 156);
}

TEST_F(ChromeTest, SmallScreenButtonsUseTheSmallSet)
{
    g_sngScaleX = g_sngScaleY = 0.78125f;
    InitPictureIds();
    EXPECT_EQ(AnNiuPictures(0).hover, 151);
    EXPECT_EQ(AnNiuPictures(1).normal, 283);
    EXPECT_EQ(AnNiuPictures(8).hover, 281 + 19);
    g_sngScaleX = g_sngScaleY = 1.0f;
    InitPictureIds();
}

TEST_F(ChromeTest, ADisabledPlayButtonKeepsItsDisabledLook)
{
    ImageControl *play = form->Operation[0];
    Enter(play);
    const QPixmap disabled = BuiltInPicture(PictureId(g_OpRes, 2));
    play->setPixmap(disabled);
    play->setEnabled(false);
    Move(form->Pic1);
    EXPECT_FALSE(g_OpHover[0]);
    EXPECT_TRUE(SamePicture(play->pixmap(), disabled));
}

TEST_F(ChromeTest, WealthTooltipNamesTheMultiplierWhileThereIsOne)
{
    form->lbwealth->setText(QStringLiteral("10"));
    form->lbwealth->show();
    Move(form->lbwealth);
    EXPECT_TRUE(form->Imgwealth->toolTip().isEmpty());
    isWealthMutiple = 10;
    Move(form->lbwealth);
    EXPECT_EQ(form->Imgwealth->toolTip(), QStringLiteral("财富加倍 ×10"));
    EXPECT_EQ(form->lbwealth->toolTip(), QStringLiteral("财富加倍 ×10"));
    form->lbwealth->setText(QStringLiteral("20"));
    Move(form->Imgwealth);
    EXPECT_EQ(form->lbwealth->toolTip(), QStringLiteral("财富加倍 ×20"));
    isWealthMutiple = 0;
    form->lbwealth->setText(QStringLiteral("5"));
    Move(form->Imgwealth);
    EXPECT_EQ(form->lbwealth->toolTip(), QStringLiteral("财富加倍 ×20")); // left as it was
}

// A person's look: the framed window at 1280x1024 with the mouse on the settings button and
// on the close picture.
TEST_F(ChromeTest, ScreenshotOfTheFramedWindowWithAHoveredButton)
{
    Enter(form->AnNiu[3]);
    Move(form->ImgClose[0]);
    const QImage shot = form->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1040, 796));
    const QString path = QDir(QStringLiteral(MORVASK_SCREENSHOT_DIR))
                             .filePath(QStringLiteral("chrome-1280x1024-hover.png"));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();

    // The hovered button's pixels are its hover picture's, where the table puts it.
    const QImage hover = BuiltInPicture(159).toImage().scaled(60, 30, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation);
    const QPoint at = form->AnNiu[3]->mapTo(form.get(), QPoint(30, 15));
    EXPECT_EQ(shot.pixel(at), hover.pixel(30, 15));
    const QImage close = BuiltInPicture(422).toImage();
    EXPECT_EQ(shot.pixel(form->ImgClose[0]->geometry().topLeft() + QPoint(8, 8)),
              close.pixel(8, 8));
}

} // namespace
