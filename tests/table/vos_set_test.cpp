// The sound settings dialog on the offscreen platform, with the game's connections to the
// window and a recording sound device: every switch applies at once, OK keeps, Cancel takes
// back what changed since the dialog was last closed.
#include "chrome_test_support.h"

#include "game/input/window_signal_connections_chrome.h"
#include "platform/sound_device.h"
#include "platform/windows_path.h"
#include "recording_sound_device.h"
#include "table/controls/picture_ids.h"
#include "table/controls/scale.h"
#include "table/dialogs/vos_set_form.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using chrome_test::BuiltInPicture;
using chrome_test::Press;
using chrome_test::Release;
using chrome_test::SamePicture;

// A left-button press followed by its release on the same widget.
void Click(QWidget *w)
{
    Press(w, Qt::LeftButton);
    Release(w, Qt::LeftButton);
}

// Builds a 1024x768 table with the sound dialog's globals all on and the green table chosen, and
// music already playing on a recording device. The factory has to be installed before InitSound,
// because the check that `sound` is set relies on it.
class VosSetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program in <tmp>/bin with the shared music beside it, so the recording device
        // "plays" the music file.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("common/music")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        // Opening for writing creates the file, and an empty one is enough for the recording
        // device.
        QFile music(dir.filePath(QStringLiteral("common/music/majiang.wav")));
        ASSERT_TRUE(music.open(QIODevice::WriteOnly));
        music.close();
        // The program folder is set first, and SetSoundPaths runs with it in place.
        platform::SetProgramFolderForTesting(dir.filePath(QStringLiteral("bin")));
        SetSoundPaths();

        // The fixture keeps a non-owning pointer to the latest device made, while ownership goes
        // to the caller.
        SetSoundDeviceFactory([this] {
            auto device = std::make_unique<testing_support::RecordingSoundDevice>();
            sound = device.get();
            return std::unique_ptr<platform::SoundDevice>(std::move(device));
        });
        // Full scale; the small-screen test lowers it after SetUp.
        g_sngScaleX = g_sngScaleY = 1.0f;
        InitPictureIds();
        // With every switch on and the table green, each row starts by offering the opposite
        // state.
        g_bMusicOn = g_bSystemSound = g_bFunctionSound = true;
        g_bBlueTable = false;
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
        form->setGeometry(0, 0, 1024, 768);
        InitSound(form.get());
        PlayWave(g_SoundFile[1], true); // the music runs, as after the start-up
        // Without these connections the clicks on the dialog's buttons would reach no handler.
        ConnectChromeWindowSignals(*form);
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->wave.playing);
    }
    void TearDown() override
    {
        // The globals are put back to SetUp's values, so the next test starts from the same state.
        form.reset();
        SetSoundDeviceFactory(nullptr);
        platform::SetProgramFolderForTesting({});
        g_SoundFile.fill(QString());
        g_bMusicOn = g_bSystemSound = g_bFunctionSound = true;
        g_bBlueTable = false;
        g_sngScaleX = g_sngScaleY = 1.0f;
    }

    // After VosSet.Unload, the next call here gives a freshly loaded dialog, and the last test
    // relies on that.
    VosSetForm &Dialog() { return *form->VosSet; }
    // The picture on a row's switch, which names the state a click would switch to.
    QPixmap Offered(int row) { return Dialog().Command2[std::size_t(row)]->pixmap(); }
    // The built-in picture for an entry of the dialog's picture table.
    QPixmap Dialogue(int entry) { return BuiltInPicture(PictureId(g_DialogRes, entry)); }
    // The table surface's pixels, in one format so images compare pixel by pixel.
    QImage Surface() { return Pixels(form->Pic1->pixmap()); }
    static QImage Pixels(const QPixmap &p)
    {
        return p.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QTemporaryDir dir;
    testing_support::RecordingSoundDevice *sound = nullptr;
    std::unique_ptr<MainForm> form;
};

