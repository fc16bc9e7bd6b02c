/*
 * Tests the table's sound layer against a folder tree built on disk. SetSoundPaths derives the
 * music, KEST and Orvel paths from the program folder. PlayWave, StopWave, SetWaveVolume and
 * PlayEffect then drive the device that InitSound gets from the factory set by
 * SetSoundDeviceFactory. Paths written with backslashes and in another case must still find the
 * files. SoundFolders builds the tree, and SoundTest adds a RecordingSoundDevice whose fields and
 * log the checks read. The last test runs the real Qt device on a wave file that sox generates.
 */
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include "platform/qt_sound_device.h"
#include "platform/trace.h"
#include "platform/windows_path.h"
#include "recording_sound_device.h"
#include "trace_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSoundEffect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using testing_support::RecordingSoundDevice;

// A program in <tmp>/game/bin with the shared sound folders beside it, named in another case
// than the game writes them, as they lie on a disk copied from Windows.
class SoundFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        // QTemporaryDir removes the whole tree when the fixture is destroyed, so each test starts
        // from a fresh copy.
        ASSERT_TRUE(tmp.isValid());
        game = tmp.path() + "/game";
        // "common/dravik" is deliberately lower case beside "Common/...", so resolution must match
        // each path component without regard to case.
        for (const char *d :
             {"bin", "Common/Music", "Common/KEST", "Common/Orvel", "common/dravik"})
            ASSERT_TRUE(QDir().mkpath(game + "/" + d));
        // Each file is created empty by opening it for writing; only its existence matters, except
        // for MAJIANG.WAV, which the Qt device test overwrites with a real wave.
        for (const char *f :
             {"Common/Music/MAJIANG.WAV", "Common/Music/tishi.wav", "Common/KEST/Sys070.wav",
              "Common/KEST/sys080.wav", "Common/KEST/v2010105.wav", "Common/KEST/v1000210.wav",
              "Common/Orvel/zhadan.wav", "common/dravik/sys080.wav"}) {
            QFile file(game + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // SetSoundPaths builds every path from this folder, so it must be set before that call.
        platform::SetProgramFolderForTesting(game + "/bin");
    }
    void TearDown() override
    {
        // The device is released before the factory is cleared, and all path globals are emptied,
        // so no state leaks into the next test.
        g_DSound.reset();
        SetSoundDeviceFactory(nullptr);
        platform::SetProgramFolderForTesting({});
        g_SoundFile.fill(QString());
        g_sKestDir.clear();
        g_sOrvelDir.clear();
    }

    QString OnDisk(const char *relative) const { return game + "/" + relative; }
    // g_sKestDir ends in a backslash, so plain concatenation works; it is empty until
    // SetSoundPaths has run.
    QString Kest(const char *name) const { return g_sKestDir + name; }

    QTemporaryDir tmp;
    QString game;
};

// The same with a recording device in place.
class SoundTest : public SoundFolders
{
protected:
    void SetUp() override
    {
        SoundFolders::SetUp();
        // The lambda keeps a raw pointer in rec while the returned unique_ptr goes to the caller;
        // rec is valid only while that device lives.
        SetSoundDeviceFactory([this] {
            auto device = std::make_unique<RecordingSoundDevice>();
            rec = device.get();
            return device;
        });
        // A null window is accepted here; rec being set afterwards proves InitSound called the
        // factory.
        InitSound(nullptr);
        ASSERT_NE(rec, nullptr);
        SetSoundPaths();
    }

    RecordingSoundDevice *rec = nullptr;
};

TEST_F(SoundTest, SoundPathsAreTheProgramFolderAndTheSharedFolders)
{
    const QString bin = game + "/bin";
    const char *const music[] = {"majiang.wav", "dapai.wav", "qupai.wav",
                                 "xipai.wav",   "zhise.wav", "tishi.wav"};
    // Entries 1 to 6 follow the music list in order, for example k = 1 gives bin +
    // "\..\common\music\majiang.wav", always lower case.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(g_SoundFile[k], bin + "\\..\\common\\music\\" + music[k - 1]) << k;
    EXPECT_TRUE(g_SoundFile[0].isEmpty());
    // Index 0 and indices 7 to 100 stay empty, so the table has at least 101 entries.
    for (int k = 7; k <= 100; ++k)
        EXPECT_TRUE(g_SoundFile[k].isEmpty()) << k;
    EXPECT_EQ(g_sKestDir, bin + "\\..\\common\\kest\\");
    EXPECT_EQ(g_sOrvelDir, bin + "\\..\\common\\orvel\\");
}

