// The control on the offscreen platform: properties, loads, run states, the timer, the property
// bag and input events. Animation ticks are driven by firing the armed timer, except where the
// test is about the real event loop.
#include "anigif/uc_ani_gif.h"

#include "gif_test_bytes.h"
#include "platform/waits.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

using anigif::Picture;
using giftest::Filled;
using giftest::GifBytes;

// Frame pixels hold palette indices, and each test reads index k back as kColours[k] from a grab
// with the alpha masked off. So a frame filled with index 2 must show kColours[2].
constexpr std::uint32_t kColours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                      0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
// The same eight values as a vector, passed as the palette to every GifBytes header in this file.
const std::vector<std::uint32_t> kEightColours(std::begin(kColours), std::end(kColours));

// Frames of 4x4 filled with index k (1-based), each with its delay in hundredths.
QByteArray Frames(std::vector<int> delaysCs, int loops = -1, int disposal = 1)
{
    // Builds a 4x4 GIF89a with one frame per entry of delaysCs. Frame k is filled entirely with
    // index k, so index 0 never appears in these frames.
    GifBytes g;
    g.Header("GIF89a", 4, 4, kEightColours);
    // A loop block is written only for loops >= 0. The default of -1 leaves it out, and
    // LoopCountComesFromEveryLoad shows such a file reads as Loops() == 0.
    if (loops >= 0)
        g.Loop(loops);
    // Each frame gets a control block with the shared disposal and its own delay, then a
    // full-canvas image. The index is k + 1, so the first frame uses index 1 rather than 0.
    for (std::size_t k = 0; k < delaysCs.size(); ++k)
        g.Control(disposal, delaysCs[k])
            .Image(0, 0, 4, 4, Filled(4, 4, static_cast<std::uint8_t>(k + 1)));
    g.Trailer();
    return g.ToQByteArray();
}

QByteArray ThreeFrames(int loops = -1)
{
    // The delays are 0, 10 and 2 hundredths, which is 0, 100 and 20 ms. Under the default 50 ms
    // minimum the timer arms at 50, 100 and 50 in turn.
    return Frames({0, 10, 2}, loops);
}

QRgb ShownColour(ucAniGIF &w)
{
    // Pixel (1,1) lies inside the picture in a 4x4 control. Masking with 0xFFFFFF drops alpha so
    // the value compares directly against kColours.
    return w.grab().toImage().pixel(1, 1) & 0xFFFFFF;
}

class Control : public testing::Test
{
protected:
    // The window colour differs from every palette entry. This lets a test tell an empty control
    // apart: the background reads 0x804020.
    void SetUp() override
    {
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x40, 0x20));
        w.setPalette(pal);
        // At 4x4 the control matches the Frames canvas, so grabbed pixels map to picture pixels.
        w.resize(4, 4);
    }
    ucAniGIF w;
};

TEST_F(Control, StartsWithItsDefaults)
{
    EXPECT_EQ(w.MinFrameDelay(), 50);
    EXPECT_EQ(w.Stretch(), 1);
    EXPECT_EQ(w.DelayAnimation(), 1);
    EXPECT_EQ(w.Mirrored(), 0);
    EXPECT_EQ(w.Loops(), 0);
    EXPECT_EQ(w.Action(), 0);
    // LoopsRemaining() of -1 marks a control with nothing on show, as the failed-load and stop
    // tests also expect.
    EXPECT_EQ(w.LoopsRemaining(), -1);
    EXPECT_EQ(w.FrameCount(), 0);
    EXPECT_TRUE(w.Enabled());
    EXPECT_EQ(w.MousePointer(), 0);
    EXPECT_TRUE(w.MouseIcon().IsNull());
    EXPECT_TRUE(w.AnimatedGIF().IsNull());
}

TEST_F(Control, PropertiesClampIgnoreAndNotify)
{
    QStringList notified;
    // Records every PropertyChanged name. Out-of-range values and values equal to the current one
    // must add nothing, so the final list is the exact trace of accepted changes.
    QObject::connect(&w, &ucAniGIF::PropertyChanged, [&](const QString &n) { notified << n; });

    // -1 and 5 fall outside the stretch modes and are ignored. 1 is already the default, so no
    // notice is sent until 2.
    w.SetStretch(-1);
    w.SetStretch(5);
    w.SetStretch(1);
    EXPECT_EQ(w.Stretch(), 1);
    w.SetStretch(2);
    EXPECT_EQ(w.Stretch(), 2);

    // The minimum is clamped to 10..32700. A value of 5 becomes 10 and 40000 becomes 32700, each
    // notifying "Delay". Setting 32700 again is unchanged and silent.
    w.SetMinFrameDelay(5);
    EXPECT_EQ(w.MinFrameDelay(), 10);
    w.SetMinFrameDelay(40000);
    EXPECT_EQ(w.MinFrameDelay(), 32700);
    w.SetMinFrameDelay(32700);

    // Negative loop counts are taken as their magnitude, so -3 becomes 3. INT_MIN has no positive
    // counterpart and comes out as INT_MAX.
    w.SetLoops(-3);
    EXPECT_EQ(w.Loops(), 3);
    w.SetLoops(3);
    w.SetLoops(std::numeric_limits<int>::min());
    EXPECT_EQ(w.Loops(), std::numeric_limits<int>::max());

    w.SetMirrored(4);
    w.SetMirrored(-1);
    EXPECT_EQ(w.Mirrored(), 0);
    w.SetMirrored(2);
    EXPECT_EQ(w.Mirrored(), 2);

    w.SetDelayAnimation(4);
    w.SetDelayAnimation(1);
    w.SetDelayAnimation(3);
    EXPECT_EQ(w.DelayAnimation(), 3);

    w.SetEnabled(false);
    EXPECT_FALSE(w.Enabled());
    // Setting the pointer sends no PropertyChanged, which is why "MousePointer" is missing from
    // the expected list. Pointer 11 maps to Qt::WaitCursor.
    w.SetMousePointer(11);
    EXPECT_EQ(w.MousePointer(), 11);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    // Setting a null icon notifies "MouseIcon" and also drops MousePointer back to 0.
    w.SetMouseIcon(Picture());
    EXPECT_EQ(w.MousePointer(), 0) << "no icon means the default pointer";

    // FrameCount is read-only here: the setter changes nothing and notifies nothing.
    w.SetFrameCount(9);
    EXPECT_EQ(w.FrameCount(), 0);

    EXPECT_EQ(notified, (QStringList{"Stretch", "Delay", "Delay", "Loops", "Loops", "Mirrored",
                                     "DelayAnimation", "Enabled", "MouseIcon"}));
}