TEST_F(VosSetTest, LoadPlacesTheRowsAndOffersTheOtherState)
{
    VosSetForm &d = Dialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("音效设置"));
    // OK and Cancel sit on one line, 91 px apart.
    EXPECT_EQ(d.Command1[0]->geometry(), QRect(28, 264, 65, 30));
    EXPECT_EQ(d.Command1[1]->geometry(), QRect(28 + 91, 264, 65, 30));
    EXPECT_TRUE(SamePicture(d.Command1[0]->pixmap(), Dialogue(0)));
    EXPECT_TRUE(SamePicture(d.Command1[1]->pixmap(), Dialogue(2)));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRect label = d.Image1[std::size_t(i)]->geometry();
        // right() is the label's last pixel, so a label at x 10 and 100 wide ends at 109 and its
        // switch starts at 130, 3 px lower.
        EXPECT_EQ(d.Command2[std::size_t(i)]->geometry(),
                  QRect(label.right() + 1 + 20, label.top() + 3, 65, 30));
        EXPECT_FALSE(d.Command2[std::size_t(i)]->isHidden());
        // The four row labels are built-in pictures 415 to 418 in order.
        EXPECT_TRUE(SamePicture(d.Image1[std::size_t(i)]->pixmap(), BuiltInPicture(415 + i)));
        EXPECT_FALSE(d.Pending(i));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SamePicture(Offered(i), Dialogue(4))) << i; // "关闭" while on
    EXPECT_TRUE(SamePicture(Offered(3), Dialogue(6)));          // "蓝底" while green
}

TEST_F(VosSetTest, MusicOffThenCancelStartsItAgainFromTheBeginning)
{
    Click(Dialog().Command2[0]);
    EXPECT_FALSE(g_bMusicOn);
    EXPECT_FALSE(sound->wave.playing);
    EXPECT_TRUE(SamePicture(Offered(0), Dialogue(5))); // "开启"
    EXPECT_TRUE(Dialog().Pending(0));

    // The count of music starts is taken before Cancel, so exactly one restart shows up.
    const int starts = sound->wave.starts;
    // Command1[1] is Cancel: it hides the dialog and takes back the music switch.
    Click(Dialog().Command1[1]);
    EXPECT_TRUE(Dialog().isHidden());
    EXPECT_TRUE(g_bMusicOn);
    EXPECT_TRUE(sound->wave.playing);
    EXPECT_TRUE(sound->wave.looping);
    EXPECT_EQ(sound->wave.starts, starts + 1);
    EXPECT_DOUBLE_EQ(sound->wave.volume, 1.0); // SetWaveVolume(3000): full volume
    EXPECT_TRUE(SamePicture(Offered(0), Dialogue(4)));
    EXPECT_FALSE(Dialog().Pending(0));
}

TEST_F(VosSetTest, OffAndOnAgainThenCancelLeavesTheMusicPlaying)
{
    Click(Dialog().Command2[0]);
    Click(Dialog().Command2[0]);
    EXPECT_TRUE(sound->wave.playing);
    EXPECT_FALSE(Dialog().Pending(0));
    // The device's log before Cancel; an equal log afterwards means no call reached the device.
    const QStringList before = sound->log;
    Click(Dialog().Command1[1]);
    EXPECT_EQ(sound->log, before); // Cancel touched nothing
    EXPECT_TRUE(g_bMusicOn);
}

TEST_F(VosSetTest, BlueTableThenCancelRepaintsTheGreenTable)
{
    const QImage green = Surface();
    // The green table starts as pic3's picture, and the blue one is pic4's.
    ASSERT_EQ(green, Pixels(form->pic3->pixmap()));
    Click(Dialog().Command2[3]);
    EXPECT_TRUE(g_bBlueTable);
    EXPECT_EQ(Surface(), Pixels(form->pic4->pixmap()));
    EXPECT_NE(Surface(), green);
    EXPECT_TRUE(SamePicture(Offered(3), Dialogue(7))); // "绿底" while blue
    Click(Dialog().Command1[1]);
    EXPECT_FALSE(g_bBlueTable);
    EXPECT_EQ(Surface(), green);
    EXPECT_TRUE(SamePicture(Offered(3), Dialogue(6)));
}