TEST_F(SoundTest, OneWaveBufferMusicEndsWhenAnotherWavePlays)
{
    PlayWave(g_SoundFile[1], true);
    // 3000 is the top of the volume scale and maps to full linear volume 1.0.
    SetWaveVolume(3000);
    EXPECT_EQ(rec->wave.file, OnDisk("Common/Music/MAJIANG.WAV"));
    EXPECT_TRUE(rec->wave.playing);
    EXPECT_TRUE(rec->wave.looping);
    EXPECT_DOUBLE_EQ(rec->wave.volume, 1.0);

    // Raising a card: the click replaces the music, once.
    PlayWave(game + "/bin\\..\\common\\kest\\sys070.wav", false);
    EXPECT_EQ(rec->wave.file, OnDisk("Common/KEST/Sys070.wav"));
    EXPECT_TRUE(rec->wave.playing);
    EXPECT_FALSE(rec->wave.looping);
    // A pass: its folder lies in "common", the others in "Common".
    PlayWave(game + "/bin\\..\\common\\dravik\\sys080.wav", false);
    EXPECT_EQ(rec->wave.file, OnDisk("common/dravik/sys080.wav"));

    // Music off and on again in the settings: stopped, then started afresh from its beginning.
    PlayWave(g_SoundFile[1], true);
    StopWave();
    EXPECT_FALSE(rec->wave.playing);
    EXPECT_TRUE(rec->HasWave());
    // starts counts how often the buffer was started, so playing again after StopWave must add
    // exactly one.
    const int starts = rec->wave.starts;
    PlayWave(g_SoundFile[1], true);
    EXPECT_TRUE(rec->wave.playing);
    EXPECT_TRUE(rec->wave.looping);
    EXPECT_EQ(rec->wave.starts, starts + 1);
}

TEST_F(SoundTest, MissingFileOrFolderStopsTheMusicAndStaysSilent)
{
    PlayWave(g_SoundFile[1], true);
    ASSERT_TRUE(rec->wave.playing);
    // A missing file drops the buffer instead of leaving the previous music running.
    PlayWave(g_SoundFile[2], false); // "dapai.wav" is not there
    EXPECT_FALSE(rec->HasWave());
    EXPECT_FALSE(rec->wave.playing);

    // A folder that is not there.
    PlayWave(g_SoundFile[1], true);
    PlayWave(game + "/bin\\..\\common\\nothing\\sys010.wav", false);
    EXPECT_FALSE(rec->HasWave());
    SetWaveVolume(3000); // no buffer: nothing to set
    StopWave();
    EXPECT_FALSE(rec->HasWave());
    // With no buffer, SetWaveVolume never reaches the device, so no "volume" entry appears in its
    // log.
    EXPECT_TRUE(rec->log.filter("volume").isEmpty());
}

TEST_F(SoundTest, WaveVolumeIsHundredthsOfADecibelBelowFull)
{
    PlayWave(g_SoundFile[1], true);
    struct Case
    {
        std::int32_t value;
        double linear; // < 0: the volume stays as it was
    };
    // Accepted values run from 0 to 3000; linear = 10^((value - 3000) / 2000), e.g. 1000 gives
    // -2000 hundredths = -20 dB = 0.1. Anything outside is ignored.
    const Case cases[] = {
        {3000, 1.0},
        {1000, 0.1},                  // -20 dB
        {2000, std::pow(10.0, -0.5)}, // -10 dB
        {0, std::pow(10.0, -1.5)},    // -30 dB, the quietest
        {3001, -1},
        {-1, -1},
        {INT_MAX, -1},
        {INT_MIN, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Resetting to 0.5 before each case makes an ignored value visible as an unchanged 0.5.
        rec->wave.volume = 0.5;
        SetWaveVolume(c.value);
        EXPECT_NEAR(rec->wave.volume, c.linear < 0 ? 0.5 : c.linear, 1e-9);
    }
}

TEST_F(SoundTest, EffectChannelsPlayBesideTheWaveAndEachOther)
{
    PlayWave(g_SoundFile[1], true);
    // The calls are out of channel order and one name is upper case; each channel keeps its own
    // file regardless of the order of calls.
    PlayEffect(Kest("v2010105.wav"), 1);
    PlayEffect(Kest("V1000210.WAV"), 0);
    PlayEffect(g_sOrvelDir + "zhadan.wav", 3);
    PlayEffect(Kest("sys080.wav"), 2);

    EXPECT_EQ(rec->effects[0].file, OnDisk("Common/KEST/v1000210.wav"));
    EXPECT_EQ(rec->effects[1].file, OnDisk("Common/KEST/v2010105.wav"));
    EXPECT_EQ(rec->effects[2].file, OnDisk("Common/KEST/sys080.wav"));
    EXPECT_EQ(rec->effects[3].file, OnDisk("Common/Orvel/zhadan.wav"));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(rec->effects[c].playing);
        EXPECT_FALSE(rec->effects[c].looping);
        // Effects play at -8 dB, which is 10^(-8/20) = 10^-0.4 ≈ 0.398.
        EXPECT_NEAR(rec->effects[c].volume, std::pow(10.0, -0.4), 1e-9); // -8 dB
    }
    EXPECT_TRUE(rec->wave.playing) << "voices do not end the music";
    EXPECT_EQ(rec->wave.file, OnDisk("Common/Music/MAJIANG.WAV"));

    // A second voice on a channel cuts the first one off; a missing one leaves it silent.
    PlayEffect(Kest("v1000210.wav"), 1);
    EXPECT_EQ(rec->effects[1].file, OnDisk("Common/KEST/v1000210.wav"));
    // The second start on channel 1 replaces the first one's file and raises its start count to 2.
    EXPECT_EQ(rec->effects[1].starts, 2);
    PlayEffect(Kest("v9999999.wav"), 1);
    EXPECT_TRUE(rec->effects[1].file.isEmpty());
    EXPECT_FALSE(rec->effects[1].playing);
    EXPECT_TRUE(rec->effects[0].playing);
}