TEST_F(Control, FailedLoadsLeaveTheControlEmpty)
{
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.FrameCount(), 3);

    // An empty array fails and also clears what was loaded before. Frame count, width and
    // LoopsRemaining all reset, and the timer is disarmed, which reads as -1.
    EXPECT_FALSE(w.LoadAnimatedGIF_Array(QByteArray()));
    EXPECT_EQ(w.FrameCount(), 0);
    EXPECT_EQ(w.ActualWidth(), 0);
    EXPECT_EQ(w.LoopsRemaining(), -1);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);

    // A valid signature with nothing after it still fails.
    EXPECT_FALSE(w.LoadAnimatedGIF_Array(QByteArray("GIF89a but nothing else")));
    EXPECT_FALSE(w.LoadAnimatedGIF_File(QStringLiteral("/nonexistent/missing.gif")));
    QTemporaryDir dir;
    EXPECT_FALSE(w.LoadAnimatedGIF_File(dir.path())) << "a folder is not a file";

    // A missing file right after a load that still holds its bytes loads nothing either.
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    // The bytes from the previous successful load do not count as a fallback. A missing file
    // empties the control.
    EXPECT_FALSE(w.LoadAnimatedGIF_File(QStringLiteral("/nonexistent/missing.gif")));
    EXPECT_EQ(w.FrameCount(), 0);
}

TEST_F(Control, LoadsFromAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clock.gif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The loop block of 4 written here becomes Loops() after the file load.
    f.write(ThreeFrames(4));
    f.close();
    ASSERT_TRUE(w.LoadAnimatedGIF_File(path));
    EXPECT_EQ(w.FrameCount(), 3);
    EXPECT_EQ(w.Loops(), 4);
}

TEST_F(Control, SingleFramePictureIsShownStopped)
{
    // A single frame is never animated. Action stays 0 and no timer is armed, yet LoopsRemaining()
    // is 0 rather than -1, because a frame is on show.
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(Frames({5})));
    EXPECT_EQ(w.Action(), 0);
    EXPECT_EQ(w.FrameCount(), 1);
    EXPECT_EQ(w.LoopsRemaining(), 0);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    // Starting a one-frame picture is ignored.
    w.SetAction(1);
    EXPECT_EQ(w.Action(), 0);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    EXPECT_EQ(ShownColour(w), kColours[1]);

    // The rebuild for a new stretch mode keeps frame 1 on show.
    w.SetStretch(2);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(ShownColour(w), kColours[1]);
}

TEST_F(Control, LoopCountComesFromEveryLoad)
{
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames(3)));
    EXPECT_EQ(w.Loops(), 3);
    // SetLoops(7) is overwritten by the next load, whose file has no loop block and so gives 0.
    w.SetLoops(7);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.Loops(), 0) << "a file without a loop count loops endlessly";
    // Setting Loops after a load also resets LoopsRemaining() to the new count.
    w.SetLoops(1);
    EXPECT_EQ(w.Loops(), 1);
    EXPECT_EQ(w.LoopsRemaining(), 1);
}

TEST_F(Control, StopStepAndRewind)
{
    // Mode 0 decodes every frame during the load and starts at once, so Action() is 1 straight
    // after it.
    w.SetDelayAnimation(0);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.Action(), 1);
    // Stepping advances one frame and leaves the control paused with the timer off. Here it goes
    // from frame 1 to frame 2 and Action() becomes 2.
    w.SetAction(3);
    EXPECT_EQ(w.CurrentFrameForTesting(), 2);
    EXPECT_EQ(w.Action(), 2);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    // Two more steps go 2→3→1, since stepping past the last frame wraps to the first.
    w.SetAction(3);
    w.SetAction(3);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1) << "stepping wraps";
    w.SetAction(7);
    EXPECT_EQ(w.Action(), 2) << "unknown actions are ignored";

    // Stopping keeps the decoded frames but reports FrameCount() 0 and LoopsRemaining() -1. After
    // that only a new load can start anything, and the fixture's background shows through.
    w.SetAction(0);
    EXPECT_EQ(w.Action(), 0);
    EXPECT_EQ(w.FrameCount(), 0) << "the frames are held but none is on show";
    EXPECT_EQ(w.LoopsRemaining(), -1);
    w.SetAction(1);
    EXPECT_EQ(w.Action(), 0) << "nothing to start until the next load";
    EXPECT_EQ(ShownColour(w), 0x804020u) << "the background shows";
}

