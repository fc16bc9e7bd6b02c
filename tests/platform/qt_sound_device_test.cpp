/*
 * Tests QtSoundDevice with a short tone that sox writes into a temporary folder. It covers the one
 * wave slot, which loops or plays once, the independent effect channels, the rejection of files
 * that are not wave files, and the mapping from hundredths of a decibel to a linear volume. Checks
 * that need a real output, such as whether a sound plays or the volume read back, depend on
 * HasOutput. This lets the tests run on machines without sound.
 */
#include "platform/qt_sound_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSoundEffect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::QtSoundDevice;

// A short tone written by sox, an encoder of its own.
QString MakeWave(const QTemporaryDir &dir, const QString &name, double seconds)
{
    // The tone is 22050 Hz, mono, 16-bit, a 440 Hz sine of the given length. An empty path is
    // returned when sox is missing, fails or takes over 20 s, and SetUp then fails the test.
    const QString path = dir.filePath(name);
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
               QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(seconds),
               QStringLiteral("sine"), QStringLiteral("440")});
    if (!sox.waitForFinished(20000) || sox.exitStatus() != QProcess::NormalExit ||
        sox.exitCode() != 0)
        return {};
    return path;
}

// Runs the event loop until the effect has finished loading (or 10 s have passed).
QSoundEffect::Status LoadedStatus(const QSoundEffect *effect)
{
    QElapsedTimer timer;
    timer.start();
    // Null also counts as still loading, since the status may not have moved yet. After 10 s the
    // current status is returned, and the caller's comparison fails.
    while (effect->status() == QSoundEffect::Loading || effect->status() == QSoundEffect::Null) {
        if (timer.elapsed() > 10000)
            break;
        // Each round lets queued events run for up to 20 ms, which is how loading moves on.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return effect->status();
}

// Without an output Qt reads the volume back from an audio sink that has no device and always
// says 1; only a machine with an output can show the volume that was set.
void ExpectVolume(const QSoundEffect *effect, float volume)
{
    if (QtSoundDevice::HasOutput()) {
        EXPECT_FLOAT_EQ(effect->volume(), volume);
    }
}

class QtSoundDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wave = MakeWave(dir, QStringLiteral("tone.wav"), 0.2);
        ASSERT_FALSE(wave.isEmpty()) << "sox could not write a wave file";
    }

    QTemporaryDir dir;
    QString wave;
};

// With an output the sound starts; without one the call is taken, the sound is decoded all the
// same and never started.
TEST_F(QtSoundDeviceTest, PlaysARealWaveFileOrStaysSilentWithoutOutput)
{
    QtSoundDevice device;
    // true asks for the wave to loop, checked through loopCount below.
    ASSERT_TRUE(device.PlayWave(wave, true));
    ASSERT_TRUE(device.HasWave());
    const QSoundEffect *effect = device.WaveEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->loopCount(), QSoundEffect::Infinite);
    EXPECT_EQ(LoadedStatus(effect), QSoundEffect::Ready);
    // The sound plays exactly when an output exists.
    EXPECT_EQ(effect->isPlaying(), QtSoundDevice::HasOutput());

    device.SetWaveVolume(0.1);
    ExpectVolume(effect, 0.1f);
    device.StopWave();
    EXPECT_FALSE(effect->isPlaying());
    // Stopping keeps the wave loaded; only ReleaseWave drops it.
    EXPECT_TRUE(device.HasWave());

    // A second sound replaces the first, plays once and starts at full volume.
    ASSERT_TRUE(device.PlayWave(wave, false));
    ASSERT_NE(device.WaveEffect(), nullptr);
    EXPECT_EQ(device.WaveEffect()->loopCount(), 1);
    // The 0.1 set on the first sound does not carry over to the second.
    ExpectVolume(device.WaveEffect(), 1.0f);
    device.ReleaseWave();
    EXPECT_FALSE(device.HasWave());
    EXPECT_EQ(device.WaveEffect(), nullptr);
}

TEST_F(QtSoundDeviceTest, EffectChannelsAreIndependent)
{
    QtSoundDevice device;
    // Each channel gets its own effect, playing once at 0.4, and none of them fills the wave slot.
    for (int channel = 0; channel < platform::kEffectChannels; ++channel) {
        SCOPED_TRACE(channel);
        ASSERT_TRUE(device.PlayEffect(channel, wave, 0.4));
        ASSERT_NE(device.Effect(channel), nullptr);
        EXPECT_EQ(device.Effect(channel)->loopCount(), 1);
        ExpectVolume(device.Effect(channel), 0.4f);
    }
    for (int channel = 0; channel < platform::kEffectChannels; ++channel)
        EXPECT_EQ(LoadedStatus(device.Effect(channel)), QSoundEffect::Ready) << channel;
    EXPECT_FALSE(device.HasWave());

    // A negative channel and channel 4 are both rejected, and channel 4 is expected to hold
    // nothing.
    EXPECT_FALSE(device.PlayEffect(-1, wave, 0.4));
    EXPECT_FALSE(device.PlayEffect(4, wave, 0.4));
    EXPECT_EQ(device.Effect(4), nullptr);

    // Releasing one channel leaves its neighbours loaded.
    device.ReleaseEffect(2);
    EXPECT_EQ(device.Effect(2), nullptr);
    EXPECT_NE(device.Effect(1), nullptr);
    EXPECT_NE(device.Effect(3), nullptr);
}

TEST_F(QtSoundDeviceTest, FilesThatAreNoWaveLeaveTheBufferEmpty)
{
    QFile text(dir.filePath(QStringLiteral("text.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no RIFF file at all");
    text.close();
    QFile shortFile(dir.filePath(QStringLiteral("short.wav")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("RIFF");
    shortFile.close();

    // The bad inputs are a missing file, a text file, a file holding only "RIFF" and a folder.
    // Each run first loads a good sound. This shows that a failed PlayWave drops the previous wave
    // and a failed PlayEffect empties its channel.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.wav")), text.fileName(),
                               shortFile.fileName(), dir.path()}) {
        SCOPED_TRACE(bad.toStdString());
        QtSoundDevice device;
        ASSERT_TRUE(device.PlayWave(wave, true));
        EXPECT_FALSE(device.PlayWave(bad, false));
        EXPECT_FALSE(device.HasWave());
        device.SetWaveVolume(0.5); // nothing to set; must not fail
        device.StopWave();
        ASSERT_TRUE(device.PlayEffect(0, wave, 0.4));
        EXPECT_FALSE(device.PlayEffect(0, bad, 0.4));
        EXPECT_EQ(device.Effect(0), nullptr);
    }
}

// The cases follow linear = 10^(value / 2000). For example, -2000 gives 10^-1 = 0.1 and -1000
// gives about 0.316. Positive values clamp to 1, and the result never falls below 1e-5, the value
// reached at -10000.
TEST(HundredthsDbToLinear, MapsDecibelsAndClamps)
{
    struct Case
    {
        int value;
        double linear;
    };
    const Case cases[] = {
        {0, 1.0},
        {-2000, 0.1},
        {-1000, 0.316227766},
        {-3000, 0.0316227766},
        {-800, 0.398107171},
        {-10000, 1e-5},
        {-20000, 1e-5},
        {1, 1.0},
        {3000, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(platform::HundredthsDbToLinear(c.value), c.linear, 1e-8) << c.value;
}

} // namespace
