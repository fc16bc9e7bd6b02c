// A tick of the scheduler that changes nothing paints nothing: the countdown and the button
// pictures are set only where they differ. Paints are counted on the real widgets.
#include "chrome_test_support.h"

#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "platform/sound_device.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/controls/picture_ids.h"
#include "table/display/label_updates.h"
#include "table/main_form.h"
#include "table/sound/sound.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the paint events reaching one widget through an event filter installed at construction,
// so a test can tell whether an update really repainted it.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes every event on, so the widget still paints as usual while being
        // counted.
        return false;
    }
};

class IdlePaintTest : public testing::Test
{
protected:
    // A sound factory that yields no device keeps the tests silent; the countdown label and button
    // 1 get fixed geometry and are shown, then events settle so their first paints are over before
    // any counting starts.
    void SetUp() override
    {
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        InitPictureIds();
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
        form->setGeometry(0, 0, 1024, 768);
        form->Number->setGeometry(500, 400, 24, 24);
        form->Number->show();
        form->AnNiu[1]->setGeometry(648, 699, 60, 30);
        form->AnNiu[1]->show();
        form->show();
        Settle();
    }
    void TearDown() override
    {
        form.reset();
        SetSoundDeviceFactory(nullptr);
        g_TimerOn.fill(false);
        g_bLoggedIn = false;
    }
    // Several passes let updates posted while handling events, and the paints they cause, arrive
    // before counting.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<MainForm> form;
};

TEST_F(IdlePaintTest, SettingWhatALabelAlreadyShowsPaintsNothing)
{
    // The first round puts the values in place, so the five rounds below only repeat what is
    // already shown.
    SetLabelText(form->Number, QStringLiteral("7"));
    SetLabelColour(form->Number, QColor(0x00ff00));
    ShowGifPicture(PictureId(g_ButtonRes, 2), form->AnNiu[1]);
    Settle();
    // Installed after the first settle so the first round's paints are not counted.
    PaintCounter number(form->Number), button(form->AnNiu[1]);
    for (int i = 0; i < 5; ++i) {
        SetLabelText(form->Number, QStringLiteral("7"));
        SetLabelColour(form->Number, QColor(0x00ff00));
        ShowGifPicture(PictureId(g_ButtonRes, 2), form->AnNiu[1]);
        Settle();
    }
    EXPECT_EQ(number.paints, 0);
    EXPECT_EQ(button.paints, 0);

    // A new colour and a new picture must each reach their widget and repaint it.
    SetLabelColour(form->Number, QColor(0xff0000));
    ShowGifPicture(PictureId(g_ButtonRes, 3), form->AnNiu[1]);
    Settle();
    EXPECT_GT(number.paints, 0);
    EXPECT_GT(button.paints, 0);
    EXPECT_EQ(form->Number->palette().color(QPalette::WindowText), QColor(0xff0000));

    // A picture put there some other way is replaced again.
    form->AnNiu[1]->setPixmap(chrome_test::BuiltInPicture(PictureId(g_ButtonRes, 2)));
    // The comparison is with the picture as built in, so a pixmap set directly on the control does
    // not count as already shown.
    ShowGifPicture(PictureId(g_ButtonRes, 3), form->AnNiu[1]);
    EXPECT_TRUE(chrome_test::SamePicture(form->AnNiu[1]->pixmap(),
                                         chrome_test::BuiltInPicture(PictureId(g_ButtonRes, 3))));
}

// Ticks 1 to 19 stay within the same second, so the scheduler sets the label to the 10 and the
// green it already shows and nothing paints; the 20th tick turns the text to 9.
TEST_F(IdlePaintTest, CountdownTicksPaintOnlyWhenTheSecondChanges)
{
    g_bLoggedIn = true;
    g_nCountdown = 10;
    g_TimerOn[kSlotReadyCountdown] = true;
    g_TimerTicks[kSlotReadyCountdown] = 0;
    SetLabelText(form->Number, QStringLiteral("10"));
    SetLabelColour(form->Number, QColor::fromRgb(kCountdownGreen));
    Settle();
    PaintCounter number(form->Number);
    for (int tick = 1; tick < 20; ++tick) {
        TimerBong_Timer();
        Settle();
    }
    EXPECT_EQ(number.paints, 0);
    TimerBong_Timer(); // the 20th tick: one second
    Settle();
    EXPECT_EQ(form->Number->text(), QStringLiteral("9"));
    EXPECT_GT(number.paints, 0);
    form->TimerBong->stop();
}

} // namespace