TEST_F(Control, TimerUsesTheFrameDelayButNeverLessThanTheMinimum)
{
    w.SetDelayAnimation(0);
    // Frame 1's 0 ms delay is raised to the 50 ms minimum. Frame 2 then arms at its own 100 ms.
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames())); // 0, 100 and 20 ms
    EXPECT_EQ(w.TimerIntervalForTesting(), 50);
    w.FireTimerForTesting();
    EXPECT_EQ(w.CurrentFrameForTesting(), 2);
    EXPECT_EQ(w.TimerIntervalForTesting(), 100);
    EXPECT_EQ(ShownColour(w), kColours[2]);
    // With the minimum lowered to 10, the next two armings come out as follows. Frame 3's 20 ms
    // now arms unchanged, and wrapping to frame 1 arms max(0, 10) = 10.
    w.SetMinFrameDelay(10);
    EXPECT_EQ(w.TimerIntervalForTesting(), 100) << "a new minimum waits for the next arming";
    w.FireTimerForTesting();
    EXPECT_EQ(w.TimerIntervalForTesting(), 20);
    w.FireTimerForTesting();
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 10);
}

TEST_F(Control, FiniteLoopsEndEmptyWithLoopsEnded)
{
    // The same fixture control is reloaded for each loop count. SetLoops after the load sets how
    // many passes remain.
    for (const int loops : {1, 2}) {
        SCOPED_TRACE(loops);
        w.SetDelayAnimation(0);
        ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
        w.SetLoops(loops);
        QSignalSpy ended(&w, &ucAniGIF::LoopsEnded);
        std::vector<int> shown{w.CurrentFrameForTesting()};
        // Fires until the timer disarms, recording the frame after each tick. The bound of 20 only
        // stops a run that never ends.
        while (w.TimerIntervalForTesting() >= 0 && shown.size() < 20) {
            w.FireTimerForTesting();
            shown.push_back(w.CurrentFrameForTesting());
        }
        // For loops = 2 the expected sequence is 1,2,3,1,2,3,0. The tick after the last frame of
        // the last pass empties the control instead of wrapping, and LoopsEnded fires once.
        std::vector<int> expected;
        for (int l = 0; l < loops; ++l)
            expected.insert(expected.end(), {1, 2, 3});
        expected.push_back(0); // frame 1 is not shown again: the control is empty
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(w.Action(), 0);
        EXPECT_EQ(w.LoopsRemaining(), -1);
    }
}

TEST_F(Control, EveryLoadCountsItsLoopsFromZero)
{
    QTemporaryDir dir;
    // Writes the bytes to one fixed file name in the temporary folder, so each file case
    // overwrites the previous file. A short write reports failure.
    const auto fromFile = [&dir](ucAniGIF &c, const QByteArray &gif) {
        const QString path = dir.filePath(QStringLiteral("next.gif"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(gif) != gif.size())
            return false;
        f.close();
        return c.LoadAnimatedGIF_File(path);
    };
    // Goes through a Picture built from the bytes. Success is judged by FrameCount(), since this
    // path reports no result of its own.
    const auto fromPicture = [](ucAniGIF &c, const QByteArray &gif) {
        c.SetAnimatedGIF(
            anigif::LoadPictureFromBytes({reinterpret_cast<const std::uint8_t *>(gif.constData()),
                                          static_cast<std::size_t>(gif.size())},
                                         static_cast<std::size_t>(gif.size())));
        return c.FrameCount() > 0;
    };
    const auto fromBytes = [](ucAniGIF &c, const QByteArray &gif) {
        return c.LoadAnimatedGIF_Array(gif);
    };
    // Covers three load paths. Each case is checked against a control that has already used up two
    // of its loops.
    const struct
    {
        const char *load;
        std::function<bool(ucAniGIF &, const QByteArray &)> run;
        int loops;
    } cases[] = {
        {"bytes", fromBytes, 3}, {"bytes", fromBytes, 1},     {"file", fromFile, 3},
        {"file", fromFile, 1},   {"picture", fromPicture, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.load << ", " << c.loops << " loops");
        // A fresh control per case, so no case depends on the fixture or on earlier cases.
        ucAniGIF control;
        control.SetDelayAnimation(0);
        ASSERT_TRUE(control.LoadAnimatedGIF_Array(ThreeFrames(3)));
        // Starting on frame 1, six ticks show 2,3,1,2,3,1. That wraps twice, and of the file's 3
        // loops 1 remains.
        for (int i = 0; i < 6; ++i)
            control.FireTimerForTesting();
        ASSERT_EQ(control.LoopsRemaining(), 1) << "two of three loops run";

        // Whatever path the new load takes, LoopsRemaining() must restart at the new file's count
        // rather than carry the old 1.
        ASSERT_TRUE(c.run(control, ThreeFrames(c.loops)));
        EXPECT_EQ(control.LoopsRemaining(), c.loops);
        QSignalSpy ended(&control, &ucAniGIF::LoopsEnded);
        int ticks = 0;
        while (control.TimerIntervalForTesting() >= 0 && ticks < 20) {
            control.FireTimerForTesting();
            ++ticks;
        }
        // Each pass takes three ticks: two advances and then either a wrap or, on the last pass,
        // the emptying tick. So the total is 3 × loops.
        EXPECT_EQ(ticks, 3 * c.loops) << "every loop of the new picture is shown";
        EXPECT_EQ(ended.count(), 1);
    }
}

TEST_F(Control, EndlessLoopsNeverEnd)
{
    w.SetDelayAnimation(0);
    // A loop block of 0 in the file means endless.
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames(0)));
    QSignalSpy ended(&w, &ucAniGIF::LoopsEnded);
    // Thirty ticks are ten full passes, ending back on frame 1. LoopsEnded never fires, and
    // LoopsRemaining() stays 0 for an endless picture.
    for (int i = 0; i < 30; ++i)
        w.FireTimerForTesting();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(w.LoopsRemaining(), 0);
}