TEST_F(SoundTest, ChannelsOutsideZeroToThreeDoNothing)
{
    // The log is snapshotted so that any device call from an invalid channel would show up as a
    // difference.
    const QStringList before = rec->log;
    for (int channel : {-1, 4, 5, 100, INT_MIN, INT_MAX})
        PlayEffect(Kest("v2010105.wav"), channel);
    EXPECT_EQ(rec->log, before);
    for (const auto &b : rec->effects)
        EXPECT_TRUE(b.file.isEmpty());
}

TEST_F(SoundTest, WithoutADeviceEverythingIsSilentAndHarmless)
{
    // Every call below must tolerate a null g_DSound.
    g_DSound.reset();
    PlayWave(g_SoundFile[1], true);
    SetWaveVolume(3000);
    PlayEffect(Kest("v2010105.wav"), 1);
    StopWave();
    EXPECT_EQ(g_DSound, nullptr);

    // A device that cannot be made: the table goes on without sound.
    SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
    InitSound(nullptr);
    EXPECT_EQ(g_DSound, nullptr);
    PlayWave(g_SoundFile[1], true);
    PlayEffect(Kest("v2010105.wav"), 1);
}

TEST_F(SoundFolders, EveryOperationIsTraced)
{
    // Only InitSound, StopWave, PlayWave, SetWaveVolume and PlayEffect produce trace lines. Fields
    // are tab-separated: operation, path without the program-folder prefix, then "loop"/"once",
    // the volume value or the channel.
    const QStringList lines = testing_support::TraceOf([] {
        SetSoundDeviceFactory([] { return std::make_unique<RecordingSoundDevice>(); });
        SetSoundPaths();
        InitSound(nullptr);
        StopWave();
        PlayWave(g_SoundFile[1], true);
        SetWaveVolume(3000);
        PlayWave(g_sKestDir + "sys080.wav", false);
        PlayEffect(g_sOrvelDir + "zhadan.wav", 3);
    });
    const QStringList expected = {
        "sound\tinit\t\t",
        "sound\tstop\t\t",
        "sound\twave\t\\..\\common\\music\\majiang.wav\tloop",
        "sound\tvolume\t\t3000",
        "sound\twave\t\\..\\common\\kest\\sys080.wav\tonce",
        "sound\teffect\t\\..\\common\\orvel\\zhadan.wav\t3",
    };
    EXPECT_EQ(lines, expected);
}

// Polls, handling events for up to 20 ms at a time, until the effect leaves Loading or Null,
// giving up after about 10 s; it returns whatever status it then has.
QSoundEffect::Status LoadedStatus(const QSoundEffect *effect)
{
    QElapsedTimer timer;
    timer.start();
    while (effect->status() == QSoundEffect::Loading || effect->status() == QSoundEffect::Null) {
        if (timer.elapsed() > 10000)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return effect->status();
}

// The start-up's sequence on the real Qt device with a real wave file: no error, and on a
// machine without audio output a silent device that takes every call.
TEST_F(SoundTest, QtDeviceTakesTheStartUpSequence)
{
    const QString music = OnDisk("Common/Music/MAJIANG.WAV");
    // sox writes a 0.2 s, 330 Hz mono 16-bit sine at 11025 Hz into the music file; the test needs
    // sox on the path.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "11025", "-c", "1", "-b", "16", "-t", "wav",
                                        music, "synth", "0.2", "sine", "330"}),
              0);
    // A null factory makes InitSound build the default Qt device, which the cast below checks.
    SetSoundDeviceFactory(nullptr);
    auto window = std::make_unique<QWidget>();
    InitSound(window.get());
    auto *device = dynamic_cast<platform::QtSoundDevice *>(g_DSound.get());
    ASSERT_NE(device, nullptr);
    StopWave();
    PlayWave(g_SoundFile[1], true);
    SetWaveVolume(3000);
    ASSERT_TRUE(device->HasWave());
    ASSERT_NE(device->WaveEffect(), nullptr);
    EXPECT_EQ(LoadedStatus(device->WaveEffect()), QSoundEffect::Ready);
    // Playback is only expected where the machine has an audio output; otherwise the device stays
    // silent but still accepts the calls.
    EXPECT_EQ(device->WaveEffect()->isPlaying(), platform::QtSoundDevice::HasOutput());
    PlayEffect(Kest("v2010105.wav"), 1); // an empty file: no wave, stays silent
    EXPECT_EQ(device->Effect(1), nullptr);

    // The device goes with the window.
    window.reset();
    // Destroying the window takes g_DSound with it, and the PlayWave call after it must not fail.
    EXPECT_EQ(g_DSound, nullptr);
    PlayWave(g_SoundFile[1], true);
}

} // namespace