TEST_F(VosSetTest, TableChangeKeepsTheTitleBarOffAnUnframedTable)
{
    // No frame at 1024x768: the title-bar controls stay behind the surface after the change.
    Click(Dialog().Command2[3]);
    // children() is in stacking order, so a lower index lies behind Pic1.
    const QObjectList &order = form->children();
    for (QWidget *w : std::initializer_list<QWidget *>{form->ImgClose[0], form->ImgMin[0],
                                                       form->LbMove, form->lcaption})
        EXPECT_LT(order.indexOf(w), order.indexOf(form->Pic1)) << w->objectName().toStdString();
}

TEST_F(VosSetTest, SmallScreenTableRowDoesNothing)
{
    // The scale changes after the form was built at full scale, so only the click sees the small
    // screen.
    g_sngScaleX = g_sngScaleY = 0.78125f;
    const QImage before = Surface();
    const QPixmap offered = Offered(3);
    Click(Dialog().Command2[3]);
    EXPECT_TRUE(Dialog().Pending(3)); // only the pending flag
    EXPECT_FALSE(g_bBlueTable);
    EXPECT_EQ(Surface(), before);
    EXPECT_TRUE(SamePicture(Offered(3), offered));
    Click(Dialog().Command1[1]);
    EXPECT_FALSE(g_bBlueTable);
    EXPECT_EQ(Surface(), before);
}

TEST_F(VosSetTest, OkKeepsEverySwitchAndClearsThePendingFlags)
{
    // Row 2 is switched twice and ends on, while rows 0, 1 and 3 are switched once each.
    for (int row : {1, 2, 3, 2, 0})
        Click(Dialog().Command2[std::size_t(row)]);
    Click(Dialog().Command1[0]);
    EXPECT_TRUE(Dialog().isHidden());
    EXPECT_FALSE(g_bMusicOn);
    EXPECT_FALSE(g_bSystemSound);
    EXPECT_TRUE(g_bFunctionSound);
    EXPECT_TRUE(g_bBlueTable);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Dialog().Pending(i)) << i;
    EXPECT_TRUE(SamePicture(Offered(1), Dialogue(5)));
    EXPECT_TRUE(SamePicture(Offered(2), Dialogue(4)));
    // Cancel after the OK takes back nothing of it.
    Click(Dialog().Command1[1]);
    EXPECT_FALSE(g_bMusicOn);
    EXPECT_TRUE(g_bBlueTable);
    EXPECT_FALSE(sound->wave.playing);

    // Loaded again after an unload, the buttons follow the switches as they were left.
    form->VosSet.Unload();
    EXPECT_TRUE(SamePicture(Offered(0), Dialogue(5)));
    EXPECT_TRUE(SamePicture(Offered(1), Dialogue(5)));
    EXPECT_TRUE(SamePicture(Offered(3), Dialogue(7)));
}

TEST_F(VosSetTest, ScreenshotOfTheDialog)
{
    Click(Dialog().Command2[1]); // the system sounds off: its row offers "开启"
    Dialog().show();
    const QImage shot = Dialog().grab().toImage();
    // The screenshot folder comes from the build's MORVASK_SCREENSHOT_DIR macro.
    const QString path =
        QDir(QStringLiteral(MORVASK_SCREENSHOT_DIR)).filePath(QStringLiteral("vos-set.png"));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    // The "开启" picture scaled to the 65x30 button; its pixel at 32,15 should match the shot at the
    // button's centre.
    const QImage on =
        Dialogue(5).toImage().scaled(65, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint at = Dialog().Command2[1]->geometry().topLeft() + QPoint(32, 15);
    EXPECT_EQ(shot.pixel(at), on.pixel(32, 15));
}

} // namespace