TEST_F(Control, PauseRestartsTheFullDelayAndRewindResetsTheLoops)
{
    w.SetDelayAnimation(0);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    w.SetLoops(2);
    w.FireTimerForTesting(); // frame 2, 100 ms
    // Pausing disarms the timer. Resuming re-arms the whole 100 ms of frame 2, not whatever was
    // left of it.
    w.SetAction(2);
    EXPECT_EQ(w.Action(), 2);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    w.SetAction(1);
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 100);

    // The ticks go from frame 2 to 3 and then wrap to 1, using one of the two loops.
    w.FireTimerForTesting();
    w.FireTimerForTesting(); // wrapped once
    EXPECT_EQ(w.LoopsRemaining(), 1);
    // Rewinding puts frame 1 back on show and restores LoopsRemaining() to the full 2. It also
    // keeps the control running, armed at frame 1's 50 ms.
    w.SetAction(4);
    EXPECT_EQ(w.LoopsRemaining(), 2);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 50);
}

TEST_F(Control, DelayAnimationModes)
{
    w.SetDelayAnimation(0);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 50) << "decoded during the load and started";

    // Mode 1 shows frame 1 at once and arms 20 ms for a deferred pass.
    w.SetDelayAnimation(1);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 20) << "the deferred pass comes 20 ms later";
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(ShownColour(w), kColours[1]);
    // The first tick runs that deferred pass. It leaves frame 1 on show and arms frame 1's 50 ms,
    // so only the second tick advances to frame 2.
    w.FireTimerForTesting();
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 50);
    w.FireTimerForTesting();
    EXPECT_EQ(ShownColour(w), kColours[2]);

    // Modes 2 and 3 leave the loaded picture stopped on frame 1 after a tick. Once started by
    // hand, the next tick shows frame 2 fully decoded.
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        w.SetDelayAnimation(mode);
        ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
        w.FireTimerForTesting();
        EXPECT_EQ(w.Action(), 0);
        EXPECT_EQ(w.CurrentFrameForTesting(), 1);
        EXPECT_EQ(w.TimerIntervalForTesting(), -1);
        w.SetAction(1);
        EXPECT_EQ(w.Action(), 1);
        w.FireTimerForTesting();
        EXPECT_EQ(ShownColour(w), kColours[2]) << "fully decoded";
    }
}

// Whatever interrupts a deferred build before its second pass, the frames after the first are
// decoded when they are shown.
TEST_F(Control, InterruptingADeferredLoadKeepsTheSecondPass)
{
    // Pause, step and hide leave the control paused (2). Stretch and mirror rebuild while it keeps
    // running (1).
    const struct
    {
        const char *name;
        std::function<void(ucAniGIF &)> interrupt;
        int stateAfter;
    } cases[] = {
        {"pause", [](ucAniGIF &c) { c.SetAction(2); }, 2},
        {"step", [](ucAniGIF &c) { c.SetAction(3); }, 2},
        {"stretch", [](ucAniGIF &c) { c.SetStretch(2); }, 1},
        {"mirror", [](ucAniGIF &c) { c.SetMirrored(1); }, 1},
        {"hide", [](ucAniGIF &c) { c.hide(); }, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own control, shown so that hide() has an effect.
        ucAniGIF control;
        control.resize(4, 4);
        control.show();
        ASSERT_TRUE(control.LoadAnimatedGIF_Array(ThreeFrames()));
        // A 20 ms timer means the deferred second pass is still pending when the interrupt comes.
        ASSERT_EQ(control.TimerIntervalForTesting(), 20);
        c.interrupt(control);
        EXPECT_EQ(control.Action(), c.stateAfter);
        const auto &doc = control.DocumentForTesting();
        ASSERT_EQ(doc.FrameCount(), 3);
        // Every frame in the strip must hold its full fill. This proves the interrupt did not
        // leave frames 2 and 3 undecoded.
        for (int k = 1; k <= 3; ++k) {
            const auto &f = doc.Frame(k);
            EXPECT_EQ(doc.Strip.Area(f.Offset, f.Width, f.Height),
                      Filled(4, 4, static_cast<std::uint8_t>(k)))
                << "frame " << k;
        }
        // Shown again for the hide case. An interval above 20 means the timer now waits on a frame
        // delay rather than on the deferred pass.
        control.show();
        control.SetAction(1);
        EXPECT_EQ(control.Action(), 1);
        EXPECT_GT(control.TimerIntervalForTesting(), 20);
    }
}

// A load builds in the memory of the picture before it: what the new frames leave uncovered
// must still be index 0, and the new picture must show as in a control that never held another.
TEST_F(Control, LoadingAgainShowsNothingOfTheOldPicture)
{
    // The big picture is 8x6 with three frames of index 7. Index 7 must never appear in the small
    // picture's results.
    GifBytes big;
    big.Header("GIF89a", 8, 6, kEightColours);
    for (int k = 0; k < 3; ++k)
        big.Control(1, 1).Image(0, 0, 8, 6, Filled(8, 6, 7));
    big.Trailer();
    // In the small picture, frame 2 is a 2x2 patch at (1,1) whose control block takes a third
    // argument of 0.
    GifBytes small;
    small.Header("GIF89a", 4, 4, kEightColours)
        .Control(1, 1)
        .Image(0, 0, 4, 4, Filled(4, 4, 1))
        .Control(1, 1, 0)
        .Image(1, 1, 2, 2, giftest::Bytes{2, 0, 0, 3})
        .Trailer();

    // A reference control that only ever held the small picture. Its render is what w must match.
    ucAniGIF fresh;
    fresh.resize(4, 4);
    ASSERT_TRUE(fresh.LoadAnimatedGIF_Array(small.ToQByteArray()));
    // With background filling off, both renders start from the same 0xFF102030 fill, so only the
    // pictures decide the pixels.
    w.setAutoFillBackground(false);
    fresh.setAutoFillBackground(false);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(big.ToQByteArray()));
    w.SetAction(2);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(small.ToQByteArray()));
    // Brings w back to the reference size before the renders are compared.
    w.resize(4, 4);
    w.SetAction(2);
    fresh.SetAction(2);

    const auto &doc = w.DocumentForTesting();
    // The strip lays the frames side by side: frame 1 is 4 wide and frame 2 is 2 wide, giving 6.
    // Its height is the taller frame's 4.
    ASSERT_EQ(doc.Strip.Width(), 6);
    ASSERT_EQ(doc.Strip.Height(), 4);
    // This is the column from offset 4, 2 wide and 4 high. The first two rows are frame 2's data,
    // and the two rows below frame 2 must be 0, not the old picture's 7.
    EXPECT_EQ(doc.Strip.Area(4, 2, 4), (giftest::Bytes{2, 0, 0, 3, 0, 0, 0, 0}));
    ASSERT_FALSE(doc.Composition.IsNull());
    // The composition takes the new 4-pixel canvas width, not the old 8.
    EXPECT_EQ(doc.Composition.Width(), 4);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        if (k > 1) {
            w.SetAction(3);
            fresh.SetAction(3);
        }
        QImage ours(4, 4, QImage::Format_ARGB32_Premultiplied);
        QImage theirs(4, 4, QImage::Format_ARGB32_Premultiplied);
        ours.fill(0xFF102030);
        theirs.fill(0xFF102030);
        w.render(&ours, QPoint(), QRegion(), QWidget::RenderFlags());
        fresh.render(&theirs, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(ours, theirs);
        // Pixel (0,0) lies outside frame 2's patch at (1,1). With disposal 1, frame 1's index-1
        // colour stays there on both frames.
        EXPECT_EQ(ours.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    }
}

