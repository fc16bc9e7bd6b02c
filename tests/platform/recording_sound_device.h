#pragma once
// A sound device for tests: it plays nothing and records what it was asked to do, the state of
// every buffer and a readable log of the calls. A file counts as playable when it can be
// opened for reading.
#include "platform/sound_device.h"

#include <QString>
#include <QStringList>

#include <array>

namespace testing_support {

class RecordingSoundDevice final : public platform::SoundDevice
{
public:
    struct Buffer
    {
        QString file; // empty: the buffer holds nothing
        bool playing = false;
        bool looping = false;
        double volume = 1.0; // linear
        int starts = 0;      // how often a sound was started from its beginning on it
    };

    bool PlayWave(const QString &file, bool looping) override;
    void ReleaseWave() override;
    void StopWave() override;
    bool HasWave() const override { return !wave.file.isEmpty(); }
    void SetWaveVolume(double linear) override;
    bool PlayEffect(int channel, const QString &file, double linear) override;
    void ReleaseEffect(int channel) override;

    Buffer wave;
    std::array<Buffer, platform::kEffectChannels> effects;
    // "wave <file> loop|once", "wave-failed <file>", "release-wave", "stop-wave",
    // "volume <linear>", "effect <channel> <file> <linear>", "effect-failed <channel> <file>",
    // "release-effect <channel>".
    QStringList log;
};

} // namespace testing_support