TEST_F(Control, MirroringSetBeforeALoadAppliesToItsFrames)
{
    GifBytes g;
    g.Header("GIF89a", 4, 1, kEightColours)
        .Control(1, 1)
        .Image(0, 0, 4, 1, giftest::Bytes{1, 2, 3, 4})
        .Control(1, 1)
        .Image(0, 0, 2, 1, giftest::Bytes{5, 6})
        .Trailer();
    // The test picture is 4x1 with two frames. Frame 1 is {1,2,3,4}; frame 2 is {5,6}, 2 wide at
    // left 0.
    w.resize(4, 1);
    // Mirror mode 1 is set before the load, and each delay mode must honour it.
    w.SetMirrored(1);
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        w.SetDelayAnimation(mode);
        ASSERT_TRUE(w.LoadAnimatedGIF_Array(g.ToQByteArray()));
        w.SetAction(2); // finishes a deferred build
        const auto &doc = w.DocumentForTesting();
        // Frame 1 is stored reversed as 4,3,2,1. Frame 2 is reversed to 6,5 at strip offset 4. Its
        // left moves to 4 − 0 − 2 = 2 so it still covers the same canvas columns.
        EXPECT_EQ(doc.Strip.Area(0, 4, 1), (giftest::Bytes{4, 3, 2, 1}));
        EXPECT_EQ(doc.Strip.Area(4, 2, 1), (giftest::Bytes{6, 5}));
        EXPECT_EQ(doc.Frame(2).Left, 2);
        EXPECT_EQ(w.Mirrored(), 1);
    }
    // Mirroring back while on show flips frames and canvas together.
    w.SetMirrored(0);
    const auto &doc = w.DocumentForTesting();
    EXPECT_EQ(doc.Strip.Area(0, 4, 1), (giftest::Bytes{1, 2, 3, 4}));
    EXPECT_EQ(doc.Frame(2).Left, 0);
}

TEST_F(Control, DesignModeShowsTheFirstFrameOnlyAndKeepsTheBytes)
{
    // In design mode the load decodes only frame 1 and starts nothing. The strip is therefore 4
    // wide, and later start and step requests are ignored.
    w.SetDesignMode(true);
    const QByteArray gif = ThreeFrames();
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(gif));
    EXPECT_EQ(w.Action(), 0);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    EXPECT_EQ(w.DocumentForTesting().Strip.Width(), 4) << "only the first frame is decoded";
    w.SetAction(1);
    w.SetAction(3);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    anigif::VariantMapPropertyBag bag;
    w.WriteProperties(bag);
    // The property bag still receives the complete original bytes, not just the decoded first
    // frame.
    EXPECT_EQ(bag.Values().value("GIF").toByteArray(), gif);
    // The dotted outline marks the control's edge, over the picture.
    w.resize(12, 12);
    const QImage shown = w.grab().toImage();
    int outline = 0;
    for (int x = 0; x < shown.width(); ++x)
        outline += (shown.pixel(x, 0) & 0xFFFFFF) != kColours[1] ? 1 : 0;
    EXPECT_GT(outline, 0);
    // Some but not all of the top row differs from the picture. A solid outline or no outline
    // would both fail. The centre pixel still shows the picture.
    EXPECT_LT(outline, shown.width()) << "dotted, not solid";
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, kColours[1]);
}

TEST_F(Control, PropertyBagKeysAndDefaults)
{
    anigif::VariantMapPropertyBag defaults;
    w.WriteProperties(defaults);
    // With every property at its default, only "GIF" is written.
    EXPECT_EQ(defaults.Values().keys(), QStringList{"GIF"}) << "defaults are not written";

    w.SetMinFrameDelay(70);
    w.SetStretch(4);
    w.SetLoops(2);
    w.SetDelayAnimation(0);
    w.SetMirrored(3);
    w.SetMousePointer(2);
    w.SetEnabled(false);
    anigif::VariantMapPropertyBag bag;
    w.WriteProperties(bag);
    // The bag keys do not match the accessor names: MinFrameDelay is "Delay", DelayAnimation is
    // "DelayLoad" and Mirrored is "Mirror". A null MouseIcon is not written.
    const QVariantMap &v = bag.Values();
    EXPECT_EQ(v.value("Delay").toInt(), 70);
    EXPECT_EQ(v.value("Stretch").toInt(), 4);
    EXPECT_EQ(v.value("Loops").toInt(), 2);
    EXPECT_EQ(v.value("DelayLoad").toInt(), 0);
    EXPECT_EQ(v.value("Mirror").toInt(), 3);
    EXPECT_EQ(v.value("MousePointer").toInt(), 2);
    EXPECT_EQ(v.value("Enabled").toBool(), false);
    EXPECT_FALSE(v.contains("MouseIcon"));

    ucAniGIF restored;
    restored.ReadProperties(bag);
    EXPECT_EQ(restored.MinFrameDelay(), 70);
    EXPECT_EQ(restored.Stretch(), 4);
    EXPECT_EQ(restored.DelayAnimation(), 0);
    EXPECT_EQ(restored.Mirrored(), 3);
    EXPECT_EQ(restored.MousePointer(), 2);
    EXPECT_FALSE(restored.Enabled());
    // The bag holds Loops 2, but without a picture the loop count is not read back.
    EXPECT_EQ(restored.Loops(), 0) << "no picture: the loop count is not read";
}

TEST_F(Control, ReadingTheBagLoadsItsPicture)
{
    const struct
    {
        const char *name;
        QVariantMap values;
        // frames is −1 where no frames should load and 0 where the picture's 3 frames are
        // expected.
        int frames, loops, delayMode;
    } cases[] = {
        {"loops from the file", {{"GIF", ThreeFrames(3)}}, 0, 3, 1},
        {"stored loops win", {{"GIF", ThreeFrames(3)}, {"Loops", 5}}, 0, 5, 1},
        {"a stored -1 delay mode reads as 1", {{"GIF", ThreeFrames()}, {"DelayLoad", -1}}, 0, 0, 1},
        {"no frames, no loops", {{"GIF", QByteArray("nonsense")}, {"Loops", 5}}, -1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ucAniGIF control;
        // Design mode keeps each read from starting an animation.
        control.SetDesignMode(true);
        control.ReadProperties(anigif::VariantMapPropertyBag(c.values));
        // A stored Loops wins over the file's count only when a picture loads. For "nonsense" the
        // stored 5 is dropped and Loops() stays 0.
        EXPECT_EQ(control.FrameCount(), c.frames < 0 ? 0 : 3);
        EXPECT_EQ(control.Loops(), c.loops);
        EXPECT_EQ(control.DelayAnimation(), c.delayMode);
    }
}

TEST_F(Control, AnimatedGifFromAPictureObject)
{
    const QByteArray gif = ThreeFrames(2);
    const Picture picture =
        anigif::LoadPictureFromBytes({reinterpret_cast<const std::uint8_t *>(gif.constData()),
                                      static_cast<std::size_t>(gif.size())},
                                     static_cast<std::size_t>(gif.size()));
    // The Picture carries the bytes, so setting it loads three frames and the file's loop count of
    // 2.
    ASSERT_FALSE(picture.IsNull());
    QStringList notified;
    QObject::connect(&w, &ucAniGIF::PropertyChanged, [&](const QString &n) { notified << n; });
    w.SetAnimatedGIF(picture);
    EXPECT_EQ(w.FrameCount(), 3);
    EXPECT_EQ(w.Loops(), 2);
    // Setting a null picture empties the control. Each of the two sets notifies "AnimatedGIF"
    // exactly once.
    w.SetAnimatedGIF(Picture());
    EXPECT_EQ(w.FrameCount(), 0);
    EXPECT_TRUE(w.AnimatedGIF().IsNull());
    EXPECT_EQ(notified, (QStringList{"AnimatedGIF", "AnimatedGIF"}));
}

TEST_F(Control, AnimatedGifGivesTheFrameOnShowAsAPicture)
{
    GifBytes g;
    // Frame 1 is 3x2 with rows {1,2,0} and {3,4,5}, and its control block takes 0 as a third
    // argument. Frame 2 is {6,7} at left 1.
    g.Header("GIF89a", 3, 2, kEightColours)
        .Control(1, 10, 0)
        .Image(0, 0, 3, 2, giftest::Bytes{1, 2, 0, 3, 4, 5})
        .Control(1, 10)
        .Image(1, 0, 2, 1, giftest::Bytes{6, 7})
        .Trailer();
    w.SetMirrored(1);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(g.ToQByteArray()));
    w.SetAction(2);
    const Picture first = w.AnimatedGIF();
    ASSERT_FALSE(first.IsNull());
    const QImage img = first.Image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(3, 2));
    // Mirrored as the strip holds it; the transparent index reads transparent.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(img.pixel(1, 0), 0xFF000000u | kColours[2]);
    EXPECT_EQ(img.pixel(2, 0), 0xFF000000u | kColours[1]);
    EXPECT_EQ(img.pixel(0, 1), 0xFF000000u | kColours[5]);

    // Stepping to frame 2 returns just its 2x1 image, mirrored to {7,6}, so pixel (0,0) is index
    // 7.
    w.SetAction(3);
    const Picture second = w.AnimatedGIF();
    ASSERT_EQ(second.Image().size(), QSize(2, 1)) << "the frame alone, not the composition";
    EXPECT_EQ(second.Image().pixel(0, 0) & 0xFFFFFF, kColours[7]);

    // The picture keeps its GIF bytes: set back, it is a one-frame picture of that frame.
    ucAniGIF other;
    // The returned picture keeps GIF bytes for its one frame. Loaded into another control, that
    // control reports one frame 2 wide.
    other.SetAnimatedGIF(second);
    EXPECT_EQ(other.FrameCount(), 1);
    EXPECT_EQ(other.ActualWidth(), 2);
}

TEST_F(Control, StretchModesSizeTheControl)
{
    GifBytes g;
    // The picture is a single 10x5 frame of index 2.
    g.Header("GIF89a", 10, 5, kEightColours).Image(0, 0, 10, 5, Filled(10, 5, 2)).Trailer();
    w.show(); // a hidden widget gets its resize events only when it is shown
    w.resize(40, 40);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(g.ToQByteArray()));
    // Uniform fit keeps the 2:1 aspect. A 40x40 control becomes 40 by 40×5/10 = 20.
    EXPECT_EQ(w.size(), QSize(40, 20)) << "uniform fit";
    w.SetStretch(4);
    // Mode 4 sizes the control to the picture's own 10x5.
    EXPECT_EQ(w.size(), QSize(10, 5));
    w.SetStretch(2);
    w.resize(30, 30);
    EXPECT_EQ(w.size(), QSize(30, 30)) << "fill keeps any size";
    const QImage shown = w.grab().toImage();
    // Under fill the corner pixel (29,29) still shows the picture, so it is stretched over all of
    // 30x30.
    EXPECT_EQ(shown.pixel(29, 29) & 0xFFFFFF, kColours[2]);
    w.SetStretch(0);
    w.resize(50, 3);
    // Unscaled mode caps the width at 10 but keeps the smaller height 3. ActualWidth and
    // ActualHeight still report the picture's 10x5.
    EXPECT_EQ(w.size(), QSize(10, 3)) << "unscaled: no larger than the picture";
    EXPECT_EQ(w.ActualWidth(), 10);
    EXPECT_EQ(w.ActualHeight(), 5);
}

TEST_F(Control, ReportOverAfterPaintingTheLastFrame)
{
    QSignalSpy over(&w, &ucAniGIF::reportOver);
    // Painting with nothing loaded reports 0 once.
    w.grab();
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.takeFirst().at(0).toInt(), 0) << "nothing loaded";

    w.SetDelayAnimation(0);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    // Painting frames 1 and 2 reports nothing. Only the paint of frame 3, the last, emits
    // reportOver, with 3.
    w.grab();
    w.SetAction(3);
    w.grab();
    EXPECT_EQ(over.count(), 0);
    w.SetAction(3);
    w.grab();
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.takeFirst().at(0).toInt(), 3);
}

TEST_F(Control, MouseEventsArePassedOn)
{
    std::vector<QString> seen;
    auto record = [&](const char *name) {
        // Each handler formats its event name with button, shift and the coordinates as passed, so
        // truncation shows in the string.
        return [&seen, name](int button, int shift, float x, float y) {
            seen.push_back(
                QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(button).arg(shift).arg(x).arg(y));
        };
    };
    QObject::connect(&w, &ucAniGIF::MouseDown, record("down"));
    QObject::connect(&w, &ucAniGIF::MouseUp, record("up"));
    QObject::connect(&w, &ucAniGIF::MouseMove, record("move"));
    QObject::connect(&w, &ucAniGIF::Click, [&] { seen.push_back("click"); });
    w.resize(20, 20);

    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers mods) {
        // Positions are given in widget coordinates. The global position is derived from them.
        QMouseEvent e(type, at, w.mapToGlobal(at), button, held, mods);
        QCoreApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, {3.7, 5.2}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send(QEvent::MouseMove, {4.5, 6.9}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, {4.5, 6.9}, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    send(QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, {1, 1}, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    // Left is 1 and right is 2. Shift, Ctrl and Alt map to 1, 2 and 4. The move reports the held
    // left button, coordinates lose their fractions (3.7 becomes 3, 6.9 becomes 6), and only the
    // left release is followed by Click.
    EXPECT_EQ(seen, (std::vector<QString>{"down 1 1 3 5", "move 1 2 4 6", "up 1 4 4 6", "click",
                                          "down 2 0 1 1", "up 2 0 1 1"}));
}

TEST_F(Control, TicksRunInsideWaitsWithMessagesAndNotDuringSleep)
{
    // Four 10 ms frames played once. The first tick is due during the sleep and must not run
    // there; inside waits every tick runs, so the loop ends. The 5 s bound only ends a test
    // whose ticks never come; how far a 100 ms wait gets is the machine's business.
    w.SetDelayAnimation(0);
    // With the minimum at 10, every 0 ms frame arms at 10 ms.
    w.SetMinFrameDelay(10);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(Frames({0, 0, 0, 0}, 1)));
    QSignalSpy ended(&w, &ucAniGIF::LoopsEnded);
    // The first tick falls due during the sleep but must not run, so frame 1 is still on show and
    // the control still runs.
    SleepSeconds(0.1f);
    EXPECT_EQ(w.CurrentFrameForTesting(), 1);
    EXPECT_EQ(w.Action(), 1);
    QElapsedTimer t;
    t.start();
    // Each message wait lets due ticks run until the single loop ends. The 5 s limit only bounds a
    // hang.
    while (ended.count() == 0 && t.elapsed() < 5000)
        WaitMsWithMessages(10);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(w.Action(), 0);
}

TEST_F(Control, DeferredPassRunsOnItsOwnTick)
{
    // Default mode 1 on a shown control arms 20 ms for the deferred pass. The real event loop must
    // run that pass, which then arms frame 1's 50 ms.
    w.show();
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    QElapsedTimer t;
    t.start();
    while (w.TimerIntervalForTesting() == 20 && t.elapsed() < 5000)
        WaitMsWithMessages(5);
    EXPECT_EQ(w.TimerIntervalForTesting(), 50);
    EXPECT_EQ(w.Action(), 1);
}

TEST(ControlLifetime, TicksReachOnlyTheirOwnLiveInstance)
{
    // Both controls load three 0 ms frames under a 10 ms minimum, so both are armed.
    auto a = std::make_unique<ucAniGIF>();
    ucAniGIF b;
    for (ucAniGIF *c : {a.get(), &b}) {
        c->SetDelayAnimation(0);
        c->SetMinFrameDelay(10);
        ASSERT_TRUE(c->LoadAnimatedGIF_Array(Frames({0, 0, 0})));
    }
    // The new minimum waits for the next arming. After b advances, it must wait 32700, as the
    // check below confirms.
    b.SetMinFrameDelay(32700); // b is armed at 50 ms for its first frame, then waits long
    WaitMsWithMessages(30);
    // a is destroyed with its timer still armed. The waits that follow must neither crash nor move
    // b on a's behalf.
    a.reset(); // destroyed while armed
    WaitMsWithMessages(120);
    // b's first tick was due long ago; a loaded machine may still be on its way to it.
    QElapsedTimer t;
    t.start();
    while (b.CurrentFrameForTesting() == 1 && t.elapsed() < 5000)
        WaitMsWithMessages(10);
    EXPECT_EQ(b.CurrentFrameForTesting(), 2);
    EXPECT_EQ(b.TimerIntervalForTesting(), 32700);

    // A control deleted from its own LoopsEnded handler.
    auto *c = new ucAniGIF;
    c->SetDelayAnimation(0);
    c->SetMinFrameDelay(10);
    ASSERT_TRUE(c->LoadAnimatedGIF_Array(Frames({0, 0}, 1)));
    QPointer<ucAniGIF> watch(c);
    // The control deletes itself later from its own LoopsEnded. The QPointer clears once that
    // deletion has run inside the waits.
    QObject::connect(c, &ucAniGIF::LoopsEnded, c, &QObject::deleteLater);
    t.restart();
    while (watch && t.elapsed() < 5000)
        WaitMsWithMessages(10);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(Control, HideAndShowPauseAndResume)
{
    w.show();
    w.SetDelayAnimation(0);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    EXPECT_EQ(w.Action(), 1);
    // Hiding pauses the control and disarms the timer. Showing resumes it with frame 1's 50 ms
    // armed again.
    w.hide();
    EXPECT_EQ(w.Action(), 2);
    EXPECT_EQ(w.TimerIntervalForTesting(), -1);
    w.show();
    EXPECT_EQ(w.Action(), 1);
    EXPECT_EQ(w.TimerIntervalForTesting(), 50);

    // Showing starts even a picture that was never started.
    w.hide();
    // Loaded hidden in mode 2, the picture is stopped after a tick. Showing the control starts it
    // anyway.
    w.SetDelayAnimation(2);
    ASSERT_TRUE(w.LoadAnimatedGIF_Array(ThreeFrames()));
    w.FireTimerForTesting();
    EXPECT_EQ(w.Action(), 0);
    w.show();
    EXPECT_EQ(w.Action(), 1);
}

TEST_F(Control, GarbageNeverThrows)
{
    // A fixed seed makes every run corrupt the same bytes.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = ThreeFrames();
        // Round i changes 1 + i % 7 bytes, so 1 to 7. The position is the seed modulo the size,
        // and the value is the seed's top byte.
        for (int k = 0; k < 1 + i % 7; ++k) {
            seed = seed * 1103515245u + 12345u;
            bytes[static_cast<qsizetype>(seed % static_cast<std::uint32_t>(bytes.size()))] =
                static_cast<char>(seed >> 24);
        }
        // Loads may fail here and their results are ignored. Only the absence of exceptions is
        // checked, across all four mirror modes with a step and a paint each round.
        EXPECT_NO_THROW({
            w.LoadAnimatedGIF_Array(bytes);
            w.grab();
            w.SetMirrored(i % 4);
            w.SetAction(3);
            w.grab();
        });
    }
}

} // namespace
